/*
 * Writes a CSV map for each selected picture, one row of cells per frame. Each loaded picture
 * starts with an empty text and the ENTER_FRAME step OnProcessCSVCreation. That step looks up each
 * cell of the current row among the unique tiles and appends its index. After the last row it
 * writes the map file whole and loads the next queued picture.
 */
#include "optimizer/Main.h"

#include "optimizer/JobFiles.h"
#include "optimizer/MapText.h"
#include "optimizer/TileGrid.h"
#include "platform/core/Error.h"
#include "platform/core/NumberText.h"
#include "platform/display/Stage.h"
#include "platform/sys/FileSystem.h"

using namespace pav;

void Main::OnCreateCSVFiles(Event*)
{
    StartImageJob(false, &Main::OnCreateCSVFromImage);
}

void Main::OnCreateCSVFromImage(Event* event)
{
    m_processCsv = "";
    BeginImageRows(event, &Main::OnProcessCSVCreation);
}

void Main::OnProcessCSVCreation(Event*)
{
    try {
        const int32_t s = m_jobTileSize;
        const TileGrid grid(*m_processTiles_bmp, s);
        if (grid.hasRowAt(m_processTiles_y)) {
            grid.forEachCellOfRow(m_processTiles_y, [&](const Rectangle& cut) {
                BitmapData tile(s, s, true, 0);
                grid.copyCell(cut, tile);
                const auto i = FindUniqueTile(tile, false);
                // A cell missing from the tile list stops the whole job through the catch, and no
                // map file is written for this picture.
                if (!i)
                    throw Error("Tile not found: " + numberToText(cut.x) + "," + numberToText(cut.y));
                appendMapCell(m_processCsv, numberToText(int64_t(*i)));
            });
            endMapRow(m_processCsv);
            FinishImageRow();
            return;
        }

        m_processCsv = finishedMapText(std::move(m_processCsv), ShortMapText::Emptied);
        sys::replaceFile(mapFileName(m_loadingFiles.front()), m_processCsv);
        OwnStage()->removeEventListener(Event::ENTER_FRAME, Listener(this, &Main::OnProcessCSVCreation));
        m_processTiles_bmp = nullptr;
        if (!LoadNextQueuedImage(&Main::OnCreateCSVFromImage))
            m_progressLabel->setText("Done writing CSV Files.");
    } catch (...) {
        StopJob(std::current_exception());
    }
}
