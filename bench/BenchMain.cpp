/*
 * Runs every registered Google Benchmark through a reporter that prints the usual console output
 * and also records each finished iteration run, keyed by repetition and benchmark name. After the
 * runs, a markdown table is printed. Each figure added through addFigure reads its value from
 * every repetition that recorded all of its runs, and the median, range and load span of those
 * values are shown against its limit. Benchmarks that no figure reads get a plain time row.
 * Figures must be added before printTable runs, which registration at static initialisation
 * satisfies.
 */
#include "Figures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {
namespace {

std::vector<Figure>& figures()
{
    // A function-local static, so figures added from other files' static initialisers find the
    // vector constructed whatever the initialisation order.
    static std::vector<Figure> all;
    return all;
}

double toMilliseconds(double value, benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond:
        return value / 1e6;
    case benchmark::kMicrosecond:
        return value / 1e3;
    case benchmark::kMillisecond:
        return value;
    case benchmark::kSecond:
        return value * 1e3;
    }
    // Reached only for a unit outside the four cases, which is returned unchanged.
    return value;
}

// The machine's load average over the last minute.
double loadNow()
{
    // Stays 0 when the file cannot be opened or its first number cannot be read.
    double load = 0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
}

// The console output as usual, and every finished run kept for the table: one result per
// repetition (--benchmark_repetitions).
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // Aggregate rows and failed runs are skipped, so only real per-repetition results
            // reach the table.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.benchmark_name();
            // Keeps the order in which names were first seen, for the rows of benchmarks without a
            // figure.
            if (std::find(order.begin(), order.end(), name) == order.end())
                order.push_back(name);
            // A negative repetition index is folded into repetition 0.
            const auto repetition = size_t(std::max<int64_t>(run.repetition_index, 0));
            if (repetitions.size() <= repetition)
                repetitions.resize(repetition + 1);
            RunResult& result = repetitions[repetition][name];
            result.realMilliseconds = toMilliseconds(run.GetAdjustedRealTime(), run.time_unit);
            for (const auto& [counterName, counter] : run.counters)
                result.counters[counterName] = counter.value;
            result.load = loadNow();
        }
    }

    std::vector<Results> repetitions;
    std::vector<std::string> order;
};

// The median and range of a figure over the repetitions in which all its runs ran, and the
// range of the machine's load while they ran.
struct Spread {
    double median = 0, low = 0, high = 0;
    double lowLoad = 0, highLoad = 0;
    size_t runs = 0;
};

Spread spreadOf(std::vector<double> values, const std::vector<double>& loads)
{
    Spread spread;
    spread.runs = values.size();
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // For sorted {1, 2, 3, 4}, n is 4, so the median is (2 + 3) / 2 = 2.5. For {1, 2, 3} it is
    // values[1] = 2.
    spread.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    spread.low = values.front();
    spread.high = values.back();
    // The loads list may be longer than the values list, since a figure pushes one load per run it
    // reads.
    spread.lowLoad = *std::min_element(loads.begin(), loads.end());
    spread.highLoad = *std::max_element(loads.begin(), loads.end());
    return spread;
}

std::string formatValue(double value)
{
    char text[32];
    // Fewer decimals for larger values: 123.4 prints "123", 12.34 prints "12.3" and 1.234 prints
    // "1.23".
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value);
    return text;
}

void printRow(const std::string& label, const std::string& unit, const Spread& spread, const std::string& target,
              const char* met)
{
    char load[32];
    // Equal loads print as a single number rather than a range.
    if (spread.lowLoad == spread.highLoad)
        std::snprintf(load, sizeof load, "%.1f", spread.lowLoad);
    else
        std::snprintf(load, sizeof load, "%.1f to %.1f", spread.lowLoad, spread.highLoad);
    std::printf("| %s | %s %s | %s to %s | %zu | %s | %s | %s |\n", label.c_str(), formatValue(spread.median).c_str(),
                unit.c_str(), formatValue(spread.low).c_str(), formatValue(spread.high).c_str(), spread.runs, load,
                target.c_str(), met);
}

// One row per figure: the median over the repetitions, the lowest and highest value, the
// number of repetitions and the machine's load (over the last minute, read as its runs were
// reported: after all repetitions of a benchmark); the target is met when the median meets it.
void printTable(const RecordingReporter& reporter)
{
    std::printf("\n| figure | median | range | runs | load | target | met |\n|---|---|---|---|---|---|---|\n");
    std::vector<std::string> described;
    for (const auto& figure : figures()) {
        described.insert(described.end(), figure.runs.begin(), figure.runs.end());
        std::vector<double> values, loads;
        for (const Results& results : reporter.repetitions) {
            // A repetition counts only if every run the figure reads was recorded in it, so
            // value() never asks for a missing run.
            const bool complete = std::all_of(figure.runs.begin(), figure.runs.end(),
                                              [&](const std::string& run) { return results.count(run) > 0; });
            if (!complete)
                continue;
            values.push_back(figure.value(results));
            for (const auto& run : figure.runs)
                loads.push_back(results.at(run).load);
        }
        if (values.empty())
            continue;
        const Spread spread = spreadOf(values, loads);
        // With no limit the cell is "-"; a median of 30 against a limit of 33.3 gives "yes", and
        // 40 gives "NO".
        const char* met = !figure.limit ? "-" : spread.median <= *figure.limit ? "yes" : "NO";
        printRow(figure.label, figure.unit, spread, figure.target, met);
    }
    // Benchmarks added without a figure still get a row of their time.
    for (const auto& name : reporter.order) {
        if (std::find(described.begin(), described.end(), name) != described.end())
            continue;
        std::vector<double> values, loads;
        for (const Results& results : reporter.repetitions) {
            if (const auto found = results.find(name); found != results.end()) {
                values.push_back(found->second.realMilliseconds);
                loads.push_back(found->second.load);
            }
        }
        // Each name here came from a recorded run, so at least one repetition supplies a value.
        printRow(name, "ms", spreadOf(values, loads), "-", "-");
    }
    std::fflush(stdout);
}

} // namespace

bool addFigure(Figure figure)
{
    // Registration order is the row order of the table.
    figures().push_back(std::move(figure));
    return true;
}

Figure timeFigure(std::string label, std::string run, std::optional<double> limitMs, std::string target)
{
    // The run name is captured by value. results.at throws for a missing run, which printTable's
    // completeness check rules out.
    return Figure{std::move(label),
                  "ms",
                  {run},
                  [run](const Results& results) { return results.at(run).realMilliseconds; },
                  limitMs,
                  std::move(target)};
}

Figure counterFigure(std::string label, std::string unit, std::string run, std::string counter,
                     std::optional<double> limit, std::string target)
{
    return Figure{std::move(label),
                  std::move(unit),
                  {run},
                  [run, counter](const Results& results) {
                      const auto& counters = results.at(run).counters;
                      const auto found = counters.find(counter);
                      // A counter the run did not set reads as 0.
                      return found == counters.end() ? 0.0 : found->second;
                  },
                  limit,
                  std::move(target)};
}

} // namespace bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Unrecognised flags end the program with 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The table comes after every benchmark has been reported, before Shutdown.
    bench::printTable(reporter);
    benchmark::Shutdown();
    return 0;
}
