#pragma once

#include "platform/core/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pav {

// A growable byte buffer with a read/write position; multi-byte values are big-endian.
// Every write stores at position, advances it and extends the length as needed (a position
// past the end fills the gap with zeros); a write that would pass 2^32 - 1 bytes raises Error.
class ByteArray : public Object {
public:
    uint32_t position = 0;

    uint32_t length() const { return static_cast<uint32_t>(m_bytes.size()); }
    void setLength(uint32_t length);

    void writeUnsignedInt(uint32_t value);
    void writeInt(int32_t value);
    void writeByte(int32_t value);
    // Appends all bytes of other at position (no offset, no length given).
    void writeBytes(const ByteArray& other);
    void writeBytes(const uint8_t* data, size_t size);
    // Reads the byte at position and advances; raises Error "End of file was encountered" past the end.
    uint8_t readUnsignedByte();

    // Replaces the contents by one zlib stream (header, deflate data, Adler-32) of all bytes,
    // compressed at level 8; position and length become the compressed length. Raises Error
    // "Compression failed" when zlib fails or the result would not fit a 32-bit length; the
    // contents are then unchanged.
    void compress();
    // Replaces a zlib stream by its decompressed bytes, position 0 so they can be read at once;
    // raises Error "Decompression failed" on a damaged or truncated stream. Bytes after the
    // end of the stream are ignored.
    void uncompress();

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    std::vector<uint8_t>& bytes() { return m_bytes; }

private:
    void reserveFor(size_t count);
    std::vector<uint8_t> m_bytes;
};

using ByteArrayPtr = std::shared_ptr<ByteArray>;

} // namespace pav
