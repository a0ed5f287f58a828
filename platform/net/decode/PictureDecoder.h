#pragma once

#include "platform/display/LargeAllocation.h"
#include "platform/net/decode/ByteSource.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pav::decode {

// A decoded picture: width × height pixels, row by row, each an unpremultiplied 0xAARRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    PixelVector argb;
};

// The largest picture decoded, in pixels; a bigger one is undecodable. The fuzzing build
// lowers it, so that pictures near the limit stay cheap enough to try by the thousand.
#ifdef PAVRELLE_MAX_PICTURE_PIXELS
inline constexpr int64_t maxPicturePixels = PAVRELLE_MAX_PICTURE_PIXELS;
#else
inline constexpr int64_t maxPicturePixels = int64_t(1) << 28;
#endif
inline constexpr int maxPictureSide = 1 << 16;

// Decodes a PNG, JPEG or GIF file from its bytes, recognised by its signature, not its
// name. Gives no picture for anything that cannot be decoded whole: unknown formats,
// truncated or corrupt data, pictures above the size limits. Never throws.
std::optional<Picture> decodePicture(const std::vector<unsigned char>& bytes);
// The same, reading from a source as the picture is decoded (a GIF is read whole first).
std::optional<Picture> decodePicture(ByteSource& source);

// Samples as stored: no gamma, 16-bit samples keep their high byte, tRNS becomes alpha.
// A CRC error in any chunk makes the file undecodable.
std::optional<Picture> decodePng(const unsigned char* data, size_t size);
std::optional<Picture> decodePng(ByteSource& source);
// Opaque RGB; CMYK and YCCK are read as Adobe's inverted inks. Any decoder warning
// (premature end, corrupt data) makes the stream undecodable.
std::optional<Picture> decodeJpeg(const unsigned char* data, size_t size);
std::optional<Picture> decodeJpeg(ByteSource& source);
// The first frame on a transparent canvas of the screen size, cut off at the screen's
// edges; its transparent colour gives 0x00000000.
std::optional<Picture> decodeGif(const unsigned char* data, size_t size);

} // namespace pav::decode
