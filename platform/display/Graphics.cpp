/*
 * Records filled and outlined rectangles as commands and computes the area they cover. beginFill
 * and lineStyle set state that drawRect reads when it appends commands.
 */
#include "platform/display/Graphics.h"

#include "platform/display/Invalidation.h"

#include <algorithm>
#include <cmath>

namespace pav {

namespace {
Rectangle normalized(const Rectangle& rect)
{
    return {std::min(rect.x, rect.right()), std::min(rect.y, rect.bottom()), std::abs(rect.width),
            std::abs(rect.height)};
}
} // namespace

void Graphics::clear()
{
    m_commands.clear();
    m_stroke.reset();
    // Also drops the line style and the fill, so both must be set again before the next drawing.
    m_filling = false;
    invalidateDisplay();
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha, bool, const char*, const char*, const char*,
                         double)
{
    // The colour keeps only its low 24 bits and alpha is clamped to 0..1. Changing the style alone
    // does not invalidate, since nothing drawn changes.
    if (std::isnan(thickness))
        m_stroke.reset();
    else
        m_stroke = Stroke{std::max(0.0, thickness), color & 0xFFFFFF, std::clamp(alpha, 0.0, 1.0)};
}

void Graphics::beginFill(uint32_t color, double alpha)
{
    m_filling = true;
    m_fillColor = color & 0xFFFFFF;
    m_fillAlpha = std::clamp(alpha, 0.0, 1.0);
}

void Graphics::drawRect(double x, double y, double width, double height)
{
    Rectangle rect{x, y, width, height};
    // A rectangle gets the fill first and the outline after it, as two separate commands.
    if (m_filling)
        m_commands.push_back(Command{rect, std::nullopt, m_fillColor, m_fillAlpha});
    if (m_stroke)
        m_commands.push_back(Command{rect, m_stroke, 0, 1});
    invalidateDisplay();
}

void Graphics::endFill()
{
    m_filling = false;
}

Rectangle Graphics::bounds() const
{
    Rectangle result;
    for (const auto& command : m_commands) {
        Rectangle area = normalized(command.rect);
        if (command.stroke) {
            // Outlines thinner than 1 count as 1 wide; a 4-wide outline on 0,0,10,10 covers
            // -2,-2,14,14.
            double half = std::max(command.stroke->thickness, 1.0) / 2;
            area = {area.x - half, area.y - half, area.width + 2 * half, area.height + 2 * half};
        }
        result = result.unionWith(area);
    }
    return result;
}

} // namespace pav
