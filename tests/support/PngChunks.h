#pragma once

#include <cstdint>
#include <vector>
#include <zlib.h>

namespace pav::test {

// Building blocks for hand-made PNG files: big-endian numbers and chunks with their CRC.
inline void appendBigEndian32(std::vector<unsigned char>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

inline void appendPngChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& body)
{
    appendBigEndian32(out, uint32_t(body.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    appendBigEndian32(out, uint32_t(crc32(0, &out[typeAt], uInt(out.size() - typeAt))));
}

} // namespace pav::test
