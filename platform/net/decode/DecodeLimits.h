#pragma once

#include "platform/net/decode/PictureDecoder.h"

#include <cstdint>
#include <exception>
#include <vector>

namespace pav::decode {

inline bool fitsPictureLimits(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= maxPictureSide && height <= maxPictureSide
        && width * height <= maxPicturePixels;
}

// Sizes a fresh picture; false when memory runs out, so no decoder ever throws.
inline bool allocatePicture(Picture& picture, int width, int height, uint32_t fill)
{
    try {
        picture.argb.assign(size_t(width) * size_t(height), fill);
    } catch (const std::exception&) {
        return false;
    }
    picture.width = width;
    picture.height = height;
    return true;
}

// The same without filling: for decoders that write every pixel before the picture is used.
inline bool allocateUnfilledPicture(Picture& picture, int width, int height)
{
    try {
        picture.argb.resize(size_t(width) * size_t(height));
    } catch (const std::exception&) {
        return false;
    }
    picture.width = width;
    picture.height = height;
    return true;
}

inline bool allocateBytes(std::vector<unsigned char>& bytes, size_t size)
{
    try {
        bytes.assign(size, 0);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

inline uint32_t packArgb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

} // namespace pav::decode
