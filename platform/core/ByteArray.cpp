/*
 * Implements a growable big-endian byte buffer. Writes extend the bytes from position and reads
 * advance it; compress and uncompress replace the whole contents with zlib output. The length
 * stays within 32 bits. Growing past that, reading past the end, or a failed zlib run raises
 * Error.
 */
#include "platform/core/ByteArray.h"

#include "platform/core/DeflateStream.h"
#include "platform/core/Error.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <zlib.h>

namespace pav {

// avail_in is set from the whole buffer in a single call, so uInt must be able to hold any 32-bit
// length.
static_assert(sizeof(uInt) >= sizeof(uint32_t), "a whole byte array must fit one zlib call");

namespace {

constexpr size_t maxLength = UINT32_MAX;

} // namespace

void ByteArray::setLength(uint32_t length)
{
    m_bytes.resize(length);
    // Shortening pulls position back to the new end; growing fills with zero bytes.
    position = std::min(position, length);
}

// Makes room for count bytes at position; capacity grows geometrically so that writing an
// image a few bytes at a time stays linear.
void ByteArray::reserveFor(size_t count)
{
    size_t end = size_t(position) + count;
    if (end > maxLength)
        throw Error("Byte array too large");
    if (end <= m_bytes.size())
        return;
    if (end > m_bytes.capacity())
        m_bytes.reserve(std::min(maxLength, std::max(end, m_bytes.capacity() * 2)));
    // Writing past the end extends the bytes; writing inside them overwrites.
    m_bytes.resize(end);
}

void ByteArray::writeUnsignedInt(uint32_t value)
{
    reserveFor(4);
    uint8_t* out = m_bytes.data() + position;
    // The most significant byte comes first: 0x01020304 is written as 01 02 03 04.
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
    position += 4;
}

void ByteArray::writeInt(int32_t value)
{
    // The conversion keeps the two's-complement bits: -1 writes FF FF FF FF.
    writeUnsignedInt(static_cast<uint32_t>(value));
}

void ByteArray::writeByte(int32_t value)
{
    reserveFor(1);
    // Only the low 8 bits are kept: 0x1FF writes FF.
    m_bytes[position] = static_cast<uint8_t>(value);
    position += 1;
}

void ByteArray::writeBytes(const ByteArray& other)
{
    if (&other == this) {
        // Growing would move the bytes being copied.
        std::vector<uint8_t> copy = m_bytes;
        writeBytes(copy.data(), copy.size());
        return;
    }
    writeBytes(other.m_bytes.data(), other.m_bytes.size());
}

void ByteArray::writeBytes(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    if (size > maxLength)
        throw Error("Byte array too large");
    reserveFor(size);
    std::memmove(m_bytes.data() + position, data, size);
    position += static_cast<uint32_t>(size);
}

uint8_t ByteArray::readUnsignedByte()
{
    // Reading at or past the end raises Error and leaves position where it was.
    if (position >= m_bytes.size())
        throw Error("End of file was encountered");
    return m_bytes[position++];
}

void ByteArray::compress()
{
    std::vector<uint8_t> output;
    try {
        // The sink appends each compressed chunk and raises Error once the output would pass the
        // length limit.
        DeflateStream deflater(8, [&output](const uint8_t* data, size_t size) {
            if (size > maxLength - output.size())
                throw Error("Compression failed");
            output.insert(output.end(), data, data + size);
        });
        deflater.write(m_bytes.data(), m_bytes.size());
        deflater.finish();
    } catch (const std::bad_alloc&) {
        throw Error("Compression failed");
    }
    m_bytes = std::move(output);
    // position ends after the compressed data, as it would after a write.
    position = length();
}

void ByteArray::uncompress()
{
    // The stream is zero-initialised so that zlib uses its default allocator.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw Error("Decompression failed");
    std::vector<uint8_t> output;
    stream.next_in = m_bytes.data();
    stream.avail_in = static_cast<uInt>(m_bytes.size());
    int result = Z_OK;
    try {
        // Output starts at four times the input size, at least 1024 bytes, and doubles when full,
        // up to the limit. Example: 300 input bytes start with 1200.
        output.resize(std::min(maxLength, std::max<size_t>(1024, m_bytes.size() * 4)));
        while (true) {
            if (stream.total_out == output.size()) {
                // At the limit with no room left, decoding stops, and it fails below because the
                // stream did not end.
                if (output.size() == maxLength)
                    break;
                output.resize(std::min(maxLength, output.size() * 2));
            }
            // Each pass resumes at total_out, because a resize may have moved the buffer.
            stream.next_out = output.data() + stream.total_out;
            stream.avail_out = static_cast<uInt>(output.size() - stream.total_out);
            result = inflate(&stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END)
                break;
            // Z_BUF_ERROR with output room left means the input ended early.
            if (result != Z_OK || (stream.avail_in == 0 && stream.avail_out != 0))
                break;
        }
    } catch (const std::bad_alloc&) {
        inflateEnd(&stream);
        throw Error("Decompression failed");
    }
    size_t produced = stream.total_out;
    inflateEnd(&stream);
    // A corrupt or truncated stream leaves both the bytes and position as they were.
    if (result != Z_STREAM_END)
        throw Error("Decompression failed");
    output.resize(produced);
    m_bytes = std::move(output);
    // Unlike compress, position goes back to the start, so the result can be read at once.
    position = 0;
}

} // namespace pav
