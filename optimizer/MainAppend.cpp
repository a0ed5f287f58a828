#include "optimizer/Main.h"

#include "optimizer/JobFiles.h"
#include "platform/core/Error.h"
#include "platform/core/NumberText.h"
#include "platform/display/Stage.h"
#include "platform/net/LoaderInfo.h"

#include <cmath>
#include <cstdint>
#include <optional>

using namespace pav;

namespace {

BitmapDataPtr newTileset(int64_t width, int64_t height)
{
    if (height > INT32_MAX)
        throw Error("Invalid BitmapData");
    return std::make_shared<BitmapData>(int(width), int(height), true, 0);
}

} // namespace

void Main::QueueSelectedImages()
{
    for (const auto& name : m_selectedFiles) {
        if (hasExtension(name, {"png", "jpg", "bmp"}))
            m_loadingFiles.push_back(SelectedFilePath(name));
    }
}

void Main::OnAppendTilesClick(MouseEvent*)
{
    if (!m_loadingFiles.empty())
        return;
    QueueSelectedImages();
    if (!m_loadingFiles.empty() && ReadJobSizes(true))
        LoadImage(m_loadingFiles.front(), &Main::OnAppendingTilesLoaded, &Main::OnError);
}

void Main::OnAppendingTilesLoaded(Event* event)
{
    m_processTiles_bmp = loadedPicture(event);
    try {
        CutCurrentTileset();
    } catch (const Error& error) {
        StopJob(error.message);
        return;
    }
    m_processTiles_y = 0;
    m_progressLabel->setText("Processing 0%");
    OwnStage()->addEventListener(Event::ENTER_FRAME, Listener(this, &Main::OnProcessTiles));
}

void Main::OnProcessTiles(Event*)
{
    const int32_t ts = m_jobTileSize;
    const Point origin{0, 0};
    Rectangle cut{0, 0, double(ts), double(ts)};

    const int64_t y = m_processTiles_y;
    BitmapData& source = *m_processTiles_bmp;
    if (y + ts <= source.height()) {
        cut.y = double(y);
        // The working tile exists only for a row with a cell, so it always fits in the image.
        std::optional<BitmapData> tile;
        if (ts <= source.width())
            tile.emplace(ts, ts, true, 0);
        for (int64_t x = 0; x + ts <= source.width(); x += ts) {
            cut.x = double(x);
            tile->copyPixels(source, cut, origin, nullptr, nullptr, false);
            if (!FindUniqueTile(*tile, true))
                m_uniqueTilesArray->push_back(tile->clone());
        }
        m_processTiles_y += ts;
        const int percent = int(std::floor(double(m_processTiles_y) / double(source.height() + int64_t(ts)) * 100.0));
        m_progressLabel->setText("Processing " + numberToText(int64_t(m_loadingFiles.size())) + " " +
                                 numberToText(int64_t(percent)) + "%");
        return;
    }

    OwnStage()->removeEventListener(Event::ENTER_FRAME, Listener(this, &Main::OnProcessTiles));
    int64_t w = m_jobTileSetWidth;
    // The map is done with: released before the tileset is made, so that the tileset can take
    // over memory the process has already touched instead of fresh pages, which are slow to fault in.
    m_processTiles_bmp->dispose();
    m_processTiles_bmp = nullptr;
    const int64_t n = int64_t(m_uniqueTilesArray->size());
    if (n > 0) {
        if (n * ts < w)
            w = n * ts;
        const int64_t cols = w / ts;
        const int64_t rows = (n + cols - 1) / cols;
        BitmapDataPtr tileset;
        try {
            tileset = newTileset(w, rows * ts);
        } catch (const Error& error) {
            // Too large a tileset: stop, the shown tileset stays.
            StopJob(error.message);
            return;
        }
        if (m_uniqueTilesBmp) {
            m_uniqueTilesBmp->setBitmapData(tileset);
        } else {
            m_uniqueTilesBmp = std::make_shared<Bitmap>(tileset);
            m_uniqueTiles->addChild(m_uniqueTilesBmp);
        }
        // The cut of the new tileset may hold one more, fully transparent tile: the next job
        // cuts it afresh.
        m_uniqueTilesCutSize = 0;
        Point at{0, 0};
        for (const auto& entry : *m_uniqueTilesArray) {
            tileset->copyPixels(*entry, entry->rect(), at, nullptr, nullptr, false);
            at.x += ts;
            if (at.x + ts > w) {
                at.x = 0;
                at.y += ts;
            }
        }
    }
    m_progressLabel->setText("Processing Done: " + numberToText(n) + " tiles.");
    OnResize(nullptr);
    m_loadingFiles.pop_front();
    if (!m_loadingFiles.empty())
        LoadImage(m_loadingFiles.front(), &Main::OnAppendingTilesLoaded, &Main::OnError);
}
