#pragma once

// Pictures made of square cells, for the tile, append and save tests.

#include "platform/display/BitmapData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pav::test {

// A distinct opaque colour for each index: multiplying by an odd number is one-to-one on 24 bits.
inline uint32_t cellColour(int index)
{
    return 0xFF000000u | ((uint32_t(index) + 1) * 0x9E3779u & 0xFFFFFFu);
}

inline BitmapDataPtr pictureOf(int width, int height, const std::function<uint32_t(int x, int y)>& pixelAt)
{
    auto picture = std::make_shared<BitmapData>(width, height, true, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->setPixel32(x, y, pixelAt(x, y));
    return picture;
}

// cols × rows cells of tileSize pixels, cell c (row-major, from 0) filled with colourOf(c), plus
// a margin of extraWidth columns and extraHeight rows filled with one visible colour.
inline BitmapDataPtr cellPicture(int cols, int rows, int tileSize, const std::function<uint32_t(int cell)>& colourOf,
                                 int extraWidth = 0, int extraHeight = 0)
{
    return pictureOf(cols * tileSize + extraWidth, rows * tileSize + extraHeight, [&](int x, int y) {
        if (x >= cols * tileSize || y >= rows * tileSize)
            return 0xFF808080u;
        return colourOf((y / tileSize) * cols + x / tileSize);
    });
}

inline std::vector<uint32_t> pixelsOf(const BitmapData& bitmap)
{
    return std::vector<uint32_t>(bitmap.pixels(), bitmap.pixels() + size_t(bitmap.width()) * size_t(bitmap.height()));
}

// The pixels of the square of `size` at (left, top), row by row.
inline std::vector<uint32_t> squareOf(const BitmapData& bitmap, int left, int top, int size)
{
    std::vector<uint32_t> pixels;
    for (int y = top; y < top + size; ++y)
        for (int x = left; x < left + size; ++x)
            pixels.push_back(bitmap.getPixel32(x, y));
    return pixels;
}

inline std::vector<uint32_t> solid(int size, uint32_t colour)
{
    return std::vector<uint32_t>(size_t(size) * size_t(size), colour);
}

} // namespace pav::test
