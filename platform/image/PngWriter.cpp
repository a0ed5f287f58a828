/*
 * Builds a PNG in a ByteArray: the signature, IHDR, one tEXt chunk per text entry, one IDAT
 * streamed through deflate, and IEND. Every chunk's CRC is computed with one shared table that is
 * built on first use.
 */
#include "platform/image/PngWriter.h"

#include "platform/core/DeflateStream.h"

namespace pav::image {

namespace {

// Each entry is the CRC of one byte after eight shift-and-xor steps, so crcUpdate needs only one
// lookup per byte.
std::vector<uint32_t> buildCrcTable()
{
    std::vector<uint32_t> table(256);
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Callers start the register at 0xFFFFFFFF and xor the result with 0xFFFFFFFF, as PNG's CRC
// requires. Calls chained over consecutive ranges give the same result as one call over them all.
uint32_t crcUpdate(uint32_t c, const uint8_t* data, size_t size)
{
    static const auto table = pngCrcTable();
    for (size_t i = 0; i < size; ++i)
        c = (*table)[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c;
}

// One raw row: filter type 0, then each pixel as R, G, B, A.
void writeRow(const BitmapData& bitmap, int y, std::vector<uint8_t>& row)
{
    const int width = bitmap.width();
    const uint32_t* pixels = bitmap.pixels() + size_t(y) * size_t(width);
    row[0] = 0;
    uint8_t* out = row.data() + 1;
    // An opaque bitmap's stored alpha is overridden, so 0x00123456 is written as R 0x12, G 0x34, B
    // 0x56, A 0xFF. A transparent bitmap keeps its alpha.
    const uint32_t opaque = bitmap.transparent() ? 0 : 0xFF000000;
    for (int x = 0; x < width; ++x, out += 4) {
        const uint32_t argb = pixels[x] | opaque;
        out[0] = uint8_t(argb >> 16);
        out[1] = uint8_t(argb >> 8);
        out[2] = uint8_t(argb);
        out[3] = uint8_t(argb >> 24);
    }
}

} // namespace

std::shared_ptr<const std::vector<uint32_t>> pngCrcTable()
{
    static const auto table = std::make_shared<const std::vector<uint32_t>>(buildCrcTable());
    return table;
}

// IHDR must come first and IEND last; here the text chunks go before the image data.
void PngWriter::writeImage(const BitmapData& bitmap, const std::vector<PictureText>& texts)
{
    writeSignature();
    writeIHDR(bitmap.width(), bitmap.height());
    for (const auto& text : texts)
        writeText(text);
    writeIDAT(bitmap);
    writeIEND();
}

void PngWriter::writeSignature()
{
    m_png.writeUnsignedInt(0x89504E47);
    m_png.writeUnsignedInt(0x0D0A1A0A);
}

void PngWriter::writeIHDR(int width, int height)
{
    ByteArray ihdr;
    ihdr.writeInt(width);
    ihdr.writeInt(height);
    // Bit depth 8, colour type 6 (RGBA), compression 0, filter 0, no interlace.
    ihdr.writeUnsignedInt(0x08060000);
    // The interlace byte, which brings the IHDR data to 13 bytes.
    ihdr.writeByte(0);
    writeChunk(IHDR, &ihdr);
}

void PngWriter::writeIDAT(const BitmapData& bitmap)
{
    // The length is unknown until deflate finishes, so a zero placeholder is written here and
    // patched later.
    const uint32_t lengthAt = m_png.position;
    m_png.writeUnsignedInt(0);
    m_png.writeUnsignedInt(IDAT);
    // For example, a 100×10 bitmap gives 10 × 401 = 4010 raw bytes. The reserve lets the
    // compressed output append without regrowing.
    const size_t rawSize = size_t(bitmap.height()) * (1 + 4 * size_t(bitmap.width()));
    m_png.bytes().reserve(m_png.length() + rawSize + rawSize / 1000 + 1024);
    // The CRC covers the chunk type and data but not the length, so it starts at the four type
    // bytes.
    uint32_t crc = crcUpdate(0xFFFFFFFF, m_png.bytes().data() + lengthAt + 4, 4);
    DeflateStream deflater(8, [&](const uint8_t* data, size_t size) {
        m_png.writeBytes(data, size);
        crc = crcUpdate(crc, data, size);
    });
    std::vector<uint8_t> row(1 + 4 * size_t(bitmap.width()));
    for (int y = 0; y < bitmap.height(); ++y) {
        writeRow(bitmap, y, row);
        deflater.write(row.data(), row.size());
    }
    deflater.finish();
    const uint32_t end = m_png.position;
    m_png.position = lengthAt;
    // The length excludes the length field and the type field, four bytes each.
    m_png.writeUnsignedInt(end - lengthAt - 8);
    m_png.position = end;
    m_png.writeUnsignedInt(crc ^ 0xFFFFFFFF);
}

void PngWriter::writeIEND()
{
    writeChunk(IEND, nullptr);
}

void PngWriter::writeText(const PictureText& text)
{
    ByteArray data;
    data.writeBytes(reinterpret_cast<const uint8_t*>(text.keyword.data()), text.keyword.size());
    data.writeByte(0);
    data.writeBytes(reinterpret_cast<const uint8_t*>(text.text.data()), text.text.size());
    writeChunk(tEXt, &data);
}

void PngWriter::writeChunk(uint32_t type, const ByteArray* data)
{
    m_png.writeUnsignedInt(data ? data->length() : 0);
    const uint32_t start = m_png.position;
    m_png.writeUnsignedInt(type);
    if (data)
        m_png.writeBytes(*data);
    const uint32_t end = m_png.position;
    // Covers the type and data written since start, but not the length field before it.
    const uint32_t c = crcUpdate(0xFFFFFFFF, m_png.bytes().data() + start, end - start);
    m_png.writeUnsignedInt(c ^ 0xFFFFFFFF);
}

std::shared_ptr<ByteArray> encodePng(const BitmapData& bitmap, const std::vector<PictureText>& texts)
{
    auto png = std::make_shared<ByteArray>();
    PngWriter(*png).writeImage(bitmap, texts);
    return png;
}

} // namespace pav::image
