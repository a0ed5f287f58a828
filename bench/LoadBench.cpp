// Loading an 8192 x 8192 PNG file as the image loader does (decoded from the open file as it
// is read) next to a plain libpng streaming decode of the same file into fresh memory, and the
// peak memory of the load.

#include "BenchTiles.h"
#include "Figures.h"

#include "platform/image/ByteSource.h"
#include "platform/image/PictureDecoder.h"
#include "platform/image/PngFile.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

namespace bench {
namespace {

// Both readers must report exactly this width and height. The test file is loadSide /
// benchTileSize tiles per side, and that division truncates.
constexpr int loadSide = 8192;

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A file that fails to open gives no picture. Success means decoding from the open file yields a
// picture of exactly loadSide by loadSide.
bool loadAsTheLoaderDoes(const std::string& path)
{
    auto file = pav::image::FileSource::open(path);
    auto picture = file ? pav::image::decodePicture(*file) : std::nullopt;
    return picture && picture->width == loadSide && picture->height == loadSide;
}

// libpng alone: the file streamed through its stdio reader into freshly allocated rows.
bool loadWithLibpngAlone(const std::string& path)
{
    // The deleter closes the file on every return, including the error path below.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<unsigned char> pixels;
    std::vector<png_bytep> rows;
    // libpng reports a read error by jumping back here with a nonzero value, so the read structs
    // are destroyed and the load counts as failed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    const size_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // One contiguous buffer of row bytes times height, with each row pointer rowbytes further
    // along. No transforms are set, so each row holds the file's own pixel format.
    pixels.resize(png_get_rowbytes(png, info) * height);
    for (size_t y = 0; y < height; ++y)
        rows.push_back(pixels.data() + y * png_get_rowbytes(png, info));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // Keeps the decoded buffer from being treated as unused, so the decode is not optimised away.
    benchmark::DoNotOptimize(pixels.data());
    return width == loadSide && height == loadSide;
}

void loadAgainstLibpng(benchmark::State& state)
{
    // The temporary folder, and the file in it, live for the whole benchmark.
    pav::test::TempDir dir;
    const std::string path = dir.file("level.png");
    {
        // The tile list lives only in this block, so its memory is freed before any load is
        // measured.
        TileList tiles;
        const int perSide = loadSide / benchTileSize;
        for (int i = 0; i < perSide * perSide; ++i)
            tiles.push_back(drawnTile(uint32_t(i)));
        pav::image::writePngFile(*layOut(tiles, perSide), path);
    }
    // Starting at 1e300 lets the first timing always replace the best value.
    double bestLoader = 1e300, bestLibpng = 1e300, peakMb = 0;
    for (auto _ : state) {
        // In turns, so that both see the same machine.
        auto start = std::chrono::steady_clock::now();
        if (!loadWithLibpngAlone(path))
            state.SkipWithError("libpng could not read the file");
        bestLibpng = std::min(bestLibpng, millisecondsSince(start));

        {
            // On Linux, writing 5 to clear_refs resets the peak resident size (VmHWM) to the
            // current one. Each loader turn therefore measures its own peak, not the libpng
            // turn's.
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
        }
        // Resident size just before the load. The peak minus this is the memory the load added
        // above idle.
        const double before = pav::test::statusKilobytes("VmRSS");
        start = std::chrono::steady_clock::now();
        if (!loadAsTheLoaderDoes(path))
            state.SkipWithError("the loader could not read the file");
        bestLoader = std::min(bestLoader, millisecondsSince(start));
        peakMb = std::max(peakMb, (pav::test::statusKilobytes("VmHWM") - before) / 1024.0);
    }
    state.counters["loader_ms"] = bestLoader;
    state.counters["libpng_ms"] = bestLibpng;
    state.counters["ratio"] = bestLoader / bestLibpng;
    // The largest added peak seen over the three turns.
    state.counters["peak_MiB"] = peakMb;
    // 8192 × 8192 × 4 bytes = 256 MiB, the decoded RGBA picture, as a yardstick for peak_MiB.
    state.counters["picture_MiB"] = double(loadSide) * loadSide * 4 / (1024.0 * 1024.0);
}
BENCHMARK(loadAgainstLibpng)->Name("load/png-file-vs-libpng/8192x8192")->Iterations(3)->Unit(benchmark::kMillisecond);

const bool registered = [] {
    // This must match the name Google Benchmark gives the run with Iterations(3) set.
    const std::string run = "load/png-file-vs-libpng/8192x8192/iterations:3";
    addFigure(counterFigure("loading an 8192 x 8192 PNG file (best of 3)", "ms", run, "loader_ms", std::nullopt,
                            "reference"));
    addFigure(counterFigure("libpng alone, streaming the same file (best of 3)", "ms", run, "libpng_ms", std::nullopt,
                            "reference"));
    // The only figure with a limit: the loader may take at most 1.10 times as long as libpng
    // alone.
    addFigure(counterFigure("loading / libpng alone", "x", run, "ratio", 1.10, "<= 1.10"));
    addFigure(counterFigure("loading 8192 x 8192, peak memory above idle", "MiB", run, "peak_MiB", std::nullopt,
                            "reference"));
    addFigure(
        counterFigure("loading 8192 x 8192, the picture itself", "MiB", run, "picture_MiB", std::nullopt, "reference"));
    return true;
}();

} // namespace
} // namespace bench
