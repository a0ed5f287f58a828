/*
 * Holds a validated width × height block of 0xAARRGGBB pixels and edits it. Every accessor and
 * editor except transparent, disposed and dispose first runs checkUsable, so after dispose they
 * raise Error. Each edit that reaches the pixels ends with invalidateDisplay. In a bitmap without
 * transparency, the constructors, setPixel32, fillRect and copyPixels all force alpha to 0xFF.
 */
#include "platform/display/BitmapData.h"

#include "platform/core/Error.h"
#include "platform/display/Invalidation.h"
#include "platform/image/PictureLimits.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace pav {

namespace {

void checkSize(int width, int height)
{
    // The product is taken in 64 bits so two large sides cannot overflow int before the limit
    // check.
    if (width < 1 || height < 1 || int64_t(width) * height > image::maxPicturePixels)
        throw Error("Invalid BitmapData");
}

// The pixel edge at or before a coordinate, held to 0..limit; 0 for NaN.
int pixelEdge(double coordinate, int limit)
{
    // The negated test sends NaN to 0 as well; with limit 10, -3 gives 0, 2.7 gives 2 and 12 gives
    // 10.
    if (!(coordinate > 0))
        return 0;
    if (coordinate >= double(limit))
        return limit;
    return int(std::floor(coordinate));
}

uint32_t blendOver(uint32_t source, uint32_t dest)
{
    // Blends unpremultiplied colours in integer arithmetic. Example: 0x80FF0000 over 0xFF0000FF
    // gives outA 255, red 32640 / 255 = 128 and blue 255 × 127 / 255 = 127, so the result is
    // 0xFF80007F.
    uint32_t sa = source >> 24;
    if (sa == 255)
        return source;
    if (sa == 0)
        return dest;
    uint32_t da = dest >> 24;
    uint32_t outA = sa + da * (255 - sa) / 255;
    if (outA == 0)
        return 0;
    auto channel = [&](int shift) {
        uint32_t sc = (source >> shift) & 0xFF, dc = (dest >> shift) & 0xFF;
        return (sc * sa + dc * da * (255 - sa) / 255) / outA;
    };
    return (outA << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

} // namespace

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : m_width(width),
      m_height(height),
      m_transparent(transparent)
{
    checkSize(width, height);
    try {
        const size_t count = size_t(width) * size_t(height);
        const uint32_t value = transparent ? fillColor : (fillColor | 0xFF000000);
        // A value of 0 is built by zeroPixels and any other by count copies of it; a failed
        // allocation of either becomes the same Error as a bad size.
        m_pixels = value == 0 ? zeroPixels(count) : PixelVector(count, value);
    } catch (const std::bad_alloc&) {
        throw Error("Invalid BitmapData");
    }
}

BitmapData::BitmapData(int width, int height, bool transparent, const std::vector<uint32_t>& pixels)
    : BitmapData(width, height, transparent, PixelVector(pixels.begin(), pixels.end()))
{
}

BitmapData::BitmapData(int width, int height, bool transparent, PixelVector pixels)
    : m_width(width),
      m_height(height),
      m_transparent(transparent),
      m_pixels(std::move(pixels))
{
    checkSize(width, height);
    if (m_pixels.size() != size_t(width) * size_t(height))
        throw Error("Invalid BitmapData");
    if (!transparent) {
        // Opaque bitmaps force alpha on whatever pixels were handed in, keeping the 0xFF rule.
        for (auto& pixel : m_pixels)
            pixel |= 0xFF000000;
    }
}

void BitmapData::checkUsable() const
{
    if (m_disposed)
        throw Error("Invalid BitmapData");
}

int BitmapData::width() const
{
    checkUsable();
    return m_width;
}

int BitmapData::height() const
{
    checkUsable();
    return m_height;
}

Rectangle BitmapData::rect() const
{
    checkUsable();
    return {0, 0, double(m_width), double(m_height)};
}

uint32_t BitmapData::getPixel32(int x, int y) const
{
    checkUsable();
    // A read outside the bitmap gives 0 instead of raising, the same as a transparent black pixel.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
}

uint32_t BitmapData::getPixel(int x, int y) const
{
    return getPixel32(x, y) & 0xFFFFFF;
}

void BitmapData::setPixel32(int x, int y, uint32_t color)
{
    checkUsable();
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_pixels[size_t(y) * size_t(m_width) + size_t(x)] = m_transparent ? color : (color | 0xFF000000);
    invalidateDisplay();
}

void BitmapData::fillRect(const Rectangle& area, uint32_t color)
{
    checkUsable();
    // A fill covers columns from floor(x) up to but not including floor(right): x 2.5 with width 3
    // covers columns 2 to 4.
    int left = pixelEdge(area.x, m_width), top = pixelEdge(area.y, m_height);
    int right = pixelEdge(area.right(), m_width), bottom = pixelEdge(area.bottom(), m_height);
    if (right <= left || bottom <= top)
        return;
    uint32_t value = m_transparent ? color : (color | 0xFF000000);
    for (int y = top; y < bottom; ++y)
        std::fill_n(m_pixels.begin() + ptrdiff_t(size_t(y) * size_t(m_width) + size_t(left)), right - left, value);
    invalidateDisplay();
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                            const BitmapData* alphaBitmapData, const Point*, bool mergeAlpha)
{
    checkUsable();
    source.checkUsable();
    // This raises before any pixel is touched.
    if (alphaBitmapData)
        throw Error("copyPixels with an alpha bitmap is not supported");
    // Whole pixels only: positions are truncated the way integer coordinates are. The
    // clipping runs on doubles so that huge values cannot overflow; what is left after it
    // lies inside both bitmaps.
    auto whole = [](double value) { return std::isfinite(value) ? std::floor(value) : 0.0; };
    // Widths are floored too, so 2.9 copies 2 columns; NaN and infinities become 0.
    double sx = whole(sourceRect.x), sy = whole(sourceRect.y);
    double w = whole(sourceRect.width), h = whole(sourceRect.height);
    double dx = whole(destPoint.x), dy = whole(destPoint.y);
    // Clip to the source.
    if (sx < 0) {
        // Moving the source start up to 0 shifts the destination by the same amount and shortens
        // the copy: source x -3, width 10, destination x 5 become source 0, width 7, destination
        // 8.
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min(w, double(source.m_width) - sx);
    h = std::min(h, double(source.m_height) - sy);
    // Clip to the destination.
    if (dx < 0) {
        // Columns that would land left of the destination are dropped by starting later in the
        // source.
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    w = std::min(w, double(m_width) - dx);
    h = std::min(h, double(m_height) - dy);
    if (!(w > 0 && h > 0))
        return;
    const size_t fromX = size_t(sx), fromY = size_t(sy), toX = size_t(dx), toY = size_t(dy);
    const size_t columns = size_t(w), rows = size_t(h);

    const bool sourceOpaque = !source.m_transparent;
    // A copy within one bitmap must not read pixels it has already written.
    PixelVector ownCopy;
    const PixelVector* sourcePixels = &source.m_pixels;
    if (&source == this) {
        ownCopy = m_pixels;
        sourcePixels = &ownCopy;
    }
    for (size_t row = 0; row < rows; ++row) {
        const uint32_t* from = sourcePixels->data() + (fromY + row) * size_t(source.m_width) + fromX;
        uint32_t* to = m_pixels.data() + (toY + row) * size_t(m_width) + toX;
        // When neither blending nor alpha forcing applies, rows are copied unchanged.
        if (!mergeAlpha && !sourceOpaque && m_transparent) {
            std::copy_n(from, columns, to);
            continue;
        }
        for (size_t column = 0; column < columns; ++column) {
            // An opaque source's pixels count as alpha 0xFF before blending.
            uint32_t pixel = sourceOpaque ? (from[column] | 0xFF000000) : from[column];
            if (mergeAlpha)
                pixel = blendOver(pixel, to[column]);
            to[column] = m_transparent ? pixel : (pixel | 0xFF000000);
        }
    }
    invalidateDisplay();
}

std::shared_ptr<BitmapData> BitmapData::clone() const
{
    checkUsable();
    return std::make_shared<BitmapData>(m_width, m_height, m_transparent, m_pixels);
}

void BitmapData::dispose()
{
    // Nothing is checked here, so a second dispose is allowed and only asks for a redraw again.
    m_disposed = true;
    // Swapping with an empty vector releases the storage, which clear alone would keep.
    PixelVector().swap(m_pixels);
    invalidateDisplay();
}

const uint32_t* BitmapData::pixels() const
{
    checkUsable();
    return m_pixels.data();
}

uint32_t* BitmapData::pixels()
{
    checkUsable();
    return m_pixels.data();
}

} // namespace pav
