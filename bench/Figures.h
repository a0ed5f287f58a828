#pragma once

// The table printed after the run: each figure reads its value from the finished runs.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct RunResult {
    double realMilliseconds = 0; // per iteration
    std::map<std::string, double> counters;
    double load = 0; // the machine's load over the last minute when the run ended
};

using Results = std::map<std::string, RunResult>;

struct Figure {
    std::string label;
    std::string unit; // printed after the value
    std::vector<std::string> runs; // the runs it reads; a figure whose runs did not all run is left out
    std::function<double(const Results&)> value;
    // The value meets its target when it is at most this; none for a reference figure.
    std::optional<double> limit;
    std::string target;
};

// Adds a row to the table; returns true so that a file can register at static initialisation.
bool addFigure(Figure figure);

// A run's real time per iteration, in milliseconds.
Figure timeFigure(std::string label, std::string run, std::optional<double> limitMs, std::string target);
// One counter of a run.
Figure counterFigure(std::string label, std::string unit, std::string run, std::string counter,
                     std::optional<double> limit, std::string target);

} // namespace bench
