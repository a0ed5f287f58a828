#pragma once

#include "platform/core/Geometry.h"
#include "platform/core/Object.h"
#include "platform/display/LargeAllocation.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pav {

// A rectangle of 32-bit pixels, stored unpremultiplied as 0xAARRGGBB so that what goes in
// comes out exactly. A bitmap without transparency holds only opaque pixels.
class BitmapData : public Object {
public:
    // Raises Error "Invalid BitmapData" for a side below 1 or a size too large to allocate.
    BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
    // Takes pixels that are already row by row, width × height of them.
    BitmapData(int width, int height, bool transparent, PixelVector pixels);
    BitmapData(int width, int height, bool transparent, const std::vector<uint32_t>& pixels);

    // The size; raise Error "Invalid BitmapData" once disposed, as every other member does.
    int width() const;
    int height() const;
    Rectangle rect() const;
    bool transparent() const { return m_transparent; }

    // The pixel at (x, y) as 0xAARRGGBB; 0 outside the bitmap.
    uint32_t getPixel32(int x, int y) const;
    // The pixel's colour without alpha (0x00RRGGBB); 0 outside the bitmap.
    uint32_t getPixel(int x, int y) const;
    void setPixel32(int x, int y, uint32_t color);
    void fillRect(const Rectangle& area, uint32_t color);

    // Copies the source's pixels inside sourceRect to destPoint, clipped to both bitmaps.
    // Without mergeAlpha the copied pixels replace the destination's, alpha included; with it
    // they are blended over them. An alpha bitmap is not supported and must be null.
    void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                    const BitmapData* alphaBitmapData = nullptr, const Point* alphaPoint = nullptr,
                    bool mergeAlpha = false);
    std::shared_ptr<BitmapData> clone() const;
    // Frees the pixels; any later use raises Error.
    void dispose();
    bool disposed() const { return m_disposed; }

    // Row-major pixels, for the renderer and encoders.
    const uint32_t* pixels() const;
    uint32_t* pixels();

private:
    void checkUsable() const;

    int m_width;
    int m_height;
    bool m_transparent;
    bool m_disposed = false;
    PixelVector m_pixels;
};

using BitmapDataPtr = std::shared_ptr<BitmapData>;

} // namespace pav
