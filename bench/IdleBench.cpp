// The untouched window: the real program in its real window, in a forked child, with nothing
// loaded and no input. Needs an X server (scripts/bench starts one when DISPLAY is unset).

#include "Figures.h"

#include "platform/backend/sdl/SdlBackend.h"
#include "shell/ApplicationMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace bench;

namespace {

struct IdleReport {
    double presentsPerSecond = 0;
    double cpuPercent = 0;
};

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the program; a watcher thread measures it after it has settled and ends the process.
[[noreturn]] void measureInChild(int channel)
{
    constexpr auto settle = std::chrono::seconds(3), measured = std::chrono::seconds(20);
    // The program works in the folder that holds its assets.
    std::filesystem::current_path(std::filesystem::path(PAVRELLE_TEST_FONT).parent_path().parent_path());
    auto backend = std::make_unique<pav::SdlBackend>();
    const pav::SdlBackend& sdl = *backend;
    pav::installBackend(std::move(backend));
    std::thread watcher([&] {
        std::this_thread::sleep_for(settle);
        const uint64_t presents = sdl.presents();
        const double cpu = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(measured);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        IdleReport report{double(sdl.presents() - presents) / seconds, 100 * (processCpuSeconds() - cpu) / seconds};
        const bool written = ::write(channel, &report, sizeof report) == ssize_t(sizeof report);
        ::_exit(written ? 0 : 1);
    });
    ApplicationMain::initializeClasses();
    ApplicationMain::main();
    ::_exit(1); // the window closed before the measurement ended
}

void idleWindow(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    IdleReport report;
    for (auto _ : state) {
        int channel[2];
        if (::pipe(channel) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            measureInChild(channel[1]);
        }
        ::close(channel[1]);
        const ssize_t got = ::read(channel[0], &report, sizeof report);
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (got != ssize_t(sizeof report))
            state.SkipWithError("the window in the child did not run its measured time");
    }
    state.counters["presents_per_s"] = report.presentsPerSecond;
    state.counters["cpu_percent"] = report.cpuPercent;
}
BENCHMARK(idleWindow)->Name("window/idle")->Iterations(1)->Unit(benchmark::kMillisecond);

const bool registered = [] {
    const std::string run = "window/idle/iterations:1";
    addFigure(counterFigure("idle presents per second", "", run, "presents_per_s", 0.0, "0"));
    addFigure(counterFigure("idle CPU (% of a core)", "%", run, "cpu_percent", 1.0, "< 1 %"));
    return true;
}();

} // namespace
