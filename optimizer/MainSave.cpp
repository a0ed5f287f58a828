#include "optimizer/Main.h"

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
    try {
        auto bytes = PNGencode(*m_uniqueTilesBmp->bitmapData());
        sys::replaceFile(m_tileSetFileName, bytes->bytes().data(), bytes->length());
    } catch (...) {
        m_progressLabel->setText("Error: " + thrownToText(std::current_exception()));
        return;
    }
    m_progressLabel->setText("Saved optimized tiles");
}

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

    ByteArray idat;
    const int width = bitmap.width(), height = bitmap.height();
    const uint32_t* pixels = bitmap.pixels();
    idat.bytes().reserve(size_t(height) * (1 + 4 * size_t(width)));
    for (int y = 0; y < height; ++y) {
        idat.writeByte(0);
        const uint32_t* row = pixels + size_t(y) * size_t(width);
        if (bitmap.transparent()) {
            for (int x = 0; x < width; ++x)
                idat.writeUnsignedInt((row[x] << 8) | (row[x] >> 24));
        } else {
            for (int x = 0; x < width; ++x)
                idat.writeUnsignedInt(((row[x] & 0xFFFFFF) << 8) | 0xFF);
        }
    }
    idat.compress();
    writeChunk(*png, 0x49444154, &idat);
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
    png.position = start;
    uint32_t c = 0xFFFFFFFF;
    const auto& table = *crcTable;
    for (uint32_t i = start; i < end; ++i)
        c = table[(c ^ png.readUnsignedByte()) & 0xFF] ^ (c >> 8);
    png.position = end;
    png.writeUnsignedInt(c ^ 0xFFFFFFFF);
}
