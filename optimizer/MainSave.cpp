#include "optimizer/Main.h"

#include "platform/core/DeflateStream.h"
#include "platform/core/Error.h"
#include "platform/sys/FileSystem.h"

using namespace pav;

void Main::OnSaveTilesClick(Event*)
{
    // Saving must never cost the tileset already on disk: nothing is written unless there is
    // a bitmap, and the file is replaced whole only once the new one is complete.
    if (!m_uniqueTilesBmp || !m_uniqueTilesBmp->bitmapData()) {
        m_progressLabel->setText("Error: No tileset to save");
        return;
    }
    // Nor is a file replaced that the program did not read or write as it is now.
    if (const auto refusal = TilesetFileRefusal()) {
        m_progressLabel->setText("Error: " + *refusal);
        return;
    }
    try {
        auto bytes = PNGencode(*m_uniqueTilesBmp->bitmapData());
        sys::replaceFile(m_tileSetFileName, bytes->bytes().data(), bytes->length());
        RememberTilesetFile(true);
    } catch (...) {
        m_progressLabel->setText("Error: " + thrownToText(std::current_exception()));
        return;
    }
    m_progressLabel->setText("Saved optimized tiles");
}

namespace {

uint32_t crcUpdate(uint32_t c, const uint8_t* data, size_t size)
{
    const auto& table = *Main::crcTable;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c;
}

// The raw rows: filter type 0, then each pixel as R, G, B, A.
void writeRow(const BitmapData& bitmap, int y, std::vector<uint8_t>& row)
{
    const int width = bitmap.width();
    const uint32_t* pixels = bitmap.pixels() + size_t(y) * size_t(width);
    row[0] = 0;
    uint8_t* out = row.data() + 1;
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

std::shared_ptr<ByteArray> Main::PNGencode(const BitmapData& bitmap)
{
    auto png = std::make_shared<ByteArray>();
    png->writeUnsignedInt(0x89504E47);
    png->writeUnsignedInt(0x0D0A1A0A);

    ByteArray ihdr;
    ihdr.writeInt(bitmap.width());
    ihdr.writeInt(bitmap.height());
    ihdr.writeUnsignedInt(0x08060000);
    ihdr.writeByte(0);
    writeChunk(*png, 0x49484452, &ihdr);

    // The image data is compressed row by row straight into its chunk: the file is the same
    // as with a whole uncompressed copy of the rows, at a fraction of the memory and time.
    const uint32_t lengthAt = png->position;
    png->writeUnsignedInt(0);
    png->writeUnsignedInt(0x49444154);
    const size_t rawSize = size_t(bitmap.height()) * (1 + 4 * size_t(bitmap.width()));
    png->bytes().reserve(png->length() + rawSize + rawSize / 1000 + 1024);
    uint32_t crc = crcUpdate(0xFFFFFFFF, png->bytes().data() + lengthAt + 4, 4);
    DeflateStream deflater(8, [&](const uint8_t* data, size_t size) {
        png->writeBytes(data, size);
        crc = crcUpdate(crc, data, size);
    });
    std::vector<uint8_t> row(1 + 4 * size_t(bitmap.width()));
    for (int y = 0; y < bitmap.height(); ++y) {
        writeRow(bitmap, y, row);
        deflater.write(row.data(), row.size());
    }
    deflater.finish();
    const uint32_t end = png->position;
    png->position = lengthAt;
    png->writeUnsignedInt(end - lengthAt - 8);
    png->position = end;
    png->writeUnsignedInt(crc ^ 0xFFFFFFFF);

    writeChunk(*png, 0x49454E44, nullptr);
    return png;
}

void Main::writeChunk(ByteArray& png, uint32_t type, const ByteArray* data)
{
    if (!crcTableComputed) {
        crcTableComputed = true;
        crcTable = std::make_shared<std::vector<uint32_t>>(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            (*crcTable)[n] = c;
        }
    }
    png.writeUnsignedInt(data ? data->length() : 0);
    const uint32_t start = png.position;
    png.writeUnsignedInt(type);
    if (data)
        png.writeBytes(*data);
    const uint32_t end = png.position;
    const uint32_t c = crcUpdate(0xFFFFFFFF, png.bytes().data() + start, end - start);
    png.writeUnsignedInt(c ^ 0xFFFFFFFF);
}
