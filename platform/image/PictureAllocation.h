#pragma once

#include "platform/image/Picture.h"

#include <cstdint>
#include <exception>
#include <vector>

// Allocations of the decoders: each says false when memory runs out, so no decoder ever throws.
namespace pav::image {

// Sizes a fresh picture, every pixel the fill.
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

} // namespace pav::image
