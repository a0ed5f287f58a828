// The file list in a folder of 20,000 files on the headless stage: entering the folder (the
// listing and the layout after it), the layout alone, a click that selects a file deep down,
// and drawing the window.

#include "Figures.h"

#include "fixtures/AppHarness.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

namespace bench {
namespace {

constexpr int fileCount = 20000;

// A folder "many" of 20,000 empty files beside nothing else, made once for every benchmark.
const pav::test::TempDir& bigFolder()
{
    static const pav::test::TempDir dir;
    static const bool made = [] {
        std::filesystem::create_directory(dir.path() / "many");
        for (int i = 0; i < fileCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "map%05d.png", i);
            std::FILE* file = std::fopen((dir.path() / "many" / name).c_str(), "wb");
            if (file)
                std::fclose(file);
        }
        return true;
    }();
    (void)made;
    return dir;
}

// The program started beside the folder, showing its 20,000 files.
std::unique_ptr<pav::test::AppHarness> startInBigFolder()
{
    auto app = std::make_unique<pav::test::AppHarness>(bigFolder().path());
    app->clickListEntry("many");
    return app;
}

// The ".." line, clicked at its middle.
void goUp(pav::test::AppHarness& app)
{
    const pav::TextField& list = *app.main().m_inputFiles;
    const pav::Point at = list.localToGlobal({list.width() / 2, list.textHeight() / list.numLines() / 2});
    app.backend().click(at.x, at.y);
}

void enterFolder(benchmark::State& state)
{
    pav::test::AppHarness app(bigFolder().path());
    for (auto _ : state) {
        app.clickListEntry("many");
        state.PauseTiming();
        if (app.main().m_inputFiles->numLines() != fileCount + 1)
            state.SkipWithError("the list does not show the folder");
        goUp(app);
        state.ResumeTiming();
    }
}
BENCHMARK(enterFolder)->Name("browser/enter-folder/20000")->Unit(benchmark::kMillisecond);

void layout(benchmark::State& state)
{
    auto app = startInBigFolder();
    for (auto _ : state)
        app->main().OnResize(nullptr);
}
BENCHMARK(layout)->Name("browser/layout/20000")->Unit(benchmark::kMillisecond);

void clickDeepDown(benchmark::State& state)
{
    auto app = startInBigFolder();
    // Each click toggles the same file, so the selection never grows.
    for (auto _ : state)
        app->clickListLine(12345);
    benchmark::DoNotOptimize(app->main().m_selectedFiles.size());
}
BENCHMARK(clickDeepDown)->Name("browser/click-line-12345/20000")->Unit(benchmark::kMillisecond);

void drawWindow(benchmark::State& state)
{
    auto app = startInBigFolder();
    app->clickListLine(5);
    for (auto _ : state)
        benchmark::DoNotOptimize(app->backend().screenshot());
}
BENCHMARK(drawWindow)->Name("browser/draw-window/20000")->Unit(benchmark::kMillisecond);

const bool registered = [] {
    addFigure(
        timeFigure("file list of 20,000 files: entering the folder", "browser/enter-folder/20000", 100.0, "< 100 ms"));
    addFigure(timeFigure("file list of 20,000 files: layout", "browser/layout/20000", 33.3, "< 33 ms (one frame)"));
    addFigure(timeFigure("file list of 20,000 files: a click on line 12,345", "browser/click-line-12345/20000", 33.3,
                         "< 33 ms (one frame)"));
    addFigure(timeFigure("file list of 20,000 files: drawing the window", "browser/draw-window/20000", 33.3,
                         "< 33 ms (one frame)"));
    return true;
}();

} // namespace
} // namespace bench
