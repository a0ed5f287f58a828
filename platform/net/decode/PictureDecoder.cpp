#include "platform/net/decode/PictureDecoder.h"

#include <cstring>

namespace pav::decode {

namespace {

bool startsWith(const std::vector<unsigned char>& bytes, const char* signature, size_t length)
{
    return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

} // namespace

std::optional<Picture> decodePicture(const std::vector<unsigned char>& bytes)
{
    try {
        if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8))
            return decodePng(bytes.data(), bytes.size());
        if (startsWith(bytes, "\xFF\xD8\xFF", 3))
            return decodeJpeg(bytes.data(), bytes.size());
        if (startsWith(bytes, "GIF87a", 6) || startsWith(bytes, "GIF89a", 6))
            return decodeGif(bytes.data(), bytes.size());
    } catch (...) {
        // The decoders catch their own failures; this only keeps the promise never to throw.
    }
    return std::nullopt;
}

} // namespace pav::decode
