#include "optimizer/Main.h"

#include "optimizer/TileGrid.h"
#include "platform/core/Error.h"
#include "platform/core/NumberText.h"
#include "platform/display/Stage.h"

#include <optional>

using namespace pav;

void Main::OnAppendTilesClick(MouseEvent*)
{
    StartImageJob(true, &Main::OnAppendingTilesLoaded);
}

void Main::OnAppendingTilesLoaded(Event* event)
{
    BeginImageRows(event, &Main::OnProcessTiles);
}

void Main::OnProcessTiles(Event*)
{
    try {
        const int32_t ts = m_jobTileSize;
        const TileGrid grid(*m_processTiles_bmp, ts);
        if (grid.hasRowAt(m_processTiles_y)) {
            // One working tile serves the whole row; only a tile that enters the list is copied.
            // It exists only for a row with a cell, so it always fits in the image.
            std::optional<BitmapData> tile;
            if (grid.rowHasCells())
                tile.emplace(ts, ts, true, 0);
            grid.forEachCellOfRow(m_processTiles_y, [&](const Rectangle& cut) {
                grid.copyCell(cut, *tile);
                if (!FindUniqueTile(*tile, true))
                    m_uniqueTilesArray->push_back(tile->clone());
            });
            FinishImageRow();
            return;
        }
        RebuildTileset();
    } catch (...) {
        // Whatever failed (memory for a tile, too large a tileset), the shown tileset stays.
        StopJob(std::current_exception());
    }
}

void Main::RebuildTileset()
{
    const int32_t ts = m_jobTileSize;
    OwnStage()->removeEventListener(Event::ENTER_FRAME, Listener(this, &Main::OnProcessTiles));
    // The map is done with: released before the tileset is made, so that the tileset can take
    // over memory the process has already touched instead of fresh pages, which are slow to fault in.
    DisposeImageInWork();
    const auto& tiles = *m_uniqueTilesArray;
    if (!tiles.empty()) {
        const BitmapDataPtr tileset = layOutTileset(tiles, ts, m_jobTileSetWidth);
        if (m_uniqueTilesBmp) {
            m_uniqueTilesBmp->setBitmapData(tileset);
        } else {
            m_uniqueTilesBmp = std::make_shared<Bitmap>(tileset);
            m_uniqueTiles->addChild(m_uniqueTilesBmp);
        }
        m_tileSetTileSize = ts;
        // The cut of the new tileset may hold one more, fully transparent tile: the next job
        // cuts it afresh.
        m_uniqueTilesCutSize = 0;
    }
    m_progressLabel->setText("Processing Done: " + numberToText(int64_t(tiles.size())) + " tiles.");
    OnResize(nullptr);
    LoadNextQueuedImage(&Main::OnAppendingTilesLoaded);
}
