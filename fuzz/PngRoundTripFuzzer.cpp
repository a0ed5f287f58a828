// ByteArray and Main::PNGencode round-tripped through the platform's decoder, and the
// ByteArray zlib streams both ways.
#include "optimizer/Main.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Error.h"
#include "platform/display/BitmapData.h"
#include "platform/image/PictureDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The first bytes choose the size (up to 64 × 64) and whether the bitmap has alpha; the rest,
// repeated as needed, are the pixels.
pav::BitmapData bitmapFrom(const uint8_t* data, size_t size)
{
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const bool transparent = (data[2] & 1) != 0;
    const uint8_t* pixels = data + 3;
    const size_t count = size - 3;
    std::vector<uint32_t> argb(size_t(width) * size_t(height));
    for (size_t i = 0; i < argb.size(); ++i) {
        uint32_t pixel = 0;
        for (size_t b = 0; b < 4; ++b)
            pixel = (pixel << 8) | (count ? pixels[(i * 4 + b) % count] : 0);
        argb[i] = pixel;
    }
    return pav::BitmapData(width, height, transparent, std::move(argb));
}

// The encoder promises every pixel as stored when the bitmap has alpha, and the colour at
// alpha 255 when it has none.
void checkPngRoundTrip(const uint8_t* data, size_t size)
{
    const pav::BitmapData bitmap = bitmapFrom(data, size);
    const auto png = Main::PNGencode(bitmap);
    if (png->position != png->length())
        std::abort();
    const auto picture
        = pav::image::decodePicture(std::vector<unsigned char>(png->bytes().begin(), png->bytes().end()));
    if (!picture || picture->width != bitmap.width() || picture->height != bitmap.height())
        std::abort();
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const uint32_t stored = bitmap.getPixel32(x, y);
            const uint32_t expected = bitmap.transparent() ? stored : (stored | 0xFF000000);
            if (picture->argb[size_t(y) * size_t(bitmap.width()) + size_t(x)] != expected)
                std::abort();
        }
    }
}

void checkCompressRoundTrip(const uint8_t* data, size_t size)
{
    pav::ByteArray bytes;
    bytes.writeBytes(data, size);
    if (bytes.length() != size || bytes.position != size)
        std::abort();
    bytes.compress();
    if (bytes.position != bytes.length() || bytes.length() < 2)
        std::abort();
    bytes.uncompress();
    if (bytes.position != 0 || bytes.bytes() != std::vector<uint8_t>(data, data + size))
        std::abort();
}

// Any bytes given to uncompress either inflate or raise "Decompression failed", contents untouched.
void checkUncompressOfAnyBytes(const uint8_t* data, size_t size)
{
    pav::ByteArray bytes;
    bytes.writeBytes(data, size);
    try {
        bytes.uncompress();
    } catch (const pav::Error& error) {
        if (error.message != "Decompression failed" || bytes.bytes() != std::vector<uint8_t>(data, data + size))
            std::abort();
        return;
    }
    if (bytes.position != 0)
        std::abort();
    // What inflated must compress and inflate back to itself.
    const std::vector<uint8_t> inflated = bytes.bytes();
    bytes.compress();
    bytes.uncompress();
    if (bytes.bytes() != inflated)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkCompressRoundTrip(data, size);
    checkUncompressOfAnyBytes(data, size);
    if (size >= 3)
        checkPngRoundTrip(data, size);
    return 0;
}
