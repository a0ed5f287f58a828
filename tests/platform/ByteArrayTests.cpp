/*
 * Tests pav::ByteArray, a growable byte buffer with a public read/write position. The tests cover
 * big-endian integer writes, overwriting and zero-filled growth past the end, copying from other
 * arrays, reads past the end, resizing and growth cost. Compression output is compared byte for
 * byte with zlib's own compress2 and checked with zlib's uncompress. Damaged streams must raise
 * "Decompression failed". Errors are checked by comparing the result of errorOf with the expected
 * message text.
 */
#include "fixtures/TestSupport.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>

#include <random>
#include <zlib.h>

namespace {

using pav::test::errorOf;

using Bytes = std::vector<uint8_t>;

TEST(ByteArray, WritesBigEndianAndAdvances)
{
    pav::ByteArray bytes;
    bytes.writeUnsignedInt(0x01020304);
    bytes.writeInt(-2);
    // writeByte keeps only the low eight bits: 0x1AB writes 0xAB and -1 writes 0xFF.
    bytes.writeByte(0x1AB);
    bytes.writeByte(-1);
    // -2 is written as its two's-complement bytes FF FF FF FE.
    EXPECT_EQ(bytes.bytes(), (Bytes{1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE, 0xAB, 0xFF}));
    EXPECT_EQ(bytes.length(), 10u);
    EXPECT_EQ(bytes.position, 10u);
}

TEST(ByteArray, SignedAndUnsignedWritesAgree)
{
    for (uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(value);
        pav::ByteArray a, b;
        a.writeUnsignedInt(value);
        // The cast gives the two's-complement value; for example, 0xDEADBEEF becomes a negative
        // int, whose four bytes must match the unsigned write.
        b.writeInt(static_cast<int32_t>(value));
        EXPECT_EQ(a.bytes(), b.bytes());
    }
}

TEST(ByteArray, WritesAtPositionOverwriteAndExtendOnlyPastTheEnd)
{
    pav::ByteArray bytes;
    bytes.writeUnsignedInt(0x11223344);
    bytes.writeUnsignedInt(0x55667788);
    // At position 2 of an 8-byte array, the four-byte write replaces bytes 2 to 5 and the length
    // stays 8.
    bytes.position = 2;
    bytes.writeUnsignedInt(0xAABBCCDD);
    EXPECT_EQ(bytes.length(), 8u);
    EXPECT_EQ(bytes.position, 6u);
    EXPECT_EQ(bytes.bytes(), (Bytes{0x11, 0x22, 0xAA, 0xBB, 0xCC, 0xDD, 0x77, 0x88}));

    // From position 6 only two of the four bytes fit, so the array grows by two to 10 bytes.
    bytes.position = 6;
    bytes.writeUnsignedInt(0x01020304);
    EXPECT_EQ(bytes.length(), 10u);
    EXPECT_EQ(bytes.bytes(), (Bytes{0x11, 0x22, 0xAA, 0xBB, 0xCC, 0xDD, 1, 2, 3, 4}));
}

TEST(ByteArray, WriteBeyondTheEndFillsTheGapWithZeros)
{
    pav::ByteArray bytes;
    bytes.writeByte(9);
    // At position 4 of a one-byte array, bytes 1 to 3 become zero before 7 lands at index 4.
    bytes.position = 4;
    bytes.writeByte(7);
    EXPECT_EQ(bytes.bytes(), (Bytes{9, 0, 0, 0, 7}));
}

TEST(ByteArray, WriteBytesCopiesAllOfTheOtherAtPosition)
{
    pav::ByteArray source;
    source.writeUnsignedInt(0x01020304);
    source.position = 3; // the source's position does not limit what is copied

    pav::ByteArray target;
    target.writeUnsignedInt(0xAAAAAAAA);
    target.position = 1;
    // writeBytes copies from the start of the other array, regardless of that array's position.
    // From position 1 it overwrites three bytes, appends one, and advances only the target's
    // position.
    target.writeBytes(source);
    EXPECT_EQ(target.bytes(), (Bytes{0xAA, 1, 2, 3, 4}));
    EXPECT_EQ(target.position, 5u);
    EXPECT_EQ(source.position, 3u);

    // Writing an array into itself at position 5 appends a copy of its five bytes as they were
    // before the write.
    target.writeBytes(target);
    EXPECT_EQ(target.bytes(), (Bytes{0xAA, 1, 2, 3, 4, 0xAA, 1, 2, 3, 4}));

    const uint8_t raw[] = {7, 8};
    target.position = 0;
    target.writeBytes(raw, 2);
    // A null pointer with zero length writes nothing and leaves the position at 2.
    target.writeBytes(nullptr, 0);
    EXPECT_EQ(target.bytes(), (Bytes{7, 8, 2, 3, 4, 0xAA, 1, 2, 3, 4}));
    EXPECT_EQ(target.position, 2u);
}

TEST(ByteArray, ReadUnsignedByteAdvancesAndStopsAtTheEnd)
{
    pav::ByteArray bytes;
    bytes.writeByte(0xFE);
    bytes.writeByte(3);
    bytes.position = 0;
    EXPECT_EQ(bytes.readUnsignedByte(), 0xFE);
    EXPECT_EQ(bytes.readUnsignedByte(), 3);
    // A failed read leaves the position at 2. Reading from a position far past the end, or from an
    // empty array, gives the same error.
    EXPECT_EQ(errorOf([&] { bytes.readUnsignedByte(); }), "End of file was encountered");
    EXPECT_EQ(bytes.position, 2u);
    bytes.position = 100;
    EXPECT_EQ(errorOf([&] { bytes.readUnsignedByte(); }), "End of file was encountered");
    pav::ByteArray empty;
    EXPECT_EQ(errorOf([&] { empty.readUnsignedByte(); }), "End of file was encountered");
}

TEST(ByteArray, SetLengthTruncatesExtendsAndClampsPosition)
{
    pav::ByteArray bytes;
    bytes.writeUnsignedInt(0x01020304);
    // Truncating pulls the position back to the new end. Growing fills with zeros and leaves the
    // position where it was.
    bytes.setLength(2);
    EXPECT_EQ(bytes.bytes(), (Bytes{1, 2}));
    EXPECT_EQ(bytes.position, 2u);
    bytes.setLength(5);
    EXPECT_EQ(bytes.bytes(), (Bytes{1, 2, 0, 0, 0}));
    EXPECT_EQ(bytes.position, 2u);
    bytes.position = 1;
    bytes.setLength(0);
    EXPECT_EQ(bytes.position, 0u);
    EXPECT_EQ(bytes.length(), 0u);
}

TEST(ByteArray, SmallWritesGrowStorageGeometrically)
{
    // Per-write reallocation would change the capacity on every write.
    pav::ByteArray bytes;
    // 2^20 writes of four bytes reach 4 MiB. Doubling needs about 22 capacity changes and a factor
    // of 1.5 about 38, so the limit of 40 allows either but not one reallocation per write.
    int capacityChanges = 0;
    size_t capacity = bytes.bytes().capacity();
    for (uint32_t i = 0; i < (1u << 20); ++i) {
        bytes.writeUnsignedInt(i);
        if (bytes.bytes().capacity() != capacity) {
            capacity = bytes.bytes().capacity();
            ++capacityChanges;
        }
    }
    EXPECT_EQ(bytes.length(), 4u << 20);
    EXPECT_LE(capacityChanges, 40);
    // Write number 12345 started at byte 4 * 12345, and its big-endian bytes are 0, 0, 0x30 and
    // 0x39.
    bytes.position = 4 * 12345;
    EXPECT_EQ(bytes.readUnsignedByte(), 0);
    EXPECT_EQ(bytes.readUnsignedByte(), 0);
    EXPECT_EQ(bytes.readUnsignedByte(), 12345 >> 8);
    EXPECT_EQ(bytes.readUnsignedByte(), 12345 & 0xFF);
}

// Part noise, part repetition, so that deflate has real work.
Bytes sampleData(size_t size)
{
    // A fixed seed makes every run produce the same bytes.
    std::mt19937 random(7);
    Bytes data(size);
    // The data alternates in blocks of 1000 bytes: even blocks repeat 0 to 6, and odd blocks are
    // random.
    for (size_t i = 0; i < size; ++i)
        data[i] = (i / 1000) % 2 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(i % 7);
    return data;
}

pav::ByteArray arrayOf(const Bytes& data)
{
    pav::ByteArray bytes;
    // This leaves the position at data.size().
    bytes.writeBytes(data.data(), data.size());
    return bytes;
}

TEST(ByteArrayCompression, MatchesOneLevelEightZlibStream)
{
    // The sizes include an empty input, which must still yield a complete zlib stream.
    for (size_t size : {size_t(0), size_t(1), size_t(5000), size_t(300000)}) {
        SCOPED_TRACE(size);
        Bytes data = sampleData(size);
        pav::ByteArray bytes = arrayOf(data);
        bytes.position = 0;
        bytes.compress();

        ASSERT_GE(bytes.length(), 2u);
        // The first two bytes are the zlib stream header. The whole stream must equal compress2 at
        // level 8, and the position must be left at the end.
        EXPECT_EQ(bytes.bytes()[0], 0x78);
        EXPECT_EQ(bytes.bytes()[1], 0xDA);
        EXPECT_EQ(bytes.position, bytes.length());

        uLongf expectedSize = compressBound(static_cast<uLong>(size));
        Bytes expected(expectedSize);
        ASSERT_EQ(compress2(expected.data(), &expectedSize, data.data(), static_cast<uLong>(size), 8), Z_OK);
        expected.resize(expectedSize);
        EXPECT_EQ(bytes.bytes(), expected);

        // The extra byte keeps the buffer non-empty when size is 0, so data() points at real
        // memory.
        uLongf restoredSize = static_cast<uLongf>(size);
        Bytes restored(size + 1);
        ASSERT_EQ(::uncompress(restored.data(), &restoredSize, bytes.bytes().data(), bytes.length()), Z_OK);
        restored.resize(restoredSize);
        EXPECT_EQ(restored, data);
    }
}

TEST(ByteArrayCompression, RoundTripsThroughUncompress)
{
    for (size_t size : {size_t(0), size_t(17), size_t(1) << 20}) {
        SCOPED_TRACE(size);
        Bytes data = sampleData(size);
        pav::ByteArray bytes = arrayOf(data);
        // uncompress replaces the contents with the original bytes and sets the position to 0.
        bytes.compress();
        bytes.uncompress();
        EXPECT_EQ(bytes.bytes(), data);
        EXPECT_EQ(bytes.position, 0u);
    }
}

TEST(ByteArrayCompression, UncompressGrowsFarBeyondTheInputSize)
{
    // 8 MiB of zeros compresses to under 64 KiB, so uncompress must grow its output to more than
    // 128 times its input.
    Bytes zeros(8 << 20, 0);
    pav::ByteArray bytes = arrayOf(zeros);
    bytes.compress();
    ASSERT_LT(bytes.length(), 64u * 1024);
    bytes.uncompress();
    EXPECT_EQ(bytes.bytes(), zeros);
}

TEST(ByteArrayCompression, DamagedStreamsRaiseError)
{
    pav::ByteArray good = arrayOf(sampleData(20000));
    good.compress();
    const Bytes stream = good.bytes();
    ASSERT_GT(stream.size(), 10u);

    struct Case {
        std::string name;
        Bytes input;
    };
    // Flipping the lowest bit of the last byte breaks the trailing Adler-32 checksum, and zeroing
    // the first byte breaks the header.
    Bytes badChecksum = stream;
    badChecksum[stream.size() - 1] ^= 0x01;
    Bytes badHeader = stream;
    badHeader[0] = 0x00;
    std::vector<Case> cases = {
        {"empty", {}},
        {"not zlib", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"header only", {stream[0], stream[1]}},
        {"truncated", Bytes(stream.begin(), stream.begin() + stream.size() / 2)},
        {"checksum missing", Bytes(stream.begin(), stream.end() - 4)},
        {"checksum wrong", badChecksum},
        {"header wrong", badHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pav::ByteArray bytes = arrayOf(c.input);
        EXPECT_EQ(errorOf([&] { bytes.uncompress(); }), "Decompression failed");
    }
}

} // namespace
