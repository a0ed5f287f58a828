#pragma once

#include "platform/core/Geometry.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace pav {

// The vector drawing of a sprite: filled and outlined rectangles, kept as a list of commands.
class Graphics {
public:
    struct Stroke {
        double thickness;
        uint32_t color;
        double alpha;
    };
    struct Command {
        Rectangle rect;
        std::optional<Stroke> stroke; // an outline when set, otherwise a fill
        uint32_t fillColor = 0;
        double fillAlpha = 1;
    };

    void clear();
    // A thickness of NaN (the default) turns outlines off; the other arguments the framework ignores.
    void lineStyle(double thickness = std::numeric_limits<double>::quiet_NaN(), uint32_t color = 0, double alpha = 1.0,
                   bool pixelHinting = false, const char* scaleMode = "normal", const char* caps = nullptr,
                   const char* joints = nullptr, double miterLimit = 3);
    void beginFill(uint32_t color, double alpha = 1.0);
    // Adds the rectangle as a fill when a fill is begun and as an outline when a line style is set.
    void drawRect(double x, double y, double width, double height);
    void endFill();

    const std::vector<Command>& commands() const { return m_commands; }
    // The area the drawing covers, outlines counting half their thickness on each side.
    Rectangle bounds() const;

private:
    std::vector<Command> m_commands;
    std::optional<Stroke> m_stroke;
    bool m_filling = false;
    uint32_t m_fillColor = 0;
    double m_fillAlpha = 1;
};

} // namespace pav
