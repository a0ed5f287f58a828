#include "platform/display/BitmapData.h"

#include "platform/core/Error.h"
#include "platform/display/Invalidation.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace pav {

namespace {

constexpr int64_t maxPixels = int64_t(1) << 28;

void checkSize(int width, int height)
{
    if (width < 1 || height < 1 || int64_t(width) * height > maxPixels)
        throw Error("Invalid BitmapData");
}

uint32_t blendOver(uint32_t source, uint32_t dest)
{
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
    : m_width(width), m_height(height), m_transparent(transparent)
{
    checkSize(width, height);
    try {
        m_pixels.assign(size_t(width) * size_t(height), transparent ? fillColor : (fillColor | 0xFF000000));
    } catch (const std::bad_alloc&) {
        throw Error("Invalid BitmapData");
    }
}

BitmapData::BitmapData(int width, int height, bool transparent, std::vector<uint32_t> pixels)
    : m_width(width), m_height(height), m_transparent(transparent), m_pixels(std::move(pixels))
{
    checkSize(width, height);
    if (m_pixels.size() != size_t(width) * size_t(height))
        throw Error("Invalid BitmapData");
    if (!transparent) {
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
    int left = std::max(0, int(std::floor(area.x))), top = std::max(0, int(std::floor(area.y)));
    int right = std::min(m_width, int(std::floor(area.right()))), bottom = std::min(m_height, int(std::floor(area.bottom())));
    uint32_t value = m_transparent ? color : (color | 0xFF000000);
    for (int y = top; y < bottom; ++y)
        std::fill_n(&m_pixels[size_t(y) * size_t(m_width) + size_t(left)], std::max(0, right - left), value);
    invalidateDisplay();
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                            const BitmapData* alphaBitmapData, const Point*, bool mergeAlpha)
{
    checkUsable();
    source.checkUsable();
    if (alphaBitmapData)
        throw Error("copyPixels with an alpha bitmap is not supported");
    // Whole pixels only: positions are truncated the way integer coordinates are.
    auto whole = [](double value) { return std::isfinite(value) ? int64_t(std::floor(value)) : int64_t(0); };
    int64_t sx = whole(sourceRect.x), sy = whole(sourceRect.y);
    int64_t w = whole(sourceRect.width), h = whole(sourceRect.height);
    int64_t dx = whole(destPoint.x), dy = whole(destPoint.y);
    // Clip to the source.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    w = std::min(w, int64_t(source.m_width) - sx);
    h = std::min(h, int64_t(source.m_height) - sy);
    // Clip to the destination.
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    w = std::min(w, int64_t(m_width) - dx);
    h = std::min(h, int64_t(m_height) - dy);
    if (w <= 0 || h <= 0)
        return;

    const bool sourceOpaque = !source.m_transparent;
    for (int64_t row = 0; row < h; ++row) {
        const uint32_t* from = &source.m_pixels[size_t(sy + row) * size_t(source.m_width) + size_t(sx)];
        uint32_t* to = &m_pixels[size_t(dy + row) * size_t(m_width) + size_t(dx)];
        if (!mergeAlpha && !sourceOpaque && m_transparent) {
            std::copy_n(from, w, to);
            continue;
        }
        for (int64_t column = 0; column < w; ++column) {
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
    m_disposed = true;
    std::vector<uint32_t>().swap(m_pixels);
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
