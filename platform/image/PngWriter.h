#pragma once

#include "platform/core/ByteArray.h"
#include "platform/display/BitmapData.h"
#include "platform/image/Picture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pav::image {

// The CRC-32 table of PNG chunks (reflected polynomial 0xEDB88320), 256 entries, built on its
// first use and kept for the life of the process.
std::shared_ptr<const std::vector<uint32_t>> pngCrcTable();

// Writes PNG into a byte array, each piece at its position: 8-bit RGBA without interlace,
// filter type 0 on every row, all image data in one IDAT chunk holding one zlib stream
// compressed at level 8. A write past ByteArray's limit raises its Error.
class PngWriter {
public:
    static constexpr uint32_t IHDR = 0x49484452;
    static constexpr uint32_t IDAT = 0x49444154;
    static constexpr uint32_t IEND = 0x49454E44;
    static constexpr uint32_t tEXt = 0x74455874;

    explicit PngWriter(ByteArray& png) : m_png(png) { }

    // The whole file: signature, IHDR, one tEXt chunk for each text, IDAT and IEND.
    void writeImage(const BitmapData& bitmap, const std::vector<PictureText>& texts = {});

    void writeSignature();
    void writeIHDR(int width, int height);
    // The rows are compressed one by one straight into the chunk, so the file is never held
    // uncompressed. Raises Error "Compression failed" when zlib fails.
    void writeIDAT(const BitmapData& bitmap);
    void writeIEND();
    // A tEXt chunk: the keyword (1 to 79 Latin-1 characters), a zero byte and the text.
    void writeText(const PictureText& text);
    // One chunk: the data's length, the type's four letters as one big-endian value, the
    // data (none when null), and the CRC-32 of type and data.
    void writeChunk(uint32_t type, const ByteArray* data);

private:
    ByteArray& m_png;
};

// The PNG file of a bitmap with the given texts, position at its end.
std::shared_ptr<ByteArray> encodePng(const BitmapData& bitmap, const std::vector<PictureText>& texts = {});

} // namespace pav::image
