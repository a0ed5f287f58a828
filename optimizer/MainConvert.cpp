#include "optimizer/Main.h"

#include "optimizer/JobFiles.h"
#include "optimizer/MainTrace.h"
#include "optimizer/MapText.h"
#include "optimizer/ShownCell.h"
#include "optimizer/TileSizeRecord.h"
#include "platform/core/Error.h"
#include "platform/core/IntParse.h"
#include "platform/core/NumberText.h"
#include "platform/net/LoaderInfo.h"
#include "platform/net/URLLoader.h"
#include "platform/sys/FileSystem.h"

#include <unordered_set>

using namespace pav;

namespace {

// After a crash during the final renames the trace tells which maps hold their new text.
void traceMapRename(const std::string& path, sys::Rename what)
{
    MAIN_TRACE((what == sys::Rename::NewContents ? "replacing " : "putting back ") + path);
}

// "a", "a and b", "a, b and c".
std::string listedNames(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

} // namespace

void Main::OnConvertCSVFiles(Event*)
{
    if (!m_loadingFiles.empty())
        return;
    try {
        m_processMapping = std::make_shared<std::vector<std::string>>();
        m_convertedMaps.clear();
        std::string oldTileset;
        for (const auto& name : m_selectedFiles) {
            if (oldTileset.empty() && isPictureName(name))
                oldTileset = SelectedFilePath(name);
            if (isMapFileName(name))
                m_loadingFiles.push_back(SelectedFilePath(name));
        }
        if (m_loadingFiles.empty() || oldTileset.empty()) {
            m_loadingFiles.clear();
            return;
        }
        if (!ReadJobSizes(false)) {
            DropMapping();
            return;
        }
        m_progressLabel->setText("Processing old tileset, please wait...");
        MAIN_TRACE("processing old tileset");
        LoadImage(oldTileset, &Main::OnConvertCSVLoadImage, &Main::OnError);
    } catch (...) {
        StopJob(std::current_exception());
        m_convertedMaps.clear();
        DropMapping();
    }
}

void Main::OnConvertCSVLoadImage(Event* event)
{
    try {
        const BitmapData& image = *loadedPicture(event);
        const auto* loaded = dynamic_cast<const LoaderInfo*>(event->target);
        if (const auto mismatch = tileSizeMismatch(loaded->url, recordedTileSize(loaded->pictureTexts), m_jobTileSize))
            throw Error(*mismatch);
        MAIN_TRACE("creating mapping");
        CutCurrentTileset();
        // Old indices count the old tileset's tiles as the cut lists them, the numbering of
        // every map the program writes.
        m_processMapping->clear();
        CutTileset(image, m_jobTileSize, [&](const BitmapDataPtr& tile) {
            // Without a tileset every old tile is missing from the list.
            const auto i = FindUniqueTile(*tile, false);
            m_processMapping->push_back(i ? numberToText(int64_t(*i)) : "-1");
        });
        LoadNextMapFile();
    } catch (...) {
        StopJob(std::current_exception());
        DropMapping();
    }
}

void Main::OnConvertCSVLoadText(Event* event)
{
    MAIN_TRACE("its a csv file!");
    bool failed = false;
    try {
        auto* loader = dynamic_cast<URLLoader*>(event->target);
        const std::string& file = m_loadingFiles.front();
        // A byte order mark stays at the start of the map, outside its first cell.
        const std::string_view mark = leadingByteOrderMark(loader->data);
        std::string output;
        for (const auto& line : splitMapText(std::string_view(loader->data).substr(mark.size()))) {
            for (const auto& cell : line) {
                const int32_t v = parseIntOrZero(cell);
                if (v < 0 || size_t(v) >= m_processMapping->size() || (*m_processMapping)[size_t(v)] == "-1")
                    throw Error("Old CSV tile (" + shownCell(cell) + ") not found in optimized tileset (\"" + file
                                + "\")");
                appendMapCell(output, (*m_processMapping)[size_t(v)]);
            }
            endMapRow(output);
        }
        // Nothing is written until every map has converted, so a map that fails leaves them all
        // as they were, and converting again after a fix cannot convert any map twice.
        // The text as read puts the map back if the batch fails part-way.
        m_convertedMaps.push_back(
            {file, std::string(mark) + finishedMapText(std::move(output), ShortMapText::Kept), loader->data});
        if (m_loadingFiles.size() == 1)
            sys::replaceFiles(m_convertedMaps, traceMapRename);
    } catch (const sys::FilesLeftReplaced& error) {
        // Maps that could not be put back are converted: they leave the selection, so that no
        // click converts them twice.
        StopJob(error.message + "; " + listedNames(error.leftReplaced)
                + (error.leftReplaced.size() == 1 ? " stays converted" : " stay converted"));
        ForgetMapsFromSelection(error.leftReplaced);
        failed = true;
    } catch (...) {
        StopJob(std::current_exception());
        failed = true;
    }
    if (!m_loadingFiles.empty())
        m_loadingFiles.pop_front();
    if (!m_loadingFiles.empty()) {
        m_progressLabel->setText("Converting CSV file " + numberToText(int64_t(m_loadingFiles.size())));
        LoadNextMapFile();
    } else {
        if (!failed) {
            m_progressLabel->setText("Done converting CSV files: " + numberToText(int64_t(m_convertedMaps.size()))
                                     + " converted");
            std::vector<std::string> converted;
            for (const auto& map : m_convertedMaps)
                converted.push_back(map.path);
            ForgetMapsFromSelection(converted);
        }
        m_convertedMaps.clear();
        DropMapping();
    }
}

void Main::DropMapping()
{
    if (m_processMapping) {
        m_processMapping->clear();
        m_processMapping = nullptr;
    }
}

// Converted maps leave the selection, so that a second click (a double click on the button)
// finds no map and cannot convert them again; the old tileset stays selected. The window is
// laid out again, as after a click in the list, which also makes room for the progress text.
void Main::ForgetMapsFromSelection(const std::vector<std::string>& paths)
{
    const std::unordered_set<std::string> converted(paths.begin(), paths.end());
    std::erase_if(m_selectedFiles, [&](const std::string& name) { return converted.contains(SelectedFilePath(name)); });
    OnResize(nullptr);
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
    // The job is over; after a failed load the texts converted so far are dropped unwritten.
    m_convertedMaps.clear();
}
