#pragma once

#include <cstdint>

namespace pav::image {

// The largest bitmap, in pixels, and the longest side of a decoded picture.
inline constexpr int64_t maxPicturePixels = int64_t(1) << 28;
inline constexpr int maxPictureSide = 1 << 16;

// The largest picture decoded, in pixels; a bigger one is undecodable. The fuzzing build
// lowers it, so that pictures near the limit stay cheap enough to try by the thousand.
#ifdef PAVRELLE_MAX_PICTURE_PIXELS
inline constexpr int64_t maxDecodedPixels = PAVRELLE_MAX_PICTURE_PIXELS;
#else
inline constexpr int64_t maxDecodedPixels = maxPicturePixels;
#endif

inline bool fitsPictureLimits(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= maxPictureSide && height <= maxPictureSide
        && width * height <= maxDecodedPixels;
}

} // namespace pav::image
