#include "optimizer/Main.h"

#include "optimizer/JobFiles.h"
#include "optimizer/MainTrace.h"
#include "optimizer/MapText.h"
#include "platform/core/Error.h"
#include "platform/core/IntParse.h"
#include "platform/core/NumberText.h"
#include "platform/net/LoaderInfo.h"
#include "platform/net/URLLoader.h"
#include "platform/sys/FileSystem.h"

using namespace pav;

void Main::OnConvertCSVFiles(Event*)
{
    if (!m_loadingFiles.empty())
        return;
    m_processMapping = std::make_shared<std::vector<std::string>>();
    std::string oldTileset;
    for (const auto& name : m_selectedFiles) {
        if (oldTileset.empty() && hasExtension(name, {"png", "jpg", "bmp"}))
            oldTileset = SelectedFilePath(name);
        if (hasExtension(name, {"txt", "csv"}))
            m_loadingFiles.push_back(SelectedFilePath(name));
    }
    if (!m_loadingFiles.empty() && !oldTileset.empty()) {
        if (!ReadJobSizes(false)) {
            m_processMapping = nullptr;
            return;
        }
        m_progressLabel->setText("Processing old tileset, please wait...");
        MAIN_TRACE("processing old tileset");
        LoadImage(oldTileset, &Main::OnConvertCSVLoadImage, &Main::OnError);
    } else {
        m_loadingFiles.clear();
    }
}

void Main::OnConvertCSVLoadImage(Event* event)
{
    try {
        const BitmapData& image = *loadedPicture(event);
        MAIN_TRACE("creating mapping");
        CutCurrentTileset();
        const int32_t ts = m_jobTileSize;
        Rectangle cut{0, 0, double(ts), double(ts)};
        const Point origin{0, 0};
        BitmapData tile(ts, ts, true, 0);
        const int rows = image.height() / ts, columns = image.width() / ts;
        m_processMapping->assign(size_t(rows) * size_t(columns), "-1");
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                cut.x = double(c) * ts;
                cut.y = double(r) * ts;
                tile.copyPixels(image, cut, origin, nullptr, nullptr, false);
                // Without a tileset every old tile is missing from the list.
                if (const auto i = FindUniqueTile(tile, false))
                    (*m_processMapping)[size_t(columns) * size_t(r) + size_t(c)] = numberToText(int64_t(*i));
            }
        }
        LoadNextMapFile();
    } catch (const Error& error) {
        StopJob(error.message);
        if (m_processMapping) {
            m_processMapping->clear();
            m_processMapping = nullptr;
        }
    }
}

void Main::OnConvertCSVLoadText(Event* event)
{
    MAIN_TRACE("its a csv file!");
    bool failed = false;
    try {
        auto* loader = dynamic_cast<URLLoader*>(event->target);
        std::string output;
        for (const auto& line : splitMapText(loader->data)) {
            for (const auto& cell : line) {
                const int32_t v = parseIntOrZero(cell);
                if (v < 0 || size_t(v) >= m_processMapping->size() || (*m_processMapping)[size_t(v)] == "-1")
                    throw Error("Old CSV tile (" + cell + ") not found in optimized tileset");
                output += (*m_processMapping)[size_t(v)] + ",";
            }
            output += "\n";
        }
        if (output.size() > 2)
            output.resize(output.size() - 2);
        sys::replaceFile(m_loadingFiles.front(), output);
    } catch (const Error& error) {
        StopJob(error.message);
        failed = true;
    }
    if (!m_loadingFiles.empty())
        m_loadingFiles.pop_front();
    if (!m_loadingFiles.empty()) {
        m_progressLabel->setText("Converting CSV file " + numberToText(int64_t(m_loadingFiles.size())));
        LoadNextMapFile();
    } else {
        if (!failed)
            m_progressLabel->setText("Done converting CSV files");
        if (m_processMapping) {
            m_processMapping->clear();
            m_processMapping = nullptr;
        }
    }
}

void Main::LoadNextMapFile()
{
    // Every map file loads inside the handler of the one before it; run those loads one after
    // another from the outermost call instead, so a long list cannot exhaust the stack.
    if (m_loadingMapFiles) {
        m_mapFilePending = true;
        return;
    }
    struct Running {
        bool& flag;
        explicit Running(bool& flag) : flag(flag) { flag = true; }
        ~Running() { flag = false; }
    } running(m_loadingMapFiles);
    do {
        m_mapFilePending = false;
        LoadText(m_loadingFiles.front(), &Main::OnConvertCSVLoadText, &Main::OnError);
    } while (m_mapFilePending && !m_loadingFiles.empty());
}
