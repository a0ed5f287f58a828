// The whole work of laying out the tileset of a growing job (TilesetLayout: the room reserved,
// every tile laid out, the tileset handed over), next to a plain memcpy of the tileset's bytes
// into fresh memory: the least that making a new tileset of that size can cost.

#include "BenchTiles.h"
#include "Figures.h"

#include "optimizer/TilesetLayout.h"
#include "platform/display/LargeAllocation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace bench {
namespace {

constexpr int layoutWidth = 1024;

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The list of the growing jobs' tiles: kept for the repetitions of one size only, as the
// largest holds a gigabyte.
const TileList& drawnTiles(size_t count)
{
    static TileList tiles;
    if (tiles.size() != count) {
        tiles.clear();
        for (size_t i = 0; i < count; ++i)
            tiles.push_back(drawnTile(uint32_t(i)));
    }
    return tiles;
}

BitmapDataPtr layOutTileset(const TileList& tiles)
{
    TilesetLayout layout(benchTileSize, layoutWidth, tiles.size(), 0);
    layout.follow(tiles, 0);
    return layout.finish(tiles);
}

// Three turns of each, one after the other, so that both meet the same load and the same state
// of the machine's memory; the median of each counts.
void layoutAgainstMemcpy(benchmark::State& state)
{
    const TileList& tiles = drawnTiles(size_t(state.range(0)));
    const BitmapDataPtr source = layOutTileset(tiles);
    const size_t bytes = size_t(source->width()) * size_t(source->height()) * sizeof(uint32_t);
    std::vector<double> layoutMs, memcpyMs, ratios;
    for (auto _ : state) {
        for (int turn = 0; turn < 3; ++turn) {
            auto start = std::chrono::steady_clock::now();
            void* copy = pav::allocateLarge(bytes);
            std::memcpy(copy, source->pixels(), bytes);
            memcpyMs.push_back(millisecondsSince(start));
            benchmark::DoNotOptimize(copy);
            pav::releaseLarge(copy, bytes);

            start = std::chrono::steady_clock::now();
            BitmapDataPtr tileset = layOutTileset(tiles);
            layoutMs.push_back(millisecondsSince(start));
            if (tileset->height() != source->height() || std::memcmp(tileset->pixels(), source->pixels(), bytes) != 0)
                state.SkipWithError("the layout differs from the first");
            ratios.push_back(layoutMs.back() / memcpyMs.back());
        }
    }
    state.counters["layout_ms"] = median(layoutMs);
    state.counters["memcpy_ms"] = median(memcpyMs);
    state.counters["ratio"] = median(ratios);
    state.counters["MiB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(layoutAgainstMemcpy)
    ->Name("job/tileset-layout-vs-memcpy")
    ->Arg(65537)
    ->Arg(1048576)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

const bool registered = [] {
    for (const auto& [count, label] :
         {std::pair<const char*, const char*>{"65537", "65,537"}, {"1048576", "1,048,576"}}) {
        const std::string run = std::string("job/tileset-layout-vs-memcpy/") + count + "/iterations:1";
        const std::string name = std::string("tileset of ") + label + " tiles, ";
        addFigure(counterFigure(name + "laid out (the whole rebuild, median of 3)", "ms", run, "layout_ms",
                                std::nullopt, "reference"));
        addFigure(counterFigure(name + "memcpy into fresh memory (median of 3)", "ms", run, "memcpy_ms", std::nullopt,
                                "reference"));
        addFigure(counterFigure(name + "layout / memcpy", "x", run, "ratio", 1.5, "<= 1.5"));
    }
    return true;
}();

} // namespace
} // namespace bench
