#include "optimizer/Main.h"

#include "optimizer/JobFiles.h"
#include "platform/core/Error.h"
#include "platform/core/NumberText.h"
#include "platform/display/Stage.h"
#include "platform/net/LoaderInfo.h"
#include "platform/sys/FileSystem.h"

#include <cmath>

using namespace pav;

namespace {

// The map file beside an image: the image's extension replaced by ".txt". A "." in a
// folder name is no extension.
std::string mapFileName(const std::string& imageName)
{
    size_t dot = imageName.rfind('.');
    size_t separator = imageName.rfind('/');
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return imageName + ".txt";
    return imageName.substr(0, dot) + ".txt";
}

} // namespace

void Main::OnCreateCSVFiles(Event*)
{
    if (!m_loadingFiles.empty())
        return;
    QueueSelectedImages();
    if (!m_loadingFiles.empty() && ReadJobSizes(false))
        LoadImage(m_loadingFiles.front(), &Main::OnCreateCSVFromImage, &Main::OnError);
}

void Main::OnCreateCSVFromImage(Event* event)
{
    m_processTiles_bmp = loadedPicture(event);
    m_processTiles_y = 0;
    m_processCsv = "";
    try {
        CutCurrentTileset();
    } catch (const Error& error) {
        StopJob(error.message);
        return;
    }
    m_progressLabel->setText("Processing 0%");
    OwnStage()->addEventListener(Event::ENTER_FRAME, Listener(this, &Main::OnProcessCSVCreation));
}

void Main::OnProcessCSVCreation(Event*)
{
    try {
        const int32_t s = m_jobTileSize;
        Rectangle cut{0, 0, double(s), double(s)};
        const Point origin{0, 0};
        BitmapData& bmp = *m_processTiles_bmp;
        if (int64_t(m_processTiles_y) + s <= bmp.height()) {
            cut.y = m_processTiles_y;
            for (int64_t x = 0; x + s <= bmp.width(); x += s) {
                cut.x = double(x);
                BitmapData tile(s, s, true, 0);
                tile.copyPixels(bmp, cut, origin, nullptr, nullptr, false);
                const auto i = FindUniqueTile(tile, false);
                if (!i)
                    throw Error("Tile not found: " + numberToText(cut.x) + "," + numberToText(cut.y));
                m_processCsv += numberToText(int64_t(*i)) + ",";
            }
            m_processCsv += "\n";
            m_processTiles_y += s;
            const int p = int(std::floor(double(m_processTiles_y) / double(bmp.height() + int64_t(s)) * 100.0));
            m_progressLabel->setText("Processing " + numberToText(int64_t(m_loadingFiles.size())) + " " +
                                     numberToText(int64_t(p)) + "%");
            return;
        }

        m_processCsv = m_processCsv.size() < 2 ? std::string() : m_processCsv.substr(0, m_processCsv.size() - 2);
        sys::replaceFile(mapFileName(m_loadingFiles.front()), m_processCsv);
        OwnStage()->removeEventListener(Event::ENTER_FRAME, Listener(this, &Main::OnProcessCSVCreation));
        m_processTiles_bmp = nullptr;
        m_loadingFiles.pop_front();
        if (!m_loadingFiles.empty())
            LoadImage(m_loadingFiles.front(), &Main::OnCreateCSVFromImage, &Main::OnError);
        else
            m_progressLabel->setText("Done writing CSV Files.");
    } catch (const Error& error) {
        StopJob(error.message);
    }
}
