/*
 * Tests the PNG, JPEG and GIF decoders, and decodePicture, which picks a decoder by signature.
 * Valid PNG files from the conformance suite are checked against referenceDecodePng, a zlib-only
 * reading written here, and against each other where files should give equal pixels. Broken,
 * truncated, bad-CRC and oversized PNG inputs must give no picture. JPEG and GIF inputs are built
 * in memory by encodeJpeg and encodeGif, so expected pixels follow from the sources. Random and
 * mutated inputs then check that any picture returned has a positive size and exactly width ×
 * height pixels.
 */
#include "fixtures/GifBytes.h"
#include "fixtures/JpegBytes.h"
#include "fixtures/PngChunks.h"
#include "fixtures/TestSupport.h"
#include "platform/image/GifDecoder.h"
#include "platform/image/JpegDecoder.h"
#include "platform/image/PictureDecoder.h"
#include "platform/image/PictureLimits.h"
#include "platform/image/PngDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <zlib.h>

namespace pav::image {
namespace {

using Bytes = std::vector<unsigned char>;
using test::appendBigEndian32;
using test::appendPngChunk;
using test::encodeGif;
using test::encodeJpeg;
using test::GifFrame;
using test::GifSource;
using test::JpegSource;
using test::pngSignatureAndHeader;

// Eight upper-case hex digits with leading zeros, so an alpha byte of 0 still prints. Used both in
// failure messages and in the spot-pixel comparisons.
std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Reports the first differing pixel instead of two dumped vectors.
::testing::AssertionResult samePicture(const Picture& actual, const Picture& expected)
{
    // A size mismatch is reported on its own before any pixel is looked at.
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                             << expected.width << "x" << expected.height;
    // A decoder whose pixel vector disagrees with its stated size fails here rather than in the
    // pixel loop.
    if (actual.argb.size() != size_t(actual.width) * size_t(actual.height))
        return ::testing::AssertionFailure() << "pixel count " << actual.argb.size() << " does not match the size";
    // argb is row-major, so index i is pixel (i % width, i / width) in the message.
    for (size_t i = 0; i < actual.argb.size(); ++i) {
        if (actual.argb[i] != expected.argb[i])
            return ::testing::AssertionFailure()
                << "pixel (" << i % size_t(actual.width) << ", " << i / size_t(actual.width) << ") is "
                << hex(actual.argb[i]) << ", expected " << hex(expected.argb[i]);
    }
    return ::testing::AssertionSuccess();
}

uint32_t pixelAt(const Picture& picture, int x, int y)
{
    // at() throws on a position outside the vector instead of reading past it.
    return picture.argb.at(size_t(y) * size_t(picture.width) + size_t(x));
}

// ---- PNG ------------------------------------------------------------------------------

std::string suitePath(const std::string& name)
{
    return test::testDataPath() + "/pngsuite/" + name;
}

Bytes suiteFile(const std::string& name)
{
    return test::readFileBytes(suitePath(name));
}

std::optional<Picture> decodeSuiteFile(const std::string& name)
{
    Bytes bytes = suiteFile(name);
    return decodePng(bytes.data(), bytes.size());
}

std::vector<std::string> suiteNames()
{
    std::vector<std::string> names;
    // directory_iterator gives no order, so the names are sorted to make runs and traces repeat.
    for (const auto& entry : std::filesystem::directory_iterator(test::testDataPath() + "/pngsuite")) {
        if (entry.path().extension() == ".png")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool isBrokenSuiteFile(const std::string& name)
{
    // The suite's damaged files are recognised only by a leading 'x' in the name.
    return name[0] == 'x';
}

uint32_t readBigEndian32(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// A plain reading of a valid PNG with zlib only, to hold the libpng-based decoder against:
// samples as stored, 16-bit samples cut to their high byte, tRNS compared at full depth.
Picture referenceDecodePng(const Bytes& file)
{
    // Filled from IHDR; the byte vectors below gather PLTE, tRNS and the joined IDAT bodies.
    uint32_t width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    Bytes palette, transparency, compressed;
    // Chunks follow the 8-byte signature. Each is a 4-byte big-endian length, a 4-byte type, the
    // body and a 4-byte CRC, hence 12 + length per chunk. CRCs are not checked, as only valid
    // files are read here.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = readBigEndian32(&file[at]);
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const unsigned char* body = &file[at + 8];
        // IHDR body bytes 0–3 and 4–7 are width and height, byte 8 the bit depth, 9 the colour
        // type and 12 the interlace method.
        if (type == "IHDR") {
            width = readBigEndian32(body);
            height = readBigEndian32(body + 4);
            depth = body[8];
            colourType = body[9];
            interlace = body[12];
        } else if (type == "PLTE") {
            palette.assign(body, body + length);
        } else if (type == "tRNS") {
            transparency.assign(body, body + length);
        } else if (type == "IDAT") {
            // The IDAT bodies together form one zlib stream.
            compressed.insert(compressed.end(), body, body + length);
        }
        at += 12 + length;
    }
    // Colour types 0 and 3 have one sample per pixel, 4 has two (grey, alpha), 2 has three (RGB)
    // and 6 has four (RGBA).
    const int channels = colourType == 0 || colourType == 3 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
    const size_t bitsPerPixel = size_t(channels) * size_t(depth);
    // The filters' left neighbour is one whole pixel back, but at least one byte. A 1-bit grey
    // pixel gives 1 / 8 = 0, raised to 1, while 16-bit RGBA gives 64 / 8 = 8.
    const size_t bytesPerPixel = std::max<size_t>(1, bitsPerPixel / 8);

    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    // Each pass is given as start column, start row, column step and row step. An interlaced file
    // uses the seven Adam7 passes; a plain one uses a single pass over every pixel.
    std::vector<Pass> passes = {{0, 0, 1, 1}};
    if (interlace)
        passes = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    // Columns in a pass, rounded up: width 5 with pass {4, 0, 8, 8} gives (5 - 4 + 7) / 8 = 1, and
    // an image no wider than x0 gives 0.
    auto passWidth = [&](const Pass& p) { return width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0; };
    auto passHeight = [&](const Pass& p) { return height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0; };
    // Packed bytes per row, rounded up: 5 pixels of 1 bit take (5 + 7) / 8 = 1 byte.
    auto rowBytes = [&](uint32_t w) { return (size_t(w) * bitsPerPixel + 7) / 8; };

    // Each row of each pass carries a leading filter-type byte. A pass with no columns or no rows
    // stores nothing at all, so it adds no bytes.
    size_t rawSize = 0;
    for (const Pass& p : passes) {
        if (passWidth(p) && passHeight(p))
            rawSize += size_t(passHeight(p)) * (1 + rowBytes(passWidth(p)));
    }
    Bytes raw(rawSize);
    uLongf rawLength = uLongf(rawSize);
    // uncompress must produce exactly the computed size. A failure is recorded, but decoding goes
    // on so that later expectations still report.
    if (uncompress(raw.data(), &rawLength, compressed.data(), uLong(compressed.size())) != Z_OK || rawLength != rawSize)
        ADD_FAILURE() << "reference inflate failed";

    // Below 8 bits, samples pack from the high bit down. With depth 2, index 1 starts at bit 2, so
    // the byte is shifted right by 8 - 2 - 2 = 4 and masked with 3.
    auto sampleAt = [&](const unsigned char* row, size_t index) -> uint32_t {
        switch (depth) {
        case 16:
            return uint32_t(row[index * 2]) << 8 | row[index * 2 + 1];
        case 8:
            return row[index];
        default: {
            const size_t bit = index * size_t(depth);
            return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
        }
        }
    };
    // Low depths scale to 0–255: 2-bit 2 gives 2 × 255 / 3 = 170 = 0xAA, and 4-bit 1 gives 17 =
    // 0x11. 16-bit samples keep only their high byte.
    auto toByte = [&](uint32_t sample) -> uint32_t {
        if (depth == 16)
            return sample >> 8;
        return sample * 255 / ((1u << depth) - 1);
    };
    // Grey and RGB tRNS entries are 16-bit values, compared with the raw sample before any cut to
    // 8 bits.
    auto transparencySample
        = [&](int i) { return uint32_t(transparency[size_t(i) * 2]) << 8 | transparency[size_t(i) * 2 + 1]; };

    Picture picture;
    picture.width = int(width);
    picture.height = int(height);
    // Each position is then written by one pass below.
    picture.argb.assign(size_t(width) * height, 0);
    const unsigned char* cursor = raw.data();
    for (const Pass& p : passes) {
        // Passes with no pixels were given no bytes, so they are skipped without moving the
        // cursor.
        const uint32_t w = passWidth(p), h = passHeight(p);
        if (!w || !h)
            continue;
        const size_t stride = rowBytes(w);
        // Each pass starts with an all-zero row above it, so filters that look up read zeros on
        // the pass's first row.
        Bytes previous(stride, 0), current(stride);
        for (uint32_t y = 0; y < h; ++y, cursor += 1 + stride) {
            const int filter = cursor[0];
            for (size_t i = 0; i < stride; ++i) {
                // a is the byte one pixel to the left in this row, b the byte above, and c the
                // byte above-left; off the left edge, a and c are 0.
                const int a = i >= bytesPerPixel ? current[i - bytesPerPixel] : 0;
                const int b = previous[i];
                const int c = i >= bytesPerPixel ? previous[i - bytesPerPixel] : 0;
                int predictor = 0;
                if (filter == 1)
                    predictor = a;
                else if (filter == 2)
                    predictor = b;
                else if (filter == 3)
                    predictor = (a + b) / 2;
                else if (filter == 4) {
                    // Paeth picks whichever of a, b and c is nearest to a + b - c, with ties going
                    // to a, then b. For a 10, b 20, c 15 the estimate is 15 and the distances are
                    // 5, 5 and 0, so c wins.
                    const int estimate = a + b - c;
                    const int pa = std::abs(estimate - a), pb = std::abs(estimate - b), pc = std::abs(estimate - c);
                    predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                }
                // The cast wraps the sum modulo 256.
                current[i] = static_cast<unsigned char>(cursor[1 + i] + predictor);
            }
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t s[4];
                for (int k = 0; k < channels; ++k)
                    s[k] = sampleAt(current.data(), size_t(x) * size_t(channels) + size_t(k));
                uint32_t argb = 0;
                if (colourType == 3) {
                    // Palette entries beyond the end of the tRNS list stay opaque.
                    const uint32_t alpha = s[0] < transparency.size() ? transparency[s[0]] : 255;
                    argb = alpha << 24 | uint32_t(palette[s[0] * 3]) << 16 | uint32_t(palette[s[0] * 3 + 1]) << 8
                        | palette[s[0] * 3 + 2];
                } else if (colourType == 0 || colourType == 4) {
                    uint32_t alpha = colourType == 4 ? toByte(s[1]) : 255;
                    // A grey sample equal to the key becomes transparent but keeps its colour.
                    if (colourType == 0 && !transparency.empty() && s[0] == transparencySample(0))
                        alpha = 0;
                    const uint32_t grey = toByte(s[0]);
                    argb = alpha << 24 | grey << 16 | grey << 8 | grey;
                } else {
                    // Type 6 takes alpha from the fourth sample; type 2 is opaque unless all three
                    // samples equal the key.
                    uint32_t alpha = colourType == 6 ? toByte(s[3]) : 255;
                    if (colourType == 2 && !transparency.empty() && s[0] == transparencySample(0)
                        && s[1] == transparencySample(1) && s[2] == transparencySample(2))
                        alpha = 0;
                    argb = alpha << 24 | toByte(s[0]) << 16 | toByte(s[1]) << 8 | toByte(s[2]);
                }
                // Pass pixel (x, y) lands at (x0 + x × dx, y0 + y × dy) in the full image.
                picture.argb[size_t(p.y0 + y * p.dy) * width + p.x0 + x * p.dx] = argb;
            }
            // This row becomes the row above for the next row of the same pass.
            previous = current;
        }
    }
    return picture;
}

// The signature and IHDR of a 1-bit grey, non-interlaced picture.
Bytes pngHeader(uint32_t width, uint32_t height)
{
    return pngSignatureAndHeader(width, height, 1, 0);
}

// A complete, valid, all-black 1-bit grey PNG; the rows are deflated as a stream so a
// huge picture costs little memory to make.
Bytes blackPng(uint32_t width, uint32_t height)
{
    Bytes png = pngHeader(width, height);
    // A filter byte of 0 and all-zero samples make every pixel grey 0, that is, black.
    const Bytes row(1 + (size_t(width) + 7) / 8, 0);
    // Zero-initialised, so zlib uses its default allocator.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    Bytes compressed;
    unsigned char chunk[1 << 16];
    // The extra iteration at y == height feeds no input and asks for Z_FINISH to close the stream.
    for (uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = const_cast<unsigned char*>(row.data());
        stream.avail_in = last ? 0 : uInt(row.size());
        // Whenever deflate filled the whole 64 KiB buffer it may have more output, so it is called
        // again until space is left over.
        do {
            stream.next_out = chunk;
            stream.avail_out = sizeof chunk;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.insert(compressed.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    appendPngChunk(png, "IDAT", compressed);
    appendPngChunk(png, "IEND", {});
    return png;
}

TEST(PngSuiteDecode, ValidFilesMatchAnIndependentDecode)
{
    int checked = 0;
    for (const std::string& name : suiteNames()) {
        if (isBrokenSuiteFile(name))
            continue;
        SCOPED_TRACE(name);
        const Bytes file = suiteFile(name);
        const auto picture = decodePng(file.data(), file.size());
        ASSERT_TRUE(picture.has_value());
        // Every valid file must decode and match referenceDecodePng pixel for pixel.
        EXPECT_TRUE(samePicture(*picture, referenceDecodePng(file)));
        // sNN files are NN pixels square.
        if (name[0] == 's') {
            const int side = std::stoi(name.substr(1, 2));
            EXPECT_EQ(picture->width, side);
            EXPECT_EQ(picture->height, side);
        }
        ++checked;
    }
    // Together with the 14 broken files counted below, 175 .png files are expected, so a missing
    // file shows up here instead of going unnoticed.
    EXPECT_EQ(checked, 175 - 14) << "the conformance suite is incomplete";
}

TEST(PngSuiteDecode, BrokenFilesAreRejected)
{
    int checked = 0;
    for (const std::string& name : suiteNames()) {
        if (!isBrokenSuiteFile(name))
            continue;
        SCOPED_TRACE(name);
        EXPECT_FALSE(decodeSuiteFile(name).has_value());
        ++checked;
    }
    EXPECT_EQ(checked, 14) << "the conformance suite is incomplete";
}

TEST(PngSuiteDecode, InterlacedFilesEqualTheirPlainTwins)
{
    int pairs = 0;
    for (const std::string& name : suiteNames()) {
        // The fourth character of a name is 'i' or 'n'; an 'i' file is paired with the name that
        // has 'n' there, when that file exists.
        if (isBrokenSuiteFile(name) || name[3] != 'i')
            continue;
        std::string twin = name;
        twin[3] = 'n';
        if (!std::filesystem::exists(suitePath(twin)))
            continue;
        SCOPED_TRACE(name + " against " + twin);
        const auto interlaced = decodeSuiteFile(name);
        const auto plain = decodeSuiteFile(twin);
        ASSERT_TRUE(interlaced && plain);
        EXPECT_TRUE(samePicture(*interlaced, *plain));
        ++pairs;
    }
    EXPECT_EQ(pairs, 33);
}

// Files that hold the same pixels and differ in IDAT splitting, compression level,
// background, sBIT, palette suggestions, text chunks or depth, none of which may show.
TEST(PngSuiteDecode, SamePixelsDecodeAlike)
{
    const std::vector<std::vector<std::string>> groups = {
        {"basn0g16.png", "oi1n0g16.png", "oi2n0g16.png", "oi4n0g16.png", "oi9n0g16.png"},
        {"basn2c16.png", "oi1n2c16.png", "oi2n2c16.png", "oi4n2c16.png", "oi9n2c16.png", "ps1n2c16.png", "ps2n2c16.png",
         "pp0n2c16.png"},
        {"z00n2c08.png", "z03n2c08.png", "z06n2c08.png", "z09n2c08.png"},
        {"basn0g08.png", "ps1n0g08.png", "ps2n0g08.png"},
        {"basn4a08.png", "bgai4a08.png", "bgbn4a08.png"},
        {"basn4a16.png", "bgai4a16.png", "bggn4a16.png"},
        {"basn6a08.png", "bgan6a08.png", "bgwn6a08.png"},
        {"basn6a16.png", "bgan6a16.png", "bgyn6a16.png"},
        {"basn3p04.png", "ch1n3p04.png"},
        {"basn3p08.png", "ch2n3p08.png"},
        {"ctzn0g04.png", "ct0n0g04.png", "ct1n0g04.png", "cm0n0g04.png", "cm7n0g04.png", "cm9n0g04.png"},
        // Palette and 16-bit colour with tRNS: the 16-bit key is matched before the cut to 8 bits.
        {"tbbn3p08.png", "tbgn3p08.png", "tbwn3p08.png", "tbyn3p08.png", "tp1n3p08.png"},
        {"tbrn2c08.png", "tbbn2c16.png", "tbgn2c16.png"},
        {"cs8n2c08.png", "cs8n3p08.png", "cs3n2c16.png"},
        {"cs5n2c08.png", "cs5n3p08.png"},
    };
    for (const auto& group : groups) {
        // Every file in a group is compared with the group's first file.
        const auto first = decodeSuiteFile(group[0]);
        ASSERT_TRUE(first.has_value()) << group[0];
        for (size_t i = 1; i < group.size(); ++i) {
            SCOPED_TRACE(group[i] + " against " + group[0]);
            const auto other = decodeSuiteFile(group[i]);
            ASSERT_TRUE(other.has_value());
            EXPECT_TRUE(samePicture(*other, *first));
        }
    }
}

TEST(PngSuiteDecode, SpotPixels)
{
    struct Case {
        const char* file;
        int x, y;
        uint32_t argb;
        const char* why;
    };
    // These pin down choices that referenceDecodePng shares with the decoder: widening low depths,
    // cutting 16-bit samples to their high byte, tRNS alpha, and keeping the colour under zero
    // alpha. If both agreed on a wrong value, these checks would still fail.
    const std::vector<Case> cases = {
        {"tbbn0g04.png", 0, 0, 0x00FFFFFF, "grey 15 is the tRNS grey"},
        {"tbbn0g04.png", 19, 5, 0xFF111111, "4-bit grey 1 widens to 0x11"},
        {"basn0g02.png", 31, 31, 0xFFAAAAAA, "2-bit grey 2 widens to 0xAA"},
        {"tbwn0g16.png", 0, 0, 0x00FFFFFF, "16-bit grey 0xFFFF is the tRNS grey"},
        {"tbwn0g16.png", 25, 13, 0xFF070707, "16-bit grey away from the key stays opaque"},
        {"tbrn2c08.png", 0, 0, 0x00FFFFFF, "white is the tRNS colour"},
        {"tbrn2c08.png", 26, 13, 0xFF000061, "other colours stay opaque"},
        {"tbbn2c16.png", 0, 0, 0x00FFFFFF, "16-bit white is the tRNS colour"},
        {"tbbn3p08.png", 0, 0, 0x00FFFFFF, "palette entry with tRNS alpha 0"},
        {"tbbn3p08.png", 26, 13, 0xFF000062, "palette entry beyond the tRNS entries"},
        {"tp0n3p08.png", 0, 0, 0xFF7F7F7F, "no tRNS: opaque"},
        {"tm3n3p02.png", 0, 0, 0x000000FF, "tRNS alpha 0x00"},
        {"tm3n3p02.png", 16, 0, 0x550000FF, "tRNS alpha 0x55"},
        {"tm3n3p02.png", 0, 16, 0xAA0000FF, "tRNS alpha 0xAA"},
        {"tm3n3p02.png", 16, 16, 0xFF0000FF, "entry beyond tRNS: opaque"},
        {"basn0g16.png", 15, 0, 0xFF878787, "0x8700 keeps its high byte (scaling would give 0x86)"},
        {"basn2c16.png", 3, 0, 0xFFE7FF00, "red 0xE739 keeps its high byte (scaling would give 0xE6)"},
        {"basn4a16.png", 12, 0, 0x00C6C6C6, "grey 0xC630 with alpha 0: unpremultiplied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.why);
        const auto picture = decodeSuiteFile(c.file);
        ASSERT_TRUE(picture.has_value());
        // Compared as hex text, so a failure prints readable ARGB.
        EXPECT_EQ(hex(pixelAt(*picture, c.x, c.y)), hex(c.argb));
    }
}

// Copies the signature and every chunk not of the given type. Each chunk of that type is replaced
// by a newly appended chunk holding body, or dropped when body is null.
Bytes withChunkReplaced(const Bytes& file, const char* type, const Bytes* body)
{
    Bytes out(file.begin(), file.begin() + 8);
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = readBigEndian32(&file[at]);
        const bool match = std::memcmp(&file[at + 4], type, 4) == 0;
        if (!match)
            out.insert(out.end(), file.begin() + long(at), file.begin() + long(at + 12 + length));
        else if (body)
            appendPngChunk(out, type, *body);
        at += 12 + length;
    }
    return out;
}

Bytes withChunkAfterHeader(const Bytes& file, const char* type, const Bytes& body)
{
    // IHDR is the first chunk, at offset 8, so it ends at 8 + 12 + its length; the new chunk goes
    // right after it.
    const size_t afterHeader = 8 + 12 + readBigEndian32(&file[8]);
    Bytes out(file.begin(), file.begin() + long(afterHeader));
    appendPngChunk(out, type, body);
    out.insert(out.end(), file.begin() + long(afterHeader), file.end());
    return out;
}

TEST(PngDecode, GammaChunksDoNotChangeTheSamples)
{
    const Bytes lowGamma = {0x00, 0x00, 0x4E, 0x20}; // 0.2
    const Bytes highGamma = {0x00, 0x04, 0x93, 0xE0}; // 3.0
    for (const char* name : {"g03n0g16.png", "g25n2c08.png", "g10n3p04.png", "g04n2c08.png"}) {
        const Bytes file = suiteFile(name);
        const auto original = decodePng(file.data(), file.size());
        ASSERT_TRUE(original.has_value()) << name;
        // The sRGB variant first drops gAMA, then adds an sRGB chunk after the header.
        const std::vector<std::pair<const char*, Bytes>> variants = {
            {"gAMA 0.2", withChunkReplaced(file, "gAMA", &lowGamma)},
            {"gAMA 3.0", withChunkReplaced(file, "gAMA", &highGamma)},
            {"no gAMA", withChunkReplaced(file, "gAMA", nullptr)},
            {"sRGB", withChunkAfterHeader(withChunkReplaced(file, "gAMA", nullptr), "sRGB", {0})},
        };
        for (const auto& [variant, bytes] : variants) {
            SCOPED_TRACE(std::string(name) + " with " + variant);
            // Each variant must really differ from the file, or the test could pass with nothing
            // changed.
            ASSERT_NE(bytes, file);
            const auto picture = decodePng(bytes.data(), bytes.size());
            ASSERT_TRUE(picture.has_value());
            // Gamma and sRGB information must not change any decoded sample.
            EXPECT_TRUE(samePicture(*picture, *original));
        }
    }
}

// Text entries come with the picture in file order, whether stored plain, compressed or as
// international text, before or after the image data.
TEST(PngDecode, TextEntriesComeWithThePicture)
{
    const Bytes plainFile = suiteFile("ct1n0g04.png");
    const auto plain = decodePng(plainFile.data(), plainFile.size());
    ASSERT_TRUE(plain.has_value());
    std::vector<std::string> keywords;
    for (const auto& text : plain->texts)
        keywords.push_back(text.keyword);
    EXPECT_EQ(keywords,
              (std::vector<std::string>{"Title", "Author", "Copyright", "Description", "Software", "Disclaimer"}));
    EXPECT_EQ(plain->texts[0].text, "PngSuite");
    // The compressed and international text forms must give the same number of entries and the
    // same first entry.
    for (const char* name : {"ctzn0g04.png", "ctjn0g04.png"}) {
        SCOPED_TRACE(name);
        const Bytes file = suiteFile(name);
        const auto picture = decodePng(file.data(), file.size());
        ASSERT_TRUE(picture.has_value());
        ASSERT_EQ(picture->texts.size(), plain->texts.size());
        EXPECT_EQ(picture->texts[0], plain->texts[0]);
    }
    const Bytes none = suiteFile("ct0n0g04.png");
    // A file without text chunks gives an empty list.
    EXPECT_EQ(decodePng(none.data(), none.size())->texts, std::vector<PictureText>{});

    // One entry before the image data and one after it.
    const Bytes before = withChunkAfterHeader(none, "tEXt", {'A', 0, '1'});
    // IEND is the last 12 bytes (its body is empty), so the second tEXt goes right before it,
    // after the image data.
    const size_t iendAt = before.size() - 12;
    Bytes both(before.begin(), before.begin() + long(iendAt));
    appendPngChunk(both, "tEXt", {'B', 0, '2', '2'});
    both.insert(both.end(), before.begin() + long(iendAt), before.end());
    const auto read = decodePng(both.data(), both.size());
    ASSERT_TRUE(read.has_value());
    // Keyword and text are split at the zero byte.
    EXPECT_EQ(read->texts, (std::vector<PictureText>{{"A", "1"}, {"B", "22"}}));
}

TEST(PngDecode, EveryTruncationIsRejected)
{
    for (const char* name : {"basn0g01.png", "basi0g01.png", "tbbn3p08.png", "oi9n0g16.png"}) {
        SCOPED_TRACE(name);
        const Bytes file = suiteFile(name);
        // The whole file must decode, so every failure below comes from the cut.
        ASSERT_TRUE(decodePng(file.data(), file.size()).has_value());
        // Each length from 0 to one byte short must fail, covering cuts inside chunks and at every
        // chunk boundary, including the cut that loses only IEND's CRC.
        for (size_t length = 0; length < file.size(); ++length) {
            SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(file.size()) + " bytes");
            EXPECT_FALSE(decodePng(file.data(), length).has_value());
        }
    }
}

// The CRC of an ancillary chunk counts as much as that of a critical one.
TEST(PngDecode, AnyChunkWithABadCrcIsRejected)
{
    for (const char* chunk : {"IHDR", "gAMA", "IDAT", "IEND"}) {
        SCOPED_TRACE(chunk);
        Bytes file = suiteFile("g04n2c08.png");
        size_t at = 8;
        while (at + 12 <= file.size() && std::memcmp(&file[at + 4], chunk, 4) != 0)
            at += 12 + readBigEndian32(&file[at]);
        ASSERT_LE(at + 12, file.size());
        // Flips the low bit of the CRC's last byte, which sits right after the body.
        file[at + 8 + readBigEndian32(&file[at]) + 3] ^= 0x01;
        EXPECT_FALSE(decodePng(file.data(), file.size()).has_value());
    }
}

TEST(PngDecode, SizeLimits)
{
    struct Case {
        uint32_t width, height;
        bool decodes;
    };
    const std::vector<Case> cases = {
        {uint32_t(maxPictureSide), 1, true},
        {1, uint32_t(maxPictureSide), true},
        {uint32_t(maxPictureSide) + 1, 1, false},
        {1, uint32_t(maxPictureSide) + 1, false},
        // Over the pixel limit by one row, each side within its own limit.
        {16384, 16385, false},
    };
    // blackPng streams its rows, so even the largest cases cost little to build.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Bytes png = blackPng(c.width, c.height);
        const auto picture = decodePng(png.data(), png.size());
        ASSERT_EQ(picture.has_value(), c.decodes);
        if (picture) {
            EXPECT_EQ(picture->width, int(c.width));
            EXPECT_EQ(picture->height, int(c.height));
            // An opaque black last pixel shows the rows were decoded to the end.
            EXPECT_EQ(picture->argb.back(), 0xFF000000u);
        }
    }
}

TEST(PngDecode, HugeHeaderWithoutDataIsRejected)
{
    // A header claiming a huge picture, first followed by an empty IDAT and then with that IDAT
    // cut off, must fail without any pixel data to back it.
    for (uint32_t side : {100000u, uint32_t(maxPictureSide)}) {
        SCOPED_TRACE(side);
        Bytes png = pngHeader(side, side);
        appendPngChunk(png, "IDAT", {});
        EXPECT_FALSE(decodePng(png.data(), png.size()).has_value());
        EXPECT_FALSE(decodePng(png.data(), png.size() - 12).has_value());
    }
}

// ---- JPEG -----------------------------------------------------------------------------

// 16×16 in four flat 8×8 quadrants, one colour each, from samples of `components` each.
JpegSource quadrantJpeg(const std::vector<std::vector<unsigned char>>& quadrants, int components,
                        J_COLOR_SPACE inputSpace, J_COLOR_SPACE storedSpace)
{
    JpegSource source;
    source.width = 16;
    source.height = 16;
    source.components = components;
    source.inputSpace = inputSpace;
    source.storedSpace = storedSpace;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The quadrant index is (y / 8) × 2 + x / 8: top-left 0, top-right 1, bottom-left 2,
            // bottom-right 3.
            const auto& colour = quadrants[size_t((y / 8) * 2 + x / 8)];
            source.samples.insert(source.samples.end(), colour.begin(), colour.end());
        }
    }
    return source;
}

::testing::AssertionResult closeTo(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        // Alpha, the top byte, must match exactly; each colour byte may be off by the tolerance,
        // as JPEG is lossy.
        if (std::abs(a - e) > (shift == 24 ? 0 : tolerance))
            return ::testing::AssertionFailure()
                << hex(actual) << " is not within " << tolerance << " of " << hex(expected);
    }
    return ::testing::AssertionSuccess();
}

// The four quadrant colours; in hex the first is C8 28 5A, as in the expected values below.
const std::vector<std::vector<unsigned char>> rgbQuadrants
    = {{200, 40, 90}, {10, 220, 130}, {250, 250, 5}, {60, 70, 240}};

Bytes colourJpeg(bool progressive = false)
{
    // RGB samples stored as YCbCr.
    JpegSource source = quadrantJpeg(rgbQuadrants, 3, JCS_RGB, JCS_YCbCr);
    source.progressive = progressive;
    return encodeJpeg(source);
}

TEST(JpegDecode, DecodesToOpaqueRgb)
{
    const std::vector<std::vector<unsigned char>> greys = {{0}, {90}, {170}, {255}};
    // Adobe-style CMYK holds inverted inks: the red channel is C × K / 255 of the stored values.
    const std::vector<std::vector<unsigned char>> inks
        = {{255, 255, 255, 255}, {200, 100, 50, 255}, {255, 128, 0, 200}, {60, 180, 240, 128}};
    struct Case {
        const char* name;
        JpegSource source;
        std::vector<uint32_t> expected;
    };
    // The CMYK and YCCK rows follow the rule above: {60, 180, 240, 128} gives 60 × 128 / 255 ≈ 30
    // = 0x1E, then 90 = 0x5A and 120 = 0x78.
    std::vector<Case> cases = {
        {"YCbCr", quadrantJpeg(rgbQuadrants, 3, JCS_RGB, JCS_YCbCr), {0xFFC8285A, 0xFF0ADC82, 0xFFFAFA05, 0xFF3C46F0}},
        {"stored as RGB",
         quadrantJpeg(rgbQuadrants, 3, JCS_RGB, JCS_RGB),
         {0xFFC8285A, 0xFF0ADC82, 0xFFFAFA05, 0xFF3C46F0}},
        {"greyscale",
         quadrantJpeg(greys, 1, JCS_GRAYSCALE, JCS_GRAYSCALE),
         {0xFF000000, 0xFF5A5A5A, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"CMYK", quadrantJpeg(inks, 4, JCS_CMYK, JCS_CMYK), {0xFFFFFFFF, 0xFFC86432, 0xFFC86400, 0xFF1E5A78}},
        {"YCCK", quadrantJpeg(inks, 4, JCS_CMYK, JCS_YCCK), {0xFFFFFFFF, 0xFFC86432, 0xFFC86400, 0xFF1E5A78}},
    };
    // A progressive copy of the YCbCr case, which must give the same pixels.
    Case progressive = cases[0];
    progressive.name = "progressive";
    progressive.source.progressive = true;
    cases.push_back(progressive);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes jpeg = encodeJpeg(c.source);
        const auto picture = decodeJpeg(jpeg.data(), jpeg.size());
        ASSERT_TRUE(picture.has_value());
        ASSERT_EQ(picture->width, 16);
        ASSERT_EQ(picture->height, 16);
        ASSERT_EQ(picture->argb.size(), 256u);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                SCOPED_TRACE("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")");
                const uint32_t pixel = pixelAt(*picture, x, y);
                EXPECT_TRUE(closeTo(pixel, c.expected[size_t((y / 8) * 2 + x / 8)], 3));
                // Greyscale must come out with equal red, green and blue.
                if (c.source.components == 1) {
                    EXPECT_TRUE((pixel >> 16 & 0xFF) == (pixel & 0xFF) && (pixel >> 8 & 0xFF) == (pixel & 0xFF));
                }
            }
        }
    }
}

TEST(JpegDecode, TruncatedStreamsAreRejected)
{
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const Bytes jpeg = colourJpeg(progressive);
        // The uncut stream must decode, so each failure below comes from the cut.
        ASSERT_TRUE(decodeJpeg(jpeg.data(), jpeg.size()).has_value());
        // Cuts at the start, inside the header, at quarters of the stream, and one or two bytes
        // short of the end, which removes part or all of the closing marker.
        for (size_t length : {size_t(0), size_t(3), size_t(100), jpeg.size() / 4, jpeg.size() / 2, jpeg.size() * 3 / 4,
                              jpeg.size() - 2, jpeg.size() - 1}) {
            SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(jpeg.size()) + " bytes");
            EXPECT_FALSE(decodeJpeg(jpeg.data(), length).has_value());
        }
    }
}

TEST(JpegDecode, CorruptStreamsAreRejected)
{
    const Bytes jpeg = colourJpeg();
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    Bytes extraneous = jpeg;
    // 64 bytes are put just before the closing two-byte end marker.
    extraneous.insert(extraneous.end() - 2, 64, 0x12);
    cases.push_back({"bytes before the end marker", extraneous});
    Bytes restart = jpeg;
    // A restart marker the stream never announced, halfway through the entropy-coded data.
    restart.insert(restart.begin() + long(jpeg.size() / 2), {0xFF, 0xD3});
    cases.push_back({"stray restart marker", restart});
    Bytes noSoi = jpeg;
    // Changing the second byte of the opening marker means the stream no longer starts with FF D8.
    noSoi[1] = 0xD9;
    cases.push_back({"no start marker", noSoi});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decodeJpeg(c.bytes.data(), c.bytes.size()).has_value());
    }
}

TEST(JpegDecode, HeaderOverThePixelLimitIsRejected)
{
    Bytes jpeg = colourJpeg();
    size_t at = 2;
    // Searches for the FF C0 marker of the baseline frame header.
    while (at + 9 < jpeg.size() && !(jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0))
        ++at;
    // Fails the test if the encoder wrote no baseline frame header.
    ASSERT_LT(at + 9, jpeg.size());
    // SOF0: length(2) precision(1) height(2) width(2); 30000 × 30000 lies within what JPEG allows.
    jpeg[at + 5] = jpeg[at + 7] = 30000 >> 8;
    jpeg[at + 6] = jpeg[at + 8] = 30000 & 0xFF;
    EXPECT_FALSE(decodeJpeg(jpeg.data(), jpeg.size()).has_value());
}

// ---- GIF ------------------------------------------------------------------------------

const std::vector<GifColorType> fourColours = {{200, 10, 20}, {30, 160, 40}, {50, 60, 250}, {255, 255, 255}};

uint32_t opaque(const GifColorType& colour)
{
    return 0xFF000000u | uint32_t(colour.Red) << 16 | uint32_t(colour.Green) << 8 | colour.Blue;
}

// indices[y * width + x] = (x + 2y) mod count
Bytes stripes(int width, int height, int count)
{
    Bytes indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back(static_cast<unsigned char>((x + 2 * y) % count));
    return indices;
}

// What the first frame of source looks like painted onto a transparent screen.
Picture expectedCanvas(const GifSource& source)
{
    Picture canvas;
    canvas.width = source.width;
    canvas.height = source.height;
    canvas.argb.assign(size_t(source.width) * size_t(source.height), 0);
    const GifFrame& frame = source.frames.front();
    // Local colours win when the frame has any.
    const auto& colours = frame.localColours.empty() ? source.globalColours : frame.localColours;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const int index = frame.indices[size_t(y * frame.width + x)];
            const int cx = frame.left + x, cy = frame.top + y;
            // Transparent indices leave the canvas clear, and pixels past the screen edge are
            // dropped, so frames reaching outside are clipped.
            if (index != frame.transparentIndex && cx < source.width && cy < source.height)
                canvas.argb[size_t(cy * source.width + cx)] = opaque(colours[size_t(index)]);
        }
    }
    return canvas;
}

GifSource offsetFrameGif()
{
    // A 9 × 7 screen with the four global colours and a 5 × 4 frame at (3, 2), leaving a clear
    // border; index 1 is transparent.
    GifSource source{9, 7, fourColours, {}};
    GifFrame frame;
    frame.left = 3;
    frame.top = 2;
    frame.width = 5;
    frame.height = 4;
    frame.transparentIndex = 1;
    frame.indices = stripes(5, 4, 4);
    source.frames.push_back(frame);
    return source;
}

TEST(GifDecode, FirstFramePaintedOntoTheScreen)
{
    struct Case {
        const char* name;
        GifSource source;
    };
    std::vector<Case> cases;
    cases.push_back({"offset frame with a transparent index", offsetFrameGif()});
    {
        GifSource source = offsetFrameGif();
        source.frames[0].localColours = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
        source.frames[0].transparentIndex = NO_TRANSPARENT_COLOR;
        cases.push_back({"local colours over global ones", source});
    }
    {
        GifSource source{6, 11, fourColours, {}};
        GifFrame frame;
        frame.width = 6;
        frame.height = 11;
        // Eleven rows give each of the four interlace passes at least one row: 0 and 8, then 4,
        // then 2, 6 and 10, then the odd rows.
        frame.interlaced = true;
        frame.indices = stripes(6, 11, 4);
        source.frames.push_back(frame);
        cases.push_back({"interlaced frame", source});
    }
    {
        GifSource source = offsetFrameGif();
        GifFrame second;
        second.width = 9;
        second.height = 7;
        // 9 × 7 = 63 pixels of index 3, which would paint the whole screen white if this frame
        // were drawn.
        second.indices = Bytes(63, 3);
        source.frames.push_back(second);
        cases.push_back({"later frames ignored", source});
    }
    {
        GifSource source = offsetFrameGif();
        // The frame now spans columns 6–10 and rows 5–8 of a 9 × 7 screen.
        source.frames[0].left = 6;
        source.frames[0].top = 5;
        cases.push_back({"frame reaching past the screen is clipped", source});
    }
    {
        GifSource source = offsetFrameGif();
        // Column 20 lies past the 9-column screen, so nothing is painted.
        source.frames[0].left = 20;
        cases.push_back({"frame wholly beside the screen", source});
    }
    {
        GifSource source = offsetFrameGif();
        // A transparent index beyond the colours is still just transparent.
        source.frames[0].localColours = {{1, 2, 3}, {4, 5, 6}};
        source.frames[0].transparentIndex = 3;
        source.frames[0].indices = Bytes(20, 1);
        // Pixel 7 uses the transparent index 3, past the two colours; pixel 8 is index 0, and the
        // rest are index 1.
        source.frames[0].indices[7] = 3;
        source.frames[0].indices[8] = 0;
        cases.push_back({"transparent index outside the colours", source});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes gif = encodeGif(c.source);
        const auto picture = decodeGif(gif.data(), gif.size());
        ASSERT_TRUE(picture.has_value());
        EXPECT_TRUE(samePicture(*picture, expectedCanvas(c.source)));
    }
}

TEST(GifDecode, OffsetFramePixelsByHand)
{
    const Bytes gif = encodeGif(offsetFrameGif());
    const auto picture = decodeGif(gif.data(), gif.size());
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(pixelAt(*picture, 0, 0), 0x00000000u); // outside the frame
    EXPECT_EQ(pixelAt(*picture, 3, 2), 0xFFC80A14u); // frame (0,0): index 0
    EXPECT_EQ(pixelAt(*picture, 4, 2), 0x00000000u); // frame (1,0): index 1, transparent
    EXPECT_EQ(pixelAt(*picture, 5, 2), 0xFF323CFAu); // frame (2,0): index 2
    EXPECT_EQ(pixelAt(*picture, 6, 2), 0xFFFFFFFFu); // frame (3,0): index 3
    EXPECT_EQ(pixelAt(*picture, 3, 3), 0xFF323CFAu); // frame (0,1): index 2
    EXPECT_EQ(pixelAt(*picture, 7, 5), 0xFF323CFAu); // frame (4,3): index 2
    EXPECT_EQ(pixelAt(*picture, 8, 6), 0x00000000u); // outside the frame
}

// Where the first image descriptor (',') starts, past the screen, its colours and extensions.
size_t frameDescriptorAt(const Bytes& gif)
{
    // The header and screen descriptor take 13 bytes. Flag 0x80 in byte 10 announces a global
    // table of 3 × 2^(n+1) bytes, n being the low three bits; four colours give n = 1 and 12
    // bytes.
    size_t at = 13 + ((gif[10] & 0x80) ? size_t(3) << ((gif[10] & 7) + 1) : 0);
    // Skips extensions: the '!' and the label byte, then sub-blocks each led by its length, up to
    // the zero terminator.
    while (at < gif.size() && gif[at] == '!') {
        at += 2;
        while (at < gif.size() && gif[at] != 0)
            at += gif[at] + 1u;
        ++at;
    }
    return at;
}

TEST(GifDecode, DamagedFilesAreRejected)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    {
        GifSource source = offsetFrameGif();
        // Two colours give a 2-bit code size, so indices 2 and 3 can be stored.
        source.frames[0].localColours = {{1, 2, 3}, {4, 5, 6}};
        source.frames[0].transparentIndex = NO_TRANSPARENT_COLOR;
        source.frames[0].indices = Bytes(20, 1);
        // Pixel 13 holds index 2, which the 2-bit codes can store but the two colours do not
        // cover.
        source.frames[0].indices[13] = 2;
        cases.push_back({"colour index beyond the colours", encodeGif(source)});
    }
    {
        GifSource source = offsetFrameGif();
        source.globalColours = {{1, 2, 3}, {4, 5, 6}};
        source.frames[0].indices = Bytes(20, 0);
        Bytes gif = encodeGif(source);
        // Drop the two-entry global table and its flag: no colours anywhere.
        gif[10] &= 0x7F;
        gif.erase(gif.begin() + 13, gif.begin() + 19);
        cases.push_back({"no colour table", gif});
    }
    for (int field : {6, 8}) {
        Bytes gif = encodeGif(offsetFrameGif());
        // Screen-descriptor bytes 6–7 and 8–9 hold the width and height, little-endian.
        gif[size_t(field)] = gif[size_t(field) + 1] = 0;
        cases.push_back({field == 6 ? "zero screen width" : "zero screen height", gif});
    }
    {
        GifSource source = offsetFrameGif();
        // 16385 × 16385 goes over the pixel limit while staying a small file.
        source.width = 16385;
        source.height = 16385;
        cases.push_back({"screen over the pixel limit", encodeGif(source)});
    }
    {
        // A tiny file whose frame claims 65535 × 65535 pixels must not get them allocated.
        Bytes gif = encodeGif(offsetFrameGif());
        const size_t at = frameDescriptorAt(gif);
        EXPECT_EQ(gif.at(at), ',');
        // Descriptor bytes 5–8 are the frame's width and height; setting all four to 0xFF claims
        // 65535 × 65535.
        std::fill(gif.begin() + long(at) + 5, gif.begin() + long(at) + 9, 0xFF);
        cases.push_back({"frame over the pixel limit", gif});
    }
    {
        const Bytes gif = encodeGif(offsetFrameGif());
        // Everything up to the first descriptor, followed by the trailer ';'.
        Bytes noFrame(gif.begin(), gif.begin() + long(frameDescriptorAt(gif)));
        noFrame.push_back(';');
        cases.push_back({"no frame", noFrame});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decodeGif(c.bytes.data(), c.bytes.size()).has_value());
    }
}

TEST(GifDecode, TruncatedFramesAreRejected)
{
    GifSource source = offsetFrameGif();
    source.frames[0].interlaced = true;
    const Bytes gif = encodeGif(source);
    // The whole interlaced file must decode, so each failure below comes from the cut.
    ASSERT_TRUE(decodeGif(gif.data(), gif.size()).has_value());
    // Everything up to the end of the frame's data is needed; only the trailer may be missing.
    for (size_t length = 0; length + 1 < gif.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(gif.size()) + " bytes");
        EXPECT_FALSE(decodeGif(gif.data(), length).has_value());
    }
}

// ---- Recognising the format -----------------------------------------------------------

TEST(PictureDecode, RecognisesEachFormatBySignature)
{
    const Bytes png = suiteFile("basn6a08.png");
    const Bytes jpeg = colourJpeg();
    const Bytes gif = encodeGif(offsetFrameGif());
    struct Case {
        const char* name;
        const Bytes& bytes;
        std::optional<Picture> (*decoder)(const unsigned char*, size_t);
    };
    // Each case pairs a file with the decoder for its format.
    const std::vector<Case> cases = {{"PNG", png, decodePng}, {"JPEG", jpeg, decodeJpeg}, {"GIF", gif, decodeGif}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto viaSignature = decodePicture(c.bytes);
        const auto direct = c.decoder(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(viaSignature && direct);
        EXPECT_TRUE(samePicture(*viaSignature, *direct));
        // Each decoder must also refuse the other two formats' files, so only the one chosen by
        // signature can read them.
        for (const Case& other : cases) {
            if (&other != &c) {
                EXPECT_FALSE(other.decoder(c.bytes.data(), c.bytes.size()).has_value())
                    << "read by the " << other.name << " decoder";
            }
        }
    }
    Bytes gif87 = gif;
    // Setting byte 4 to '7' gives a GIF87a header, which must still be accepted.
    gif87[4] = '7';
    EXPECT_TRUE(decodePicture(gif87).has_value());
}

TEST(PictureDecode, UnknownOrNearMissSignaturesAreRejected)
{
    const Bytes png = suiteFile("basn6a08.png");
    const Bytes gif = encodeGif(offsetFrameGif());
    std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"bitmap", {'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}},
        {"JPEG without a third marker byte", {0xFF, 0xD8, 0x00, 0xE0}},
        {"just a PNG signature", Bytes(png.begin(), png.begin() + 8)},
    };
    Bytes pngOneOff = png;
    // Only the last byte of the PNG signature differs.
    pngOneOff[7] = 0;
    cases.push_back({"PNG signature one byte off", pngOneOff});
    Bytes gif88 = gif;
    // Setting byte 4 to '8' makes "GIF88a", which must not be accepted.
    gif88[4] = '8';
    cases.push_back({"GIF88a", gif88});
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(decodePicture(bytes).has_value());
    }
}

TEST(PictureDecode, RandomBytesAreRejected)
{
    // A fixed seed makes the random bytes the same on every run.
    std::mt19937 random(20240611);
    // Each known signature, and no signature at all, is followed by noise, so the noise reaches
    // the matching decoder instead of stopping at format detection.
    const std::vector<Bytes> prefixes
        = {{}, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, {0xFF, 0xD8, 0xFF}, {'G', 'I', 'F', '8', '9', 'a'}};
    for (const Bytes& prefix : prefixes) {
        for (size_t length : {1, 7, 64, 1000, 20000}) {
            SCOPED_TRACE("prefix of " + std::to_string(prefix.size()) + " bytes, " + std::to_string(length)
                         + " random");
            Bytes bytes = prefix;
            for (size_t i = 0; i < length; ++i)
                bytes.push_back(static_cast<unsigned char>(random()));
            EXPECT_FALSE(decodePicture(bytes).has_value());
        }
    }
}

// Damaged copies of valid files must never crash (the sanitizer builds watch this) and a
// picture given back must be whole.
TEST(PictureDecode, MutatedFilesDecodeWholeOrNotAtAll)
{
    GifSource interlaced = offsetFrameGif();
    interlaced.frames[0].interlaced = true;
    const std::vector<Bytes> originals
        = {suiteFile("basi6a16.png"), suiteFile("tbbn3p08.png"),   colourJpeg(),
           colourJpeg(true),          encodeGif(offsetFrameGif()), encodeGif(interlaced)};
    std::mt19937 random(7);
    for (size_t file = 0; file < originals.size(); ++file) {
        for (int round = 0; round < 300; ++round) {
            Bytes bytes = originals[file];
            // One to four random positions get random values.
            const int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i)
                bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
            // Keep the signature, so the mutation reaches the decoder.
            std::copy(originals[file].begin(), originals[file].begin() + 6, bytes.begin());
            // Bytes 6 and 7 of a PNG signature are not restored, so some copies are refused at the
            // signature. Either way, only a missing picture or a whole one is allowed.
            const auto picture = decodePicture(bytes);
            if (picture) {
                SCOPED_TRACE("file " + std::to_string(file) + ", round " + std::to_string(round));
                EXPECT_GT(picture->width, 0);
                EXPECT_GT(picture->height, 0);
                // A returned picture must hold exactly width × height pixels.
                EXPECT_EQ(picture->argb.size(), size_t(picture->width) * size_t(picture->height));
            }
        }
    }
}

} // namespace
} // namespace pav::image
