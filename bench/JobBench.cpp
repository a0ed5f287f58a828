// The append job on the headless stage: the frame times while it runs on a 4096 x 4096 map,
// the frame times of jobs whose every cell is a new tile and of the job after them, and the
// peak memory of appending an 8192 x 8192 map.

#include "BenchTiles.h"
#include "Figures.h"

#include "platform/image/ByteSource.h"
#include "platform/image/PictureDecoder.h"
#include "platform/image/PngFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace bench {
namespace {

constexpr int poolSize = 4096;

// A map of side × side pixels whose cells are drawn at random from a pool of tiles, and a
// small tileset of 16 of those tiles.
void writeJobFiles(const pav::test::TempDir& dir, int side)
{
    std::mt19937 random(17);
    TileList pool;
    for (int i = 0; i < poolSize; ++i)
        pool.push_back(drawnTile(uint32_t(i)));
    const int perSide = side / benchTileSize;
    TileList cells;
    for (int i = 0; i < perSide * perSide; ++i)
        cells.push_back(pool[random() % pool.size()]);
    pav::image::writePngFile(*layOut(cells, perSide), dir.file("map.png"));
    pav::image::writePngFile(*layOut(TileList(pool.begin(), pool.begin() + 16), 16), dir.file("optimizedTileset.png"));
}

// The program on those files with map.png selected, ready for the click.
std::unique_ptr<pav::test::AppHarness> startJob(const pav::test::TempDir& dir)
{
    auto app = std::make_unique<pav::test::AppHarness>(dir.path());
    app->main().m_tileSizeField->setText(std::to_string(benchTileSize));
    app->main().m_tileSetWidthField->setText("1024");
    app->clickListEntry("map.png");
    return app;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The frame times of one run of the append job.
struct JobFrames {
    std::vector<double> frames;
    double clickMs = 0;
    size_t tiles = 0;
    std::string failure;
};

// Clicks "Append unique tiles" and lets frames pass until the job is done.
JobFrames runAppendJob(pav::test::AppHarness& app)
{
    JobFrames run;
    Main& main = app.main();
    const auto clicked = std::chrono::steady_clock::now();
    app.click(*main.m_addUniqueTilesButton);
    run.clickMs = millisecondsSince(clicked);
    while (!main.m_loadingFiles.empty() && run.frames.size() < 100000) {
        const auto start = std::chrono::steady_clock::now();
        app.backend().runFrames(1);
        run.frames.push_back(millisecondsSince(start));
    }
    run.tiles = main.m_uniqueTilesArray ? main.m_uniqueTilesArray->size() : 0;
    if (main.m_progressLabel->text() != "Processing Done: " + std::to_string(run.tiles) + " tiles.")
        run.failure = main.m_progressLabel->text();
    return run;
}

JobFrames runAppendJob(const pav::test::TempDir& dir)
{
    return runAppendJob(*startJob(dir));
}

// The last frame lays the tileset out again and releases the map: shown apart, and the row
// steps before it on their own.
void reportFrames(benchmark::State& state, const JobFrames& run)
{
    if (!run.failure.empty())
        state.SkipWithError(run.failure.c_str());
    std::vector<double> frames = run.frames;
    state.counters["last_frame_ms"] = frames.empty() ? 0 : frames.back();
    state.counters["worst_frame_at"] = double(std::max_element(frames.begin(), frames.end()) - frames.begin());
    state.counters["frames"] = double(frames.size());
    state.counters["click_ms"] = run.clickMs;
    state.counters["tiles"] = double(run.tiles);
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames.empty() ? 0 : frames[frames.size() / 2];
    state.counters["p99_ms"] = frames.empty() ? 0 : frames[frames.size() * 99 / 100];
    state.counters["worst_ms"] = frames.empty() ? 0 : frames.back();
    std::vector<double> steps(run.frames.begin(), run.frames.end() - (run.frames.empty() ? 0 : 1));
    std::sort(steps.begin(), steps.end());
    state.counters["step_median_ms"] = steps.empty() ? 0 : steps[steps.size() / 2];
}

void appendFrames(benchmark::State& state)
{
    pav::test::TempDir dir;
    writeJobFiles(dir, 4096);
    JobFrames run;
    for (auto _ : state)
        run = runAppendJob(dir);
    reportFrames(state, run);
}
BENCHMARK(appendFrames)->Name("job/append-frames/4096x4096")->Iterations(1)->Unit(benchmark::kMillisecond);

// A job in which the list really grows: a map of width x height pixels whose cells are drawn
// from `distinct` tiles, each of them in the map at least once and none in the tileset, so
// every one is added and nothing is cut back. And the map of the job after it, next.png: one
// row of those tiles, all in the list by then.
void writeGrowingJobFiles(const pav::test::TempDir& dir, int width, int height, int distinct)
{
    std::mt19937 random(23);
    const int columns = width / benchTileSize, rows = height / benchTileSize;
    TileList pool;
    for (int i = 0; i < distinct; ++i)
        pool.push_back(drawnTile(uint32_t(poolSize + i)));
    pav::image::writePngFile(*layOut(TileList(pool.begin(), pool.begin() + columns), columns), dir.file("next.png"));
    TileList cells;
    for (int i = 0; i < columns * rows; ++i)
        cells.push_back(i < distinct ? pool[size_t(i)] : pool[random() % pool.size()]);
    std::shuffle(cells.begin(), cells.end(), random);
    pool.clear();
    pav::image::writePngFile(*layOut(cells, columns), dir.file("map.png"));
    pav::image::writePngFile(*layOut(TileList{drawnTile(0)}, 1), dir.file("optimizedTileset.png"));
}

// Written once for all repetitions: the largest map takes a minute to make.
const pav::test::TempDir& growingJobFiles(int width, int height, int distinct)
{
    static std::map<std::tuple<int, int, int>, std::unique_ptr<pav::test::TempDir>> written;
    auto& dir = written[{width, height, distinct}];
    if (!dir) {
        dir = std::make_unique<pav::test::TempDir>();
        writeGrowingJobFiles(*dir, width, height, distinct);
    }
    return *dir;
}

// The load's decode as the image loader does it, from the open file; the median of three.
double decodeMilliseconds(const std::string& path)
{
    std::vector<double> times;
    for (int turn = 0; turn < 3; ++turn) {
        const auto start = std::chrono::steady_clock::now();
        auto file = pav::image::FileSource::open(path);
        const auto picture = file ? pav::image::decodePicture(*file) : std::nullopt;
        times.push_back(millisecondsSince(start));
        if (!picture)
            return -1;
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

void growingJobFrames(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1)), distinct = int(state.range(2));
    const pav::test::TempDir& dir = growingJobFiles(width, height, distinct);
    JobFrames run, next;
    double nextDecodeMs = 0;
    for (auto _ : state) {
        auto app = startJob(dir);
        run = runAppendJob(*app);
        // The job after it, on the tileset just laid out: its click loads next.png, whose
        // decode is timed on its own, and finds the list already cut.
        app->clickListEntry("map.png");
        app->clickListEntry("next.png");
        next = runAppendJob(*app);
        nextDecodeMs = decodeMilliseconds(dir.file("next.png"));
    }
    reportFrames(state, run);
    state.counters["next_click_ms"] = next.clickMs;
    state.counters["next_decode_ms"] = nextDecodeMs;
    state.counters["next_click_without_decode_ms"] = next.clickMs - nextDecodeMs;
    state.counters["next_worst_ms"]
        = next.frames.empty() ? 0 : *std::max_element(next.frames.begin(), next.frames.end());
    state.counters["next_tiles"] = double(next.tiles);
    if (!next.failure.empty() || nextDecodeMs < 0)
        state.SkipWithError(("the next job: " + next.failure).c_str());
}
BENCHMARK(growingJobFrames)
    ->Name("job/growing-frames")
    ->Args({4096, 4096, 65536})
    ->Args({15360, 2304, 65536})
    // With the one tile of the tileset: 1,048,576 tiles, as many as a bitmap can hold.
    ->Args({16384, 16384, 1048575})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

struct MemoryReport {
    double baselineKb = -1;
    double peakKb = -1;
    double tiles = 0;
    bool done = false;
};

// In a child process, so that nothing the benchmark program holds counts: the peak resident
// size (VmHWM, reset through /proc/self/clear_refs) over the resident size before the click.
MemoryReport measureAppendInChild(int side)
{
    pav::test::TempDir dir;
    writeJobFiles(dir, side);
    auto app = startJob(dir);
    Main& main = app->main();
    MemoryReport report;
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    report.baselineKb = pav::test::statusKilobytes("VmRSS");
    app->click(*main.m_addUniqueTilesButton);
    for (int frame = 0; !main.m_loadingFiles.empty() && frame < 100000; ++frame)
        app->backend().runFrames(1);
    report.peakKb = pav::test::statusKilobytes("VmHWM");
    report.tiles = main.m_uniqueTilesArray ? double(main.m_uniqueTilesArray->size()) : 0;
    report.done = main.m_progressLabel->text().rfind("Processing Done: ", 0) == 0;
    return report;
}

void appendPeakMemory(benchmark::State& state)
{
    constexpr int side = 8192;
    MemoryReport report;
    for (auto _ : state) {
        int channel[2];
        if (::pipe(channel) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        std::cout.flush();
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            MemoryReport measured;
            {
                SilencedStdout quiet;
                measured = measureAppendInChild(side);
            }
            const ssize_t written = ::write(channel[1], &measured, sizeof measured);
            ::_exit(written == ssize_t(sizeof measured) ? 0 : 1);
        }
        ::close(channel[1]);
        const ssize_t got = ::read(channel[0], &report, sizeof report);
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (got != ssize_t(sizeof report) || !report.done)
            state.SkipWithError("the append job in the child did not finish");
    }
    const double rawMb
        = (double(side) * side * 4 + report.tiles * benchTileSize * benchTileSize * 4) / (1024.0 * 1024.0);
    const double peakMb = (report.peakKb - report.baselineKb) / 1024.0;
    state.counters["peak_MiB"] = peakMb;
    state.counters["raw_MiB"] = rawMb;
    state.counters["ratio"] = peakMb / rawMb;
    state.counters["tiles"] = report.tiles;
}
BENCHMARK(appendPeakMemory)->Name("job/append-peak-memory/8192x8192")->Iterations(1)->Unit(benchmark::kMillisecond);

const bool registered = [] {
    const std::string frames = "job/append-frames/4096x4096/iterations:1";
    addFigure(
        counterFigure("append job on 4096 x 4096, median frame", "ms", frames, "median_ms", 33.3, "< 33 ms (30 fps)"));
    addFigure(
        counterFigure("append job on 4096 x 4096, worst frame", "ms", frames, "worst_ms", 33.3, "< 33 ms (30 fps)"));
    addFigure(counterFigure("append job on 4096 x 4096, the click (load + cut)", "ms", frames, "click_ms", std::nullopt,
                            "reference"));
    struct Growing {
        const char* args;
        const char* name;
        const char* tiles;
    };
    for (const Growing& growing :
         {Growing{"4096/4096/65536", "4096 x 4096", "65,536"}, Growing{"15360/2304/65536", "15360 x 2304", "65,536"},
          Growing{"16384/16384/1048575", "16384 x 16384", "1,048,575"}}) {
        const std::string run = std::string("job/growing-frames/") + growing.args + "/iterations:1";
        const std::string label = std::string("growing job on ") + growing.name + ", " + growing.tiles + " new tiles, ";
        const bool square = std::string(growing.name) == "4096 x 4096";
        addFigure(counterFigure(label + "median frame", "ms", run, "median_ms",
                                square ? std::optional<double>(2.0) : std::nullopt, square ? "<= 2 ms" : "reference"));
        addFigure(counterFigure(label + "99th percentile frame", "ms", run, "p99_ms", 33.3, "< 33 ms (30 fps)"));
        addFigure(counterFigure(label + "worst frame", "ms", run, "worst_ms", 33.3, "< 33 ms (30 fps)"));
        addFigure(counterFigure(label + "rebuild (last) frame", "ms", run, "last_frame_ms", 33.3, "< 33 ms (30 fps)"));
        addFigure(counterFigure(label + "the click (load + cut)", "ms", run, "click_ms", std::nullopt, "reference"));
        const std::string next = std::string("the job after the growing job on ") + growing.name + ", ";
        addFigure(counterFigure(next + "the click without the decode", "ms", run, "next_click_without_decode_ms",
                                square ? std::optional<double>(33.3) : std::nullopt,
                                square ? "< 33 ms (one frame)" : "reference"));
        addFigure(
            counterFigure(next + "decoding its map alone", "ms", run, "next_decode_ms", std::nullopt, "reference"));
        addFigure(counterFigure(next + "worst frame", "ms", run, "next_worst_ms", std::nullopt, "reference"));
    }
    const std::string memory = "job/append-peak-memory/8192x8192/iterations:1";
    addFigure(counterFigure("append 8192 x 8192, peak memory above idle", "MiB", memory, "peak_MiB", std::nullopt,
                            "reference"));
    addFigure(
        counterFigure("append 8192 x 8192, raw image + list", "MiB", memory, "raw_MiB", std::nullopt, "reference"));
    addFigure(counterFigure("append 8192 x 8192, peak / (raw image + list)", "x", memory, "ratio", 2.0, "<= 2"));
    return true;
}();

} // namespace
} // namespace bench
