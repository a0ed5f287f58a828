#pragma once

#include "e2e/ControlLayout.h"
#include "platform/display/BitmapData.h"
#include "window/XSession.h"

#include <filesystem>
#include <string>

namespace pav::test {

// Real pointer and keyboard input to one window, through the X test extension (xdotool),
// and pictures of what the window shows.
class WindowDriver {
public:
    WindowDriver(XSession& session, XWindowId window)
        : m_session(session)
        , m_window(window)
    {
    }

    XWindowId window() const { return m_window; }
    // A click of the left button at a point of the window.
    void click(int x, int y);
    void click(const Box& control) { click(control.centerX(), control.centerY()); }
    // Two clicks of the left button in quick succession, as a double click.
    void doubleClick(const Box& control);
    // Key names as X knows them (End, BackSpace), pressed in turn.
    void pressKeys(const std::string& keys);
    void type(const std::string& text);
    BitmapDataPtr capture();
    // Captures the window into the folder as NAME.png and gives the picture.
    BitmapDataPtr screenshot(const std::filesystem::path& folder, const std::string& name);

private:
    XSession& m_session;
    XWindowId m_window;
};

// Whether the picture shows the expected picture with its top-left corner at the point,
// followed on the right by a strip of the window's white (so that no longer text matches).
bool showsAt(const BitmapData& picture, const BitmapData& expected, int left, int top);
// The share of the box's pixels that have exactly the colour.
double shareOfColor(const BitmapData& picture, const Box& box, uint32_t color);

} // namespace pav::test
