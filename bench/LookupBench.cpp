// One frame step of the append job and of the map export, and the conversion's mapping:
// a row of 256 cells of 16 x 16 pixels against lists of 1,000, 16,000 and 64,000 tiles, the
// program's own step (with the tile index) next to the plain search it replaced.

#include "BenchTiles.h"
#include "Figures.h"

#include "optimizer/MapText.h"
#include "optimizer/TileGrid.h"
#include "platform/core/NumberText.h"
#include "platform/display/Bitmap.h"
#include "platform/net/LoaderInfo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>

namespace bench {
namespace {

constexpr int rowCells = 256;
const std::vector<int> listLengths = {1000, 16000, 64000};

enum class Search { Index, Linear };

const char* searchName(Search search)
{
    return search == Search::Index ? "index" : "linear";
}

std::string runName(const std::string& step, Search search, TileKind kind, int length)
{
    return step + "/" + searchName(search) + "/" + kindName(kind) + "/" + std::to_string(length);
}

// A row of cells that the list holds, each at a random position.
BitmapDataPtr rowOfListedTiles(const TileList& list)
{
    std::mt19937 random(99);
    TileList cells;
    for (int i = 0; i < rowCells; ++i)
        cells.push_back(list[random() % list.size()]);
    return layOut(cells, rowCells);
}

// The append job's row before the index: each cell searched from the first entry, a clone
// appended when none is equal.
void linearAppendRow(Main& main, TileList& list, const BitmapData& source, int ts)
{
    BitmapData tile(ts, ts, true, 0);
    const TileGrid grid(source, ts);
    grid.forEachCellOfRow(0, [&](const pav::Rectangle& cut) {
        grid.copyCell(cut, tile);
        if (linearSearch(main, list, tile, true) < 0)
            list.push_back(tile.clone());
    });
}

void appendStep(benchmark::State& state, Search search, TileKind kind, int length)
{
    BenchApp app;
    Main& main = app.main();
    const TileMaker maker(kind);
    auto list = std::make_shared<TileList>(maker.tiles(0, uint32_t(length)));
    // Cells the list lacks: every search runs to the end of the list, and each cell is added.
    const auto row = layOut(maker.tiles(uint32_t(length), rowCells), rowCells);
    app.takeJobSizes();
    main.m_uniqueTilesArray = list;
    main.m_processTiles_bmp = row;
    auto step = [&] {
        if (search == Search::Index) {
            main.m_processTiles_y = 0;
            main.OnProcessTiles(nullptr);
        } else {
            linearAppendRow(main, *list, *row, benchTileSize);
        }
    };
    step(); // the index is built once, as the cut does before the first step
    list->resize(size_t(length));
    for (auto _ : state) {
        step();
        state.PauseTiming();
        if (list->size() != size_t(length + rowCells))
            state.SkipWithError("the step did not add every new cell");
        list->resize(size_t(length));
        state.ResumeTiming();
    }
    main.m_processTiles_bmp = nullptr;
}

void linearExportRow(Main& main, const TileList& list, const BitmapData& source, int ts, std::string& csv)
{
    const TileGrid grid(source, ts);
    grid.forEachCellOfRow(0, [&](const pav::Rectangle& cut) {
        BitmapData tile(ts, ts, true, 0);
        grid.copyCell(cut, tile);
        const int64_t i = linearSearch(main, list, tile, false);
        if (i < 0)
            throw std::runtime_error("tile not found");
        appendMapCell(csv, pav::numberToText(i));
    });
    endMapRow(csv);
}

void exportStep(benchmark::State& state, Search search, TileKind kind, int length)
{
    BenchApp app;
    Main& main = app.main();
    const TileMaker maker(kind);
    auto list = std::make_shared<TileList>(maker.tiles(0, uint32_t(length)));
    const auto row = rowOfListedTiles(*list);
    app.takeJobSizes();
    main.m_uniqueTilesArray = list;
    main.m_processTiles_bmp = row;
    std::string csv;
    auto step = [&] {
        if (search == Search::Index) {
            main.m_processTiles_y = 0;
            main.m_processCsv.clear();
            main.OnProcessCSVCreation(nullptr);
        } else {
            csv.clear();
            linearExportRow(main, *list, *row, benchTileSize, csv);
        }
    };
    step();
    for (auto _ : state)
        step();
    if (search == Search::Index && main.m_processCsv.empty())
        state.SkipWithError(main.m_progressLabel->text().c_str());
}

void conversionMapping(benchmark::State& state, Search search, TileKind kind, int length)
{
    BenchApp app;
    Main& main = app.main();
    const TileMaker maker(kind);
    auto list = std::make_shared<TileList>(maker.tiles(0, uint32_t(length)));
    const auto oldTileset = rowOfListedTiles(*list);
    // The list is cut from the shown tileset once, outside the timing, and kept by every step,
    // whose tile size is the same.
    main.m_uniqueTilesBmp = std::make_shared<pav::Bitmap>(layOut(*list, rowCells));
    app.takeJobSizes();
    auto info = pav::LoaderInfo::create(nullptr);
    info->content = std::make_shared<pav::Bitmap>(oldTileset);
    pav::Event loaded(pav::Event::COMPLETE);
    loaded.target = info.get();
    std::vector<std::string> mapping;
    auto step = [&] {
        if (search == Search::Index) {
            // The handler builds the mapping, then loads the first map file; a missing one
            // ends the job there, so no file writing is timed.
            main.m_processMapping = std::make_shared<std::vector<std::string>>();
            main.m_loadingFiles = {"missing.txt"};
            main.OnConvertCSVLoadImage(&loaded);
        } else {
            BitmapData tile(benchTileSize, benchTileSize, true, 0);
            const TileGrid grid(*oldTileset, benchTileSize);
            mapping.clear();
            grid.forEachCell([&](const pav::Rectangle& cut) {
                grid.copyCell(cut, tile);
                const int64_t i = linearSearch(main, *list, tile, false);
                mapping.push_back(i >= 0 ? pav::numberToText(i) : "-1");
            });
        }
    };
    SilencedStdout quiet;
    step();
    for (auto _ : state)
        step();
    if (search == Search::Index) {
        const auto& built = main.m_processMapping;
        if (!built || built->size() != size_t(rowCells) || std::count(built->begin(), built->end(), "-1") != 0)
            state.SkipWithError("the mapping is incomplete");
    }
}

bool registerAll()
{
    using Step = void (*)(benchmark::State&, Search, TileKind, int);
    const std::vector<std::pair<std::string, Step>> steps
        = {{"append_step", appendStep}, {"export_step", exportStep}, {"conversion_mapping", conversionMapping}};
    const std::map<std::string, std::string> labels = {
        {"append_step", "append step"}, {"export_step", "export step"}, {"conversion_mapping", "conversion mapping"}};
    for (const auto& [name, step] : steps) {
        for (const int length : listLengths) {
            for (const TileKind kind : {TileKind::Random, TileKind::Adversarial}) {
                for (const Search search : {Search::Index, Search::Linear}) {
                    const std::string run = runName(name, search, kind, length);
                    benchmark::RegisterBenchmark(run.c_str(),
                                                 [step = step, search, kind, length](benchmark::State& state) {
                                                     step(state, search, kind, length);
                                                 })
                        ->Unit(benchmark::kMillisecond);
                    const std::string label = labels.at(name) + ", " + std::to_string(length / 1000) + "k tiles, "
                        + kindName(kind) + ", " + searchName(search);
                    // The frame budget holds for the program's own step; the plain search is the reference.
                    if (search == Search::Index)
                        addFigure(timeFigure(label, run, 2.0, "< 2 ms"));
                    else
                        addFigure(timeFigure(label, run, std::nullopt, "reference"));
                }
            }
        }
    }
    return true;
}

const bool registered = registerAll();

} // namespace
} // namespace bench
