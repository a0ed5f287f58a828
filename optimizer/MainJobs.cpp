#include "optimizer/Main.h"

#include "optimizer/JobFiles.h"
#include "optimizer/MainTrace.h"
#include "platform/core/Error.h"
#include "platform/core/IntParse.h"
#include "platform/core/NumberText.h"
#include "platform/display/Stage.h"

#include <cmath>

using namespace pav;

void Main::StartImageJob(bool withTileSetWidth, CompletionHandler onLoaded)
{
    if (!m_loadingFiles.empty())
        return;
    for (const auto& name : m_selectedFiles) {
        if (isPictureName(name))
            m_loadingFiles.push_back(SelectedFilePath(name));
    }
    if (!m_loadingFiles.empty() && ReadJobSizes(withTileSetWidth))
        LoadImage(m_loadingFiles.front(), onLoaded, &Main::OnError);
}

void Main::BeginImageRows(Event* loaded, FrameStep step)
{
    m_processTiles_bmp = loadedPicture(loaded);
    m_processTiles_y = 0;
    try {
        CutCurrentTileset();
    } catch (const Error& error) {
        StopJob(error.message);
        return;
    }
    m_progressLabel->setText("Processing 0%");
    OwnStage()->addEventListener(Event::ENTER_FRAME, Listener(this, step));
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

void Main::StopJob(const std::string& message)
{
    m_progressLabel->setText("Error: " + message);
    MAIN_TRACE("Error: " + message);
    m_loadingFiles.clear();
    for (FrameStep step : {&Main::OnProcessTiles, &Main::OnProcessCSVCreation}) {
        try {
            OwnStage()->removeEventListener(Event::ENTER_FRAME, Listener(this, step));
        } catch (const Error&) {
        }
    }
    DisposeImageInWork();
    // Tiles found by an append that never reached its rebuild are in no tileset: without this
    // the next map would name tiles that the saved tileset lacks.
    if (m_uniqueTilesArray && m_uniqueTilesCutSize > 0 && m_uniqueTilesArray->size() > m_uniqueTilesCutCount) {
        for (size_t i = m_uniqueTilesCutCount; i < m_uniqueTilesArray->size(); ++i)
            (*m_uniqueTilesArray)[i]->dispose();
        m_uniqueTilesArray->resize(m_uniqueTilesCutCount);
        m_uniqueTilesIndex.follow(*m_uniqueTilesArray);
    }
}

bool Main::ReadJobSizes(bool withTileSetWidth)
{
    m_jobTileSize = ReadTileSize();
    m_jobTileSetWidth = ReadTileSetWidth();
    if (m_jobTileSize < 1) {
        StopJob("Tile size must be at least 1");
        return false;
    }
    if (withTileSetWidth && m_jobTileSetWidth < m_jobTileSize) {
        StopJob("Tileset width must be at least the tile size");
        return false;
    }
    return true;
}

int32_t Main::ReadTileSize() const
{
    return parseIntOrZero(m_tileSizeField->text());
}

int32_t Main::ReadTileSetWidth() const
{
    return parseIntOrZero(m_tileSetWidthField->text());
}
