/*
 * Picks a decoder by the leading bytes of the source. PNG and JPEG decode straight from the
 * source, but a GIF is first read whole into memory, because decodeGif takes only a buffer.
 */
#include "platform/image/PictureDecoder.h"

#include "platform/image/GifDecoder.h"
#include "platform/image/JpegDecoder.h"
#include "platform/image/PngDecoder.h"

#include <cstring>

namespace pav::image {

namespace {

bool startsWith(const std::vector<unsigned char>& bytes, const char* signature, size_t length)
{
    return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

} // namespace

std::optional<Picture> decodePicture(const std::vector<unsigned char>& bytes)
{
    MemorySource source(bytes.data(), bytes.size());
    return decodePicture(source);
}

std::optional<Picture> decodePicture(ByteSource& source)
{
    try {
        unsigned char first[8];
        // Peeking consumes nothing, so the chosen decoder still sees the signature. A source
        // shorter than eight bytes gives a shorter start, and startsWith then rejects every longer
        // signature.
        const std::vector<unsigned char> start(first, first + source.peek(first, sizeof first));
        if (startsWith(start, "\x89PNG\r\n\x1a\n", 8))
            return decodePng(source);
        if (startsWith(start, "\xFF\xD8\xFF", 3))
            return decodeJpeg(source);
        if (startsWith(start, "GIF87a", 6) || startsWith(start, "GIF89a", 6)) {
            std::vector<unsigned char> bytes;
            unsigned char chunk[1 << 16];
            // Stops when read returns 0, at the end of the source or on a read that gives nothing.
            for (size_t got; (got = source.read(chunk, sizeof chunk)) > 0;)
                bytes.insert(bytes.end(), chunk, chunk + got);
            return decodeGif(bytes.data(), bytes.size());
        }
    } catch (...) {
        // The decoders catch their own failures; this only keeps the promise never to throw.
    }
    // Reached for an unknown signature or after an exception, such as running out of memory while
    // collecting a GIF.
    return std::nullopt;
}

} // namespace pav::image
