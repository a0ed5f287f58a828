#pragma once

// Tiles and pictures for the benchmarks, and the program set up on the headless stage.

#include "fixtures/AppHarness.h"

#include "platform/display/BitmapData.h"
#include "platform/image/PngFile.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace bench {

using pav::BitmapData;
using pav::BitmapDataPtr;
using TileList = std::vector<BitmapDataPtr>;

constexpr int benchTileSize = 16;

enum class TileKind {
    Random, // random opaque pixels: a comparison usually ends at the first pixel
    Adversarial, // all equal but for the last pixel: a comparison reads every pixel
};

inline const char* kindName(TileKind kind)
{
    return kind == TileKind::Random ? "random" : "adversarial";
}

// Distinct tiles of one kind; tile i of a maker is the same in every call.
class TileMaker {
public:
    explicit TileMaker(TileKind kind, int size = benchTileSize, uint32_t seed = 7) : m_kind(kind), m_size(size)
    {
        std::mt19937 random(seed);
        m_base.resize(size_t(size) * size_t(size));
        for (auto& pixel : m_base)
            pixel = 0xFF000000u | (uint32_t(random()) & 0xFFFFFFu);
    }

    BitmapDataPtr tile(uint32_t i) const
    {
        std::vector<uint32_t> pixels = m_base;
        if (m_kind == TileKind::Adversarial) {
            // The last pixel, at the bottom right, tells the tiles apart.
            pixels.back() = 0xFF000000u | (i & 0xFFFFFFu);
        } else {
            std::mt19937 random(i * 2654435761u + 1);
            for (auto& pixel : pixels)
                pixel = 0xFF000000u | (uint32_t(random()) & 0xFFFFFFu);
        }
        return std::make_shared<BitmapData>(m_size, m_size, true, std::move(pixels));
    }

    TileList tiles(uint32_t first, uint32_t count) const
    {
        TileList list;
        list.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            list.push_back(tile(first + i));
        return list;
    }

private:
    TileKind m_kind;
    int m_size;
    std::vector<uint32_t> m_base;
};

// A tile of two colours in soft diagonal bands with a few transparent pixels, distinct for
// each seed: it compresses like a drawn tile rather than like noise.
inline BitmapDataPtr drawnTile(uint32_t seed, int size = benchTileSize)
{
    std::mt19937 random(seed * 2654435761u + 3);
    const uint32_t a = random(), b = random();
    std::vector<uint32_t> pixels(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool band = ((x + y + int(a % 7)) / 4) % 2 == 0;
            pixels[size_t(y) * size_t(size) + size_t(x)]
                = (x + y) % 11 == 0 ? 0u : 0xFF000000u | ((band ? a : b) & 0xFFFFFFu);
        }
    return std::make_shared<BitmapData>(size, size, true, std::move(pixels));
}

// The tiles side by side, `columns` to a row.
inline BitmapDataPtr layOut(const TileList& tiles, int columns, int tileSize = benchTileSize)
{
    const int rows = (int(tiles.size()) + columns - 1) / columns;
    auto picture = std::make_shared<BitmapData>(columns * tileSize, rows * tileSize, true, 0);
    for (size_t i = 0; i < tiles.size(); ++i)
        picture->copyPixels(*tiles[i], tiles[i]->rect(),
                            pav::Point{double(int(i) % columns * tileSize), double(int(i) / columns * tileSize)});
    return picture;
}

class SilencedStdout;

// The program in a folder of its own without a tileset, idle, with the tile size set.
class BenchApp {
public:
    explicit BenchApp(int tileSize = benchTileSize);

    Main& main() { return app->main(); }
    // Runs a tiny export job to its end, so that the program holds the sizes a job reads at its
    // click: the frame steps timed after it then run as the steps of a real job.
    void takeJobSizes();

    pav::test::TempDir dir;
    std::unique_ptr<pav::test::AppHarness> app;
};

// The lookup of the jobs before the index: every entry in turn, the first equal one wins.
inline int64_t linearSearch(Main& main, const TileList& list, const BitmapData& tile, bool listEntryFirst)
{
    for (size_t i = 0; i < list.size(); ++i) {
        const int32_t same
            = listEntryFirst ? main.CompareBitmapData(*list[i], tile) : main.CompareBitmapData(tile, *list[i]);
        if (same == 0)
            return int64_t(i);
    }
    return -1;
}

} // namespace bench

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace bench {

// Sends standard output to /dev/null for its life: the jobs trace lines that would drown
// the benchmark's own output when run thousands of times.
class SilencedStdout {
public:
    SilencedStdout()
    {
        std::cout.flush();
        std::fflush(stdout);
        m_saved = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::close(null);
        }
    }
    ~SilencedStdout()
    {
        std::cout.flush();
        std::fflush(stdout);
        if (m_saved >= 0) {
            ::dup2(m_saved, 1);
            ::close(m_saved);
        }
    }
    SilencedStdout(const SilencedStdout&) = delete;
    SilencedStdout& operator=(const SilencedStdout&) = delete;

private:
    int m_saved = -1;
};

inline BenchApp::BenchApp(int tileSize)
{
    // A picture of one tile, for takeJobSizes: the file list shows only what was there at start.
    pav::image::writePngFile(BitmapData(tileSize, tileSize, true, 0xFF000000u), dir.file("sizes.png"));
    {
        // The start-up load's error trace: there is no tileset file here on purpose.
        SilencedStdout quiet;
        app = std::make_unique<pav::test::AppHarness>(dir.path());
    }
    main().m_tileSizeField->setText(std::to_string(tileSize));
}

inline void BenchApp::takeJobSizes()
{
    app->clickListEntry("sizes.png");
    SilencedStdout quiet;
    // Without a tileset the export stops at its first tile; the sizes stay the job's.
    app->click(*main().m_saveCSVButton);
    for (int frame = 0; frame < 10 && !main().m_loadingFiles.empty(); ++frame)
        app->backend().runFrames(1);
    app->clickListEntry("sizes.png");
}

} // namespace bench
