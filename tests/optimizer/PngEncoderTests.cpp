/*
 * Checks Main::PNGencode byte by byte and by reading its files back. encode turns a bitmap into a
 * byte vector. bigEndianAt and slice read fields with bounds checks that record a failure instead
 * of reading past the end. compressedImageData and inflated take out and unpack the single IDAT
 * chunk at its fixed offset. The tests cover chunk layout and checksums, the optional tile-size
 * text chunk, alpha for bitmaps without an alpha channel, pixel round trips through libpng, the
 * exact zlib stream, and repeatable output.
 */
#include "fixtures/optimizer/PngReadBack.h"
#include "fixtures/optimizer/TilePictures.h"
#include "optimizer/Main.h"

#include <gtest/gtest.h>

#include <functional>
#include <zlib.h>

namespace pav::test {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes encode(const BitmapData& bitmap)
{
    auto png = Main::PNGencode(bitmap);
    EXPECT_EQ(png->position, png->length()) << "position is left at the end";
    return Bytes(png->bytes().begin(), png->bytes().end());
}

uint32_t bigEndianAt(const Bytes& bytes, size_t at)
{
    // This records a failure and yields 0 instead of reading past the end, so a short file fails
    // the test without an out-of-range read.
    if (at + 4 > bytes.size()) {
        ADD_FAILURE() << "the file ends at " << bytes.size() << ", before " << at << " + 4";
        return 0;
    }
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The bytes from `from` on, or nothing (and a failure) when the file is shorter.
Bytes slice(const Bytes& bytes, size_t from, size_t count)
{
    // The check is written as count > size - from so that from + count cannot wrap around.
    if (from > bytes.size() || count > bytes.size() - from) {
        ADD_FAILURE() << "the file ends at " << bytes.size() << ", before " << from << " + " << count;
        return {};
    }
    return Bytes(bytes.begin() + long(from), bytes.begin() + long(from + count));
}

// The bytes of the one IDAT chunk, which follows IHDR at offset 33.
Bytes compressedImageData(const Bytes& png)
{
    // 33 is 8 signature bytes plus 25 for the header chunk. The data begins after IDAT's own
    // length and type fields, at 41.
    const uint32_t length = bigEndianAt(png, 33);
    EXPECT_EQ(slice(png, 37, 4), (Bytes{'I', 'D', 'A', 'T'}));
    return slice(png, 41, length);
}

Bytes inflated(const Bytes& compressed, size_t expectedLength)
{
    // Sixteen spare bytes let a stream that inflates slightly longer than expected come out whole,
    // so the caller's comparison shows the extra bytes. outLength then gives the real size.
    Bytes out(expectedLength + 16);
    uLongf outLength = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &outLength, compressed.data(), uLong(compressed.size())), Z_OK);
    out.resize(outLength);
    return out;
}

TEST(PngEncoder, OneByOneFileHasTheStandardChunks)
{
    BitmapData bitmap(1, 1, true, 0);
    bitmap.setPixel32(0, 0, 0x80FF0000);
    const Bytes png = encode(bitmap);

    // 57 bytes is the file with an empty IDAT: 33 up to IDAT, 12 for IDAT's length, type and
    // checksum, and 12 for IEND. A size of exactly 57 + n therefore allows no other chunk.
    ASSERT_GE(png.size(), 57u);
    EXPECT_EQ(slice(png, 0, 8), (Bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}));
    EXPECT_EQ(slice(png, 8, 25), (Bytes{0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00,
                                        0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89}));
    const uint32_t n = bigEndianAt(png, 33);
    ASSERT_EQ(png.size(), 57u + size_t(n));
    const Bytes idat = compressedImageData(png);
    // The checksum covers the chunk type and data, 4 + n bytes from offset 37, and sits right
    // after the data at 41 + n.
    EXPECT_EQ(bigEndianAt(png, 41 + n), uint32_t(crc32(0, png.data() + 37, 4 + n))) << "IDAT checksum";
    EXPECT_EQ(slice(idat, 0, 2), (Bytes{0x78, 0xDA})) << "a zlib stream at compression level 8";
    // There is one row: filter byte 0, then the ARGB pixel 0x80FF0000 reordered as R, G, B, A.
    EXPECT_EQ(inflated(idat, 5), (Bytes{0x00, 0xFF, 0x00, 0x00, 0x80}));
    EXPECT_EQ(slice(png, 45 + n, 12), (Bytes{0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82}));
}

// A tile size goes into one tEXt chunk between IHDR and IDAT; every other byte stays as
// without it, and libpng reads the same pixels and the text back.
TEST(PngEncoder, ATileSizeIsOneTextChunkAfterTheHeader)
{
    BitmapData bitmap(5, 3, true, 0);
    for (int i = 0; i < 15; ++i)
        bitmap.setPixel32(i % 5, i / 5, 0x01020304u * uint32_t(i + 1));
    const Bytes plain = encode(bitmap);
    auto withSize = Main::PNGencode(bitmap, 8);
    EXPECT_EQ(withSize->position, withSize->length());
    const Bytes png(withSize->bytes().begin(), withSize->bytes().end());

    // The chunk is 23 bytes: 4 for the length, 4 for the type, 11 of data ("Tile size", a zero
    // byte, "8"), and the 4-byte checksum at offset 19.
    const Bytes chunk = slice(png, 33, 23);
    EXPECT_EQ(slice(chunk, 0, 19),
              (Bytes{0, 0, 0, 11, 't', 'E', 'X', 't', 'T', 'i', 'l', 'e', ' ', 's', 'i', 'z', 'e', 0, '8'}));
    EXPECT_EQ(bigEndianAt(chunk, 19), uint32_t(crc32(0, chunk.data() + 4, 15))) << "tEXt checksum";
    // Cutting out the 23 bytes from 33 to 56 must leave exactly the file encoded without a tile
    // size.
    Bytes withoutChunk = slice(png, 0, 33);
    const Bytes rest = slice(png, 56, png.size() - 56);
    withoutChunk.insert(withoutChunk.end(), rest.begin(), rest.end());
    EXPECT_EQ(withoutChunk, plain);

    const ReadBackPng back = readBackPng(png);
    ASSERT_TRUE(back.ok) << back.failure;
    EXPECT_EQ(back.argb, readBackPng(plain).argb);
    EXPECT_EQ(back.texts, (std::vector<std::pair<std::string, std::string>>{{"Tile size", "8"}}));
}

TEST(PngEncoder, BitmapWithoutAlphaChannelGivesAlpha255)
{
    BitmapData bitmap(3, 1, false, 0xFF000000);
    // Even pixels that claim to be see-through go out opaque: only the colour is read.
    bitmap.pixels()[0] = 0x00123456;
    bitmap.pixels()[1] = 0x7FABCDEF;
    bitmap.pixels()[2] = 0xFF010203;
    // 13 bytes is one filter byte plus three pixels of 4 bytes each, with every alpha byte written
    // as 0xFF.
    const Bytes raw = inflated(compressedImageData(encode(bitmap)), 13);
    EXPECT_EQ(raw, (Bytes{0x00, 0x12, 0x34, 0x56, 0xFF, 0xAB, 0xCD, 0xEF, 0xFF, 0x01, 0x02, 0x03, 0xFF}));
}

TEST(PngEncoder, IndependentDecoderReadsBackEveryPixel)
{
    // Alpha 0 with colour bits, alpha 1, half and full alpha, all channels moving.
    auto pattern = [](int x, int y) {
        const uint32_t alphas[] = {0x00, 0x01, 0x80, 0xFE, 0xFF};
        // The index spreads the five alphas over neighbouring pixels. For example, (1, 0) gives 7
        // % 5 = 2, so alpha 0x80; (0, 1) gives 3, so 0xFE; (1, 1) gives 10 % 5 = 0, so 0x00.
        const uint32_t alpha = alphas[size_t(x * 7 + y * 3) % 5];
        return alpha << 24 | (cellColour(x * 31 + y) & 0xFFFFFF);
    };
    struct Case {
        int width;
        int height;
        bool transparent;
    };
    // Widths past 256 and a 1 x 64 column give long rows and many rows. Some sizes are tried both
    // with and without alpha.
    const std::vector<Case> cases = {{1, 1, true},   {1, 1, false}, {2, 3, true},   {7, 5, true},   {7, 5, false},
                                     {33, 17, true}, {1, 64, true}, {300, 2, true}, {257, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height)
                     + (c.transparent ? " with alpha" : " without alpha"));
        BitmapData bitmap(c.width, c.height, c.transparent, 0);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                bitmap.setPixel32(x, y, pattern(x, y));
        std::vector<uint32_t> expected;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                expected.push_back(c.transparent ? bitmap.getPixel32(x, y) : (bitmap.getPixel(x, y) | 0xFF000000));

        const Bytes png = encode(bitmap);
        // Filter type 0 on every row, R G B A per pixel.
        const size_t rowLength = 1 + 4 * size_t(c.width);
        const Bytes raw = inflated(compressedImageData(png), rowLength * size_t(c.height));
        ASSERT_EQ(raw.size(), rowLength * size_t(c.height));
        for (int y = 0; y < c.height; ++y)
            EXPECT_EQ(raw[size_t(y) * rowLength], 0) << "filter byte of row " << y;

        const ReadBackPng back = readBackPng(png);
        ASSERT_TRUE(back.ok) << back.failure;
        EXPECT_EQ(back.width, uint32_t(c.width));
        EXPECT_EQ(back.height, uint32_t(c.height));
        EXPECT_EQ(back.bitDepth, 8);
        EXPECT_EQ(back.colourType, PNG_COLOR_TYPE_RGB_ALPHA);
        EXPECT_EQ(back.interlace, PNG_INTERLACE_NONE);
        EXPECT_EQ(back.argb, expected);
    }
}

// The image data is one zlib stream, exactly the one a single compress call at level 8 gives
// for the raw rows, also when it is far longer than any buffer the encoder works with.
TEST(PngEncoder, ImageDataIsOneLevel8StreamOfTheRawRows)
{
    uint32_t noise = 12345;
    // A fixed-seed linear congruential update, wrapping at 32 bits, gives the same noise on every
    // run, so the expected stream is repeatable.
    auto random = [&noise](int, int) { return noise = noise * 1664525u + 1013904223u; };
    auto gradient
        = [](int x, int y) { return 0xFF000000u | uint32_t(x * 3) << 16 | uint32_t(y) << 8 | uint32_t(x ^ y); };
    struct Case {
        const char* name;
        int width;
        int height;
        std::function<uint32_t(int, int)> pixel;
    };
    const std::vector<Case> cases = {{"noise over several output buffers", 700, 600, random},
                                     {"gradient", 513, 257, gradient},
                                     {"one row", 4096, 1, gradient}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapData bitmap(c.width, c.height, true, 0);
        Bytes raw;
        for (int y = 0; y < c.height; ++y) {
            raw.push_back(0);
            for (int x = 0; x < c.width; ++x) {
                const uint32_t argb = c.pixel(x, y);
                bitmap.setPixel32(x, y, argb);
                // Each raw row is filter byte 0 followed by R, G, B, A for each pixel, the layout
                // the encoder compresses.
                raw.insert(raw.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)});
            }
        }
        Bytes expected(compressBound(uLong(raw.size())));
        uLongf expectedLength = uLongf(expected.size());
        // The reference is a single compress2 call at level 8 over the whole raw image. For 700 x
        // 600, that is 600 rows of 1 + 4 * 700 = 2801 bytes, 1,680,600 bytes in all.
        ASSERT_EQ(compress2(expected.data(), &expectedLength, raw.data(), uLong(raw.size()), 8), Z_OK);
        expected.resize(expectedLength);

        const Bytes png = encode(bitmap);
        EXPECT_EQ(compressedImageData(png), expected);
        const ReadBackPng back = readBackPng(png);
        EXPECT_TRUE(back.ok) << back.failure;
    }
}

TEST(PngEncoder, SameBitmapGivesTheSameBytes)
{
    auto bitmap = cellPicture(3, 2, 5, [](int c) { return c == 4 ? 0u : cellColour(c); });
    const Bytes first = encode(*bitmap);
    EXPECT_EQ(encode(*bitmap), first);
    // A clone must encode to the same bytes, so the output depends only on the pixels and not on
    // the bitmap object.
    EXPECT_EQ(encode(*bitmap->clone()), first);
}

} // namespace
} // namespace pav::test
