#include "Figures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {
namespace {

std::vector<Figure>& figures()
{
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
    return value;
}

// The console output as usual, and every finished run kept for the table.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            RunResult& result = results[run.benchmark_name()];
            result.realMilliseconds = toMilliseconds(run.GetAdjustedRealTime(), run.time_unit);
            for (const auto& [name, counter] : run.counters)
                result.counters[name] = counter.value;
            order.push_back(run.benchmark_name());
        }
    }

    Results results;
    std::vector<std::string> order;
};

std::string formatValue(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value);
    return text;
}

void printTable(const RecordingReporter& reporter)
{
    std::printf("\n| figure | value | target | met |\n|---|---|---|---|\n");
    std::vector<std::string> described;
    for (const auto& figure : figures()) {
        described.insert(described.end(), figure.runs.begin(), figure.runs.end());
        const bool complete = std::all_of(figure.runs.begin(), figure.runs.end(),
                                          [&](const std::string& run) { return reporter.results.count(run) > 0; });
        if (!complete)
            continue;
        const double value = figure.value(reporter.results);
        const char* met = !figure.limit ? "-" : value <= *figure.limit ? "yes" : "NO";
        std::printf("| %s | %s %s | %s | %s |\n", figure.label.c_str(), formatValue(value).c_str(), figure.unit.c_str(),
                    figure.target.c_str(), met);
    }
    // Benchmarks added without a figure still get a row of their time.
    for (const auto& name : reporter.order) {
        if (std::find(described.begin(), described.end(), name) == described.end())
            std::printf("| %s | %s ms | - | - |\n", name.c_str(),
                        formatValue(reporter.results.at(name).realMilliseconds).c_str());
    }
    std::fflush(stdout);
}

} // namespace

bool addFigure(Figure figure)
{
    figures().push_back(std::move(figure));
    return true;
}

Figure timeFigure(std::string label, std::string run, std::optional<double> limitMs, std::string target)
{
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
                      return found == counters.end() ? 0.0 : found->second;
                  },
                  limit,
                  std::move(target)};
}

} // namespace bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::printTable(reporter);
    benchmark::Shutdown();
    return 0;
}
