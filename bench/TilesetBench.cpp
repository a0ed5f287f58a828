// The cut of a 4096 x 4096 tileset, saving it (PNGencode next to zlib alone) and loading it.

#include "BenchTiles.h"
#include "Figures.h"

#include "platform/core/ByteArray.h"
#include "platform/display/Bitmap.h"
#include "platform/image/PictureDecoder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <zlib.h>

namespace bench {
namespace {

// With 16-pixel tiles this gives 256 tiles per side, so 65,536 tiles in all.
constexpr int tilesetSide = 4096;

// A tileset as the append job lays one out: 65,536 distinct drawn tiles of 16 pixels.
const BitmapDataPtr& bigTileset()
{
    // Built on the first call only and shared by every benchmark here, so drawing the tiles is
    // never timed.
    static const BitmapDataPtr tileset = [] {
        TileList tiles;
        const int perSide = tilesetSide / benchTileSize;
        for (int i = 0; i < perSide * perSide; ++i)
            tiles.push_back(drawnTile(uint32_t(i)));
        return layOut(tiles, perSide);
    }();
    return tileset;
}

void cutTileset(benchmark::State& state)
{
    BenchApp app;
    Main& main = app.main();
    // Each iteration cuts the same bitmap again from scratch.
    main.m_uniqueTilesBmp = std::make_shared<pav::Bitmap>(bigTileset());
    for (auto _ : state)
        main.LoadUniqueTilesIntoProcessTiles();
    // Reports the tile count from the last cut, as a check that the cut found every tile.
    state.counters["tiles"] = double(main.m_uniqueTilesArray->size());
}
BENCHMARK(cutTileset)->Name("cut/4096x4096/16px")->Unit(benchmark::kMillisecond);

// The rows PNGencode compresses: filter byte 0, then RGBA.
std::vector<uint8_t> filteredRows(const BitmapData& bitmap)
{
    std::vector<uint8_t> rows;
    // An exact reserve: one filter byte plus 4 bytes per pixel for each row. For 4096 × 4096 that
    // is 4096 × 16,385 = 67,112,960 bytes.
    rows.reserve(size_t(bitmap.height()) * (1 + 4 * size_t(bitmap.width())));
    for (int y = 0; y < bitmap.height(); ++y) {
        rows.push_back(0);
        const uint32_t* row = bitmap.pixels() + size_t(y) * size_t(bitmap.width());
        for (int x = 0; x < bitmap.width(); ++x) {
            const uint32_t p = row[x];
            // 0xAARRGGBB becomes the bytes R, G, B, A. For example, 0x80FF0000 gives FF 00 00 80.
            rows.insert(rows.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
    }
    return rows;
}

// PNGencode and compress2 at level 8 on the same raw rows, taken in turns so that both meet
// the same load on a shared machine; the best time of each counts.
void pngEncodeAgainstZlib(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const BitmapData& tileset = *bigTileset();
    const auto rows = filteredRows(tileset);
    // compressBound is the worst-case output size for this input, so compress2 can never run out
    // of room.
    std::vector<uint8_t> output(compressBound(uLong(rows.size())));
    double bestEncode = 1e300, bestZlib = 1e300;
    size_t encodedBytes = 0;
    uLongf zlibBytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        encodedBytes = Main::PNGencode(tileset)->length();
        bestEncode = std::min(bestEncode, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        // compress2 overwrites zlibBytes with the compressed length, so the capacity must be
        // restored before each call.
        zlibBytes = uLongf(output.size());
        if (compress2(output.data(), &zlibBytes, rows.data(), uLong(rows.size()), 8) != Z_OK)
            state.SkipWithError("compress2 failed");
        bestZlib = std::min(bestZlib, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    state.counters["PNGencode_ms"] = bestEncode;
    state.counters["compress2_ms"] = bestZlib;
    // For example, 110 ms against 100 ms gives 10%, which is just within the limit.
    state.counters["overhead_pct"] = (bestEncode - bestZlib) / bestZlib * 100.0;
    state.counters["png_bytes"] = double(encodedBytes);
    state.counters["zlib_bytes"] = double(zlibBytes);
}
BENCHMARK(pngEncodeAgainstZlib)
    ->Name("png/PNGencode-vs-compress2/4096x4096")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void pngDecode(benchmark::State& state)
{
    const auto encoded = Main::PNGencode(*bigTileset());
    // Copied once outside the loop, so only decoding is timed.
    const std::vector<unsigned char> bytes(encoded->bytes().begin(), encoded->bytes().end());
    for (auto _ : state) {
        auto picture = pav::image::decodePicture(bytes);
        if (!picture || picture->width != tilesetSide)
            state.SkipWithError("the tileset did not decode");
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(pngDecode)->Name("png/load/4096x4096")->Unit(benchmark::kMillisecond);

const bool registered = [] {
    addFigure(timeFigure("cut of a 4096 x 4096 tileset, 16-px tiles", "cut/4096x4096/16px", std::nullopt, "reference"));
    // This must match the run name that Iterations(5) produces.
    const std::string png = "png/PNGencode-vs-compress2/4096x4096/iterations:5";
    addFigure(counterFigure("PNGencode of a 4096 x 4096 tileset (best of 5)", "ms", png, "PNGencode_ms", std::nullopt,
                            "reference"));
    addFigure(counterFigure("compress2 level 8 alone, same rows (best of 5)", "ms", png, "compress2_ms", std::nullopt,
                            "reference"));
    addFigure(counterFigure("PNGencode overhead vs compress2", "%", png, "overhead_pct", 10.0, "<= 10%"));
    addFigure(timeFigure("loading a 4096 x 4096 PNG (decodePicture)", "png/load/4096x4096", std::nullopt, "reference"));
    return true;
}();

} // namespace
} // namespace bench
