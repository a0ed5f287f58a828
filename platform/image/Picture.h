#pragma once

#include "platform/display/LargeAllocation.h"

#include <cstdint>

namespace pav::image {

// A decoded picture: width × height pixels, row by row, each an unpremultiplied 0xAARRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    PixelVector argb;
};

inline uint32_t packArgb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

} // namespace pav::image
