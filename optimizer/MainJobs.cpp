#include "optimizer/Main.h"

#include "optimizer/JobFiles.h"
#include "optimizer/MainTrace.h"
#include "optimizer/TileGrid.h"
#include "optimizer/TileSizeRecord.h"
#include "platform/core/Error.h"
#include "platform/core/IntParse.h"
#include "platform/core/NumberText.h"
#include "platform/display/Stage.h"

#include <cmath>

using namespace pav;

void Main::StartImageJob(bool appending, CompletionHandler onLoaded)
{
    if (!m_loadingFiles.empty())
        return;
    try {
        for (const auto& name : m_selectedFiles) {
            if (isPictureName(name))
                m_loadingFiles.push_back(SelectedFilePath(name));
        }
        if (m_loadingFiles.empty() || !ReadJobSizes(appending))
            return;
        // Two pictures that write one map would leave only the second one's.
        if (const auto clash = appending ? std::nullopt : sharedMapFile(m_loadingFiles)) {
            StopJob(*clash);
            return;
        }
        LoadImage(m_loadingFiles.front(), onLoaded, &Main::OnError);
    } catch (...) {
        StopJob(std::current_exception());
    }
}

void Main::BeginImageRows(Event* loaded, FrameStep step)
{
    m_processTiles_bmp = loadedPicture(loaded);
    m_processTiles_y = 0;
    try {
        CutCurrentTileset();
        m_progressLabel->setText("Processing 0%");
        OwnStage()->addEventListener(Event::ENTER_FRAME, Listener(this, step));
    } catch (...) {
        StopJob(std::current_exception());
    }
}

void Main::FinishImageRow()
{
    m_processTiles_y += m_jobTileSize;
    const int64_t height = m_processTiles_bmp->height();
    const int percent = int(std::floor(double(m_processTiles_y) / double(height + int64_t(m_jobTileSize)) * 100.0));
    m_progressLabel->setText("Processing " + numberToText(int64_t(m_loadingFiles.size())) + " "
                             + numberToText(int64_t(percent)) + "%");
}

bool Main::LoadNextQueuedImage(CompletionHandler onLoaded)
{
    m_loadingFiles.pop_front();
    if (m_loadingFiles.empty())
        return false;
    LoadImage(m_loadingFiles.front(), onLoaded, &Main::OnError);
    return true;
}

void Main::DisposeImageInWork()
{
    if (m_processTiles_bmp) {
        m_processTiles_bmp->dispose();
        m_processTiles_bmp = nullptr;
    }
}

void Main::ShowOutcome(const std::string& text)
{
    m_progressLabel->setText(text);
    // A failed load at start-up comes before the rest of the interface exists.
    if (m_convertCSVButton)
        OnResize(nullptr);
}

std::string Main::failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (...) {
        return thrownToText(std::current_exception());
    }
}

void Main::StopJob(std::exception_ptr failure)
{
    StopJob(failureText(failure));
}

void Main::StopJob(const std::string& message)
{
    ShowOutcome("Error: " + message);
    MAIN_TRACE("Error: " + message);
    m_loadingFiles.clear();
    for (FrameStep step : {&Main::OnProcessTiles, &Main::OnProcessCSVCreation}) {
        try {
            OwnStage()->removeEventListener(Event::ENTER_FRAME, Listener(this, step));
        } catch (const Error&) {
        }
    }
    DisposeImageInWork();
    m_tilesetLayout.reset();
    // Tiles found by an append that never reached its rebuild are in no tileset: without this
    // the next map would name tiles that the saved tileset lacks.
    if (m_uniqueTilesArray && m_uniqueTilesCutSize > 0 && m_uniqueTilesArray->size() > m_uniqueTilesCutCount) {
        for (size_t i = m_uniqueTilesCutCount; i < m_uniqueTilesArray->size(); ++i)
            (*m_uniqueTilesArray)[i]->dispose();
        m_uniqueTilesArray->resize(m_uniqueTilesCutCount);
        m_uniqueTilesIndex.follow(*m_uniqueTilesArray);
    }
}

bool Main::ReadJobSizes(bool appending)
{
    m_jobTileSize = ReadTileSize();
    m_jobTileSetWidth = ReadTileSetWidth();
    if (m_jobTileSize < 1) {
        StopJob("Tile size must be at least 1");
        return false;
    }
    if (appending && m_jobTileSetWidth < m_jobTileSize) {
        StopJob("Tileset width must be at least the tile size");
        return false;
    }
    if (const auto refusal = ShownTilesetRefusal(appending)) {
        StopJob(*refusal);
        return false;
    }
    return true;
}

std::optional<std::string> Main::ShownTilesetRefusal(bool appending) const
{
    // A map made at another size than the tileset's would name the wrong tiles, and an append
    // at another size would cut the tileset apart.
    if (!m_uniqueTilesBmp || !m_uniqueTilesBmp->bitmapData())
        return std::nullopt;
    if (m_tileSetTileSize)
        return tileSizeMismatch(m_tileSetFileName, m_tileSetTileSize, m_jobTileSize);
    // Of a tileset of unknown tile size only an append could lose pixels: its rebuild keeps only
    // the whole cells.
    if (appending && !TileGrid(*m_uniqueTilesBmp->bitmapData(), m_jobTileSize).coversEveryVisiblePixel())
        return m_tileSetFileName + " does not divide into " + numberToText(int64_t(m_jobTileSize))
            + "-pixel tiles; set Tile size to the size it was made with";
    return std::nullopt;
}

int32_t Main::ReadTileSize() const
{
    return parseIntOrZero(m_tileSizeField->text());
}

int32_t Main::ReadTileSetWidth() const
{
    return parseIntOrZero(m_tileSetWidthField->text());
}
