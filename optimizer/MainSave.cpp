#include "optimizer/Main.h"

#include "optimizer/TileSizeRecord.h"
#include "platform/core/Error.h"
#include "platform/image/PngWriter.h"
#include "platform/sys/FileSystem.h"

using namespace pav;

void Main::OnSaveTilesClick(Event*)
{
    // Saving must never cost the tileset already on disk: nothing is written unless there is
    // a bitmap, and the file is replaced whole only once the new one is complete.
    if (!m_uniqueTilesBmp || !m_uniqueTilesBmp->bitmapData()) {
        ShowOutcome("Error: No tileset to save");
        return;
    }
    // Nor is a file replaced that the program did not read or write as it is now.
    if (const auto refusal = TilesetFileRefusal()) {
        ShowOutcome("Error: " + *refusal);
        return;
    }
    try {
        auto bytes = PNGencode(*m_uniqueTilesBmp->bitmapData(), m_tileSetTileSize);
        sys::replaceFile(m_tileSetFileName, bytes->bytes().data(), bytes->length());
        RememberTilesetFile(true);
    } catch (...) {
        ShowOutcome("Error: " + failureText(std::current_exception()));
        return;
    }
    ShowOutcome("Saved optimized tiles");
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

std::shared_ptr<ByteArray> Main::PNGencode(const BitmapData& bitmap, std::optional<int32_t> tileSize)
{
    shareCrcTable();
    return image::encodePng(bitmap, tileSizeRecord(tileSize));
}

void Main::writeChunk(ByteArray& png, uint32_t type, const ByteArray* data)
{
    shareCrcTable();
    image::PngWriter(png).writeChunk(type, data);
}
