#include "platform/render/Renderer.h"

#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"
#include "platform/text/FontEngine.h"
#include "platform/text/TextField.h"

#include <algorithm>
#include <cmath>

namespace pav::render {

namespace {

// Where an object's own coordinates land on the target: x' = dx + x * sx.
struct Transform {
    double dx = 0, dy = 0, sx = 1, sy = 1;

    Transform then(const DisplayObject& child) const
    {
        return {dx + child.x() * sx, dy + child.y() * sy, sx * child.scaleX(), sy * child.scaleY()};
    }
};

// The whole number at or below a value, held far outside any target so that huge
// coordinates convert safely; NaN counts as 0.
int wholeNumber(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = double(1 << 30);
    return int(std::clamp(std::floor(value), -limit, limit));
}

// The pixel whose centre is nearest to a coordinate (the one to the right on a tie).
int toPixel(double coordinate)
{
    return wholeNumber(coordinate + 0.5);
}

// Target pixels whose centres fall inside a span of target coordinates.
struct PixelSpan {
    int first, end;
};

PixelSpan pixelsCovering(double from, double to, int limit)
{
    if (from > to)
        std::swap(from, to);
    auto clampToLimit = [limit](double v) { return std::clamp(toPixel(v), 0, limit); };
    return {clampToLimit(from), clampToLimit(to)};
}

class Canvas {
public:
    explicit Canvas(BitmapData& target) : m_pixels(target.pixels()), m_width(target.width()), m_height(target.height())
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }

    void blend(int x, int y, uint32_t color, double alpha)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height || alpha <= 0)
            return;
        uint32_t& dest = m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
        if (alpha >= 1) {
            dest = 0xFF000000 | (color & 0xFFFFFF);
            return;
        }
        auto mix = [&](int shift) {
            double s = (color >> shift) & 0xFF, d = (dest >> shift) & 0xFF;
            return uint32_t(std::lround(s * alpha + d * (1 - alpha))) << shift;
        };
        dest = 0xFF000000 | mix(16) | mix(8) | mix(0);
    }

    void fill(double x0, double y0, double x1, double y1, uint32_t color, double alpha)
    {
        PixelSpan columns = pixelsCovering(x0, x1, m_width), rows = pixelsCovering(y0, y1, m_height);
        for (int y = rows.first; y < rows.end; ++y)
            for (int x = columns.first; x < columns.end; ++x)
                blend(x, y, color, alpha);
    }

    // A one-pixel outline through the given corners, both edges included.
    void outline(int left, int top, int right, int bottom, uint32_t color, double alpha)
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        ring({left, top, right, bottom}, {left + 1, top + 1, right - 1, bottom - 1}, color, alpha);
    }

    // Inclusive pixel bounds.
    struct Box {
        int left, top, right, bottom;
    };

    // Every pixel of the outer box that is not in the inner one, each blended once.
    void ring(Box outer, Box inner, uint32_t color, double alpha)
    {
        int firstColumn = std::max(outer.left, 0), lastColumn = std::min(outer.right, m_width - 1);
        int firstRow = std::max(outer.top, 0), lastRow = std::min(outer.bottom, m_height - 1);
        for (int y = firstRow; y <= lastRow; ++y) {
            bool innerRow = y >= inner.top && y <= inner.bottom;
            for (int x = firstColumn; x <= lastColumn; ++x) {
                if (innerRow && x >= inner.left && x <= inner.right) {
                    x = inner.right;
                    continue;
                }
                blend(x, y, color, alpha);
            }
        }
    }

    // Draws a bitmap whose top-left corner lands at (x0, y0), scaled by (sx, sy), taking the
    // nearest source pixel and blending by its alpha.
    void drawBitmap(const BitmapData& source, double x0, double y0, double sx, double sy)
    {
        if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy))
            return;
        const int sourceWidth = source.width(), sourceHeight = source.height();
        PixelSpan columns = pixelsCovering(x0, x0 + sourceWidth * sx, m_width);
        PixelSpan rows = pixelsCovering(y0, y0 + sourceHeight * sy, m_height);
        const uint32_t* from = source.pixels();
        const bool opaque = !source.transparent();
        std::vector<int> sourceColumns(size_t(std::max(0, columns.end - columns.first)));
        for (int x = columns.first; x < columns.end; ++x)
            sourceColumns[size_t(x - columns.first)] = std::clamp(wholeNumber((x + 0.5 - x0) / sx), 0, sourceWidth - 1);
        for (int y = rows.first; y < rows.end; ++y) {
            int sourceY = std::clamp(wholeNumber((y + 0.5 - y0) / sy), 0, sourceHeight - 1);
            const uint32_t* sourceRow = from + size_t(sourceY) * size_t(sourceWidth);
            uint32_t* destRow = m_pixels + size_t(y) * size_t(m_width);
            for (int x = columns.first; x < columns.end; ++x) {
                uint32_t pixel = sourceRow[sourceColumns[size_t(x - columns.first)]];
                uint32_t alpha = opaque ? 255 : pixel >> 24;
                if (alpha == 255)
                    destRow[x] = pixel | 0xFF000000;
                else if (alpha != 0)
                    blend(x, y, pixel, alpha / 255.0);
            }
        }
    }

private:
    uint32_t* m_pixels;
    int m_width;
    int m_height;
};

void drawGraphics(Canvas& canvas, const Graphics& graphics, const Transform& t)
{
    for (const auto& command : graphics.commands()) {
        const Rectangle& r = command.rect;
        double x0 = t.dx + r.x * t.sx, x1 = t.dx + r.right() * t.sx;
        double y0 = t.dy + r.y * t.sy, y1 = t.dy + r.bottom() * t.sy;
        if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
            continue;
        if (!command.stroke) {
            canvas.fill(x0, y0, x1, y1, command.fillColor, command.fillAlpha);
            continue;
        }
        // The line lies across the edges, half inside and half outside, and scales with the
        // object; a hairline, or a thinner line, still covers one pixel.
        const double thickness = command.stroke->thickness;
        const double halfX = thickness > 0 ? std::max(thickness * std::abs(t.sx), 1.0) / 2 : 0.5;
        const double halfY = thickness > 0 ? std::max(thickness * std::abs(t.sy), 1.0) / 2 : 0.5;
        const double left = std::min(x0, x1), right = std::max(x0, x1), top = std::min(y0, y1),
                     bottom = std::max(y0, y1);
        canvas.ring(
            {toPixel(left - halfX), toPixel(top - halfY), toPixel(right + halfX) - 1, toPixel(bottom + halfY) - 1},
            {toPixel(left + halfX), toPixel(top + halfY), toPixel(right - halfX) - 1, toPixel(bottom - halfY) - 1},
            command.stroke->color, command.stroke->alpha);
    }
}

void drawTextField(Canvas& canvas, const TextField& field, const Transform& t, bool focused)
{
    Rectangle box = field.localBounds();
    if (field.background)
        canvas.fill(t.dx, t.dy, t.dx + box.width * t.sx, t.dy + box.height * t.sy, field.backgroundColor, 1);

    const auto& lines = field.lines();
    const double lineHeight = field.lineHeight();
    const std::string& text = field.text();
    // Only the lines that can reach the target are drawn, so long lists stay cheap.
    int firstLine = 0, lastLine = int(lines.size()) - 1;
    if (lineHeight > 0 && t.sy > 0) {
        firstLine = std::max(0, wholeNumber((-t.dy / t.sy - TextField::gutter) / lineHeight) - 1);
        lastLine = std::min(
            lastLine, wholeNumber(std::ceil(((canvas.height() - t.dy) / t.sy - TextField::gutter) / lineHeight)) + 1);
    }
    for (int i = firstLine; i <= lastLine; ++i) {
        const auto& line = lines[size_t(i)];
        if (line.length == 0)
            continue;
        auto image = text::renderLine(field.fontName(), field.fontSize(), field.textColor(),
                                      text.substr(line.start, line.length));
        if (image)
            canvas.drawBitmap(*image, t.dx + TextField::gutter * t.sx,
                              t.dy + (TextField::gutter + i * lineHeight) * t.sy, t.sx, t.sy);
    }

    if (field.border()) {
        int left = toPixel(t.dx), top = toPixel(t.dy);
        int right = toPixel(t.dx + box.width * t.sx) - 1, bottom = toPixel(t.dy + box.height * t.sy) - 1;
        canvas.outline(left, top, right, bottom, field.borderColor(), 1);
    }
    if (focused && field.type() == TextFieldType::INPUT) {
        Point caret = field.caretPosition();
        double x = t.dx + caret.x * t.sx, y = t.dy + caret.y * t.sy;
        canvas.fill(x, y, x + 1, y + lineHeight * t.sy, field.textColor(), 1);
    }
}

void drawObject(Canvas& canvas, const DisplayObject& object, const Transform& t, const InteractiveObject* focus)
{
    // An object placed at no real position (NaN or infinite) shows nothing.
    if (!object.visible() || !std::isfinite(t.dx) || !std::isfinite(t.dy) || !std::isfinite(t.sx)
        || !std::isfinite(t.sy))
        return;
    if (auto* bitmap = dynamic_cast<const Bitmap*>(&object)) {
        const auto& data = bitmap->bitmapData();
        if (data && !data->disposed())
            canvas.drawBitmap(*data, t.dx, t.dy, t.sx, t.sy);
        return;
    }
    if (auto* field = dynamic_cast<const TextField*>(&object)) {
        drawTextField(canvas, *field, t, field == focus);
        return;
    }
    if (auto* sprite = dynamic_cast<const Sprite*>(&object))
        drawGraphics(canvas, sprite->graphics(), t);
    if (auto* container = dynamic_cast<const DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children())
            drawObject(canvas, *child, t.then(*child), focus);
    }
}

} // namespace

void renderStage(const Stage& stage, BitmapData& target)
{
    // Written straight into the pixels: filling the renderer's own target is no change of what
    // the window shows, so it must not mark the display as changed.
    std::fill_n(target.pixels(), size_t(target.width()) * size_t(target.height()),
                0xFF000000 | stage.opaqueBackground.value_or(0xFFFFFF));
    Canvas canvas(target);
    auto focus = stage.focus();
    for (const auto& child : stage.children())
        drawObject(canvas, *child, Transform{}.then(*child), focus.get());
}

BitmapDataPtr renderStage(const Stage& stage)
{
    auto target = std::make_shared<BitmapData>(std::max(1, stage.stageWidth()), std::max(1, stage.stageHeight()), false,
                                               0xFFFFFFFF);
    renderStage(stage, *target);
    return target;
}

} // namespace pav::render
