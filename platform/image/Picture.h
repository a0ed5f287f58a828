#pragma once

#include "platform/display/LargeAllocation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pav::image {

// A text entry of a picture file (PNG tEXt, zTXt or iTXt): its keyword and its text.
struct PictureText {
    std::string keyword;
    std::string text;
    bool operator==(const PictureText&) const = default;
};

// A decoded picture: width × height pixels, row by row, each an unpremultiplied 0xAARRGGBB,
// and the text entries of its file in file order.
struct Picture {
    int width = 0;
    int height = 0;
    PixelVector argb;
    std::vector<PictureText> texts;
};

inline uint32_t packArgb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

} // namespace pav::image
