#include "optimizer/Main.h"

#include "platform/core/Error.h"
#include "platform/image/PngWriter.h"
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

// Main's table is the writer's own, so it is built once per process whoever writes first.
void shareCrcTable()
{
    if (!Main::crcTableComputed) {
        Main::crcTableComputed = true;
        Main::crcTable = image::pngCrcTable();
    }
}

} // namespace

std::shared_ptr<ByteArray> Main::PNGencode(const BitmapData& bitmap)
{
    shareCrcTable();
    return image::encodePng(bitmap);
}

void Main::writeChunk(ByteArray& png, uint32_t type, const ByteArray* data)
{
    shareCrcTable();
    image::PngWriter(png).writeChunk(type, data);
}
