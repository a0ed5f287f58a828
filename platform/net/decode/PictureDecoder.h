#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pav::decode {

// A decoded picture: width × height pixels, row by row, each an unpremultiplied 0xAARRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

// The largest picture decoded, in pixels; a bigger one is undecodable.
inline constexpr int64_t maxPicturePixels = int64_t(1) << 28;
inline constexpr int maxPictureSide = 1 << 16;

// Decodes a PNG, JPEG or GIF file from its bytes, recognised by its signature, not its
// name. Gives no picture for anything that cannot be decoded whole: unknown formats,
// truncated or corrupt data, pictures above the size limits. Never throws.
std::optional<Picture> decodePicture(const std::vector<unsigned char>& bytes);

std::optional<Picture> decodePng(const unsigned char* data, size_t size);
std::optional<Picture> decodeJpeg(const unsigned char* data, size_t size);
std::optional<Picture> decodeGif(const unsigned char* data, size_t size);

} // namespace pav::decode
