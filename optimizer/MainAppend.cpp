#include "optimizer/Main.h"

#include "optimizer/TileGrid.h"
#include "platform/core/Error.h"
#include "platform/core/NumberText.h"
#include "platform/display/Stage.h"

#include <algorithm>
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
            LayOutTilesetAhead(grid);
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
    DisposeImageInWork();
    const auto& tiles = *m_uniqueTilesArray;
    if (!tiles.empty()) {
        const BitmapDataPtr tileset = FinishTilesetLayout();
        if (m_uniqueTilesBmp) {
            m_uniqueTilesBmp->setBitmapData(tileset);
        } else {
            m_uniqueTilesBmp = std::make_shared<Bitmap>(tileset);
            m_uniqueTiles->addChild(m_uniqueTilesBmp);
        }
        m_tileSetTileSize = ts;
        RememberTilesetLaidOut(tileset);
    }
    m_tilesetLayout.reset();
    m_progressLabel->setText("Processing Done: " + numberToText(int64_t(tiles.size())) + " tiles.");
    OnResize(nullptr);
    LoadNextQueuedImage(&Main::OnAppendingTilesLoaded);
}

void Main::LayOutTilesetAhead(const TileGrid& grid)
{
    const auto& tiles = *m_uniqueTilesArray;
    if (m_processTiles_y == 0) {
        // Each cell of the image adds at most one tile to those the list held at the click. The
        // list and its index get their room now too, and for the one tile the next job's click
        // may add: doubling a table would copy it whole within one frame. For tiles smaller than
        // 4 pixels that room would outgrow the image itself, so it stops at one tile per 16 pixels.
        const size_t earlier = m_uniqueTilesCutCount, most = earlier + size_t(grid.cellCount());
        const size_t pixels = size_t(m_processTiles_bmp->width()) * size_t(m_processTiles_bmp->height());
        const size_t tables = std::min(most, earlier + pixels / 16) + 1;
        m_uniqueTilesArray->reserve(tables);
        m_uniqueTilesIndex.reserve(tables);
        m_tilesetLayout.emplace(m_jobTileSize, m_jobTileSetWidth, most, earlier);
    }
    if (!m_tilesetLayout)
        return;
    // The earlier tiles are shared out evenly over this row's frame, the later rows' and the
    // frame after the last row.
    const size_t frames = size_t(grid.rowsFrom(m_processTiles_y)) + 1;
    m_tilesetLayout->follow(tiles, (m_tilesetLayout->earlierLeft() + frames - 1) / frames);
}

BitmapDataPtr Main::FinishTilesetLayout()
{
    const auto& tiles = *m_uniqueTilesArray;
    if (!m_tilesetLayout || !m_tilesetLayout->holds(tiles.size())) {
        m_tilesetLayout.reset();
        m_tilesetLayout.emplace(m_jobTileSize, m_jobTileSetWidth, tiles.size(), tiles.size());
    }
    return m_tilesetLayout->finish(tiles);
}
