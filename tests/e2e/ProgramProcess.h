#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pav::test {

// The program under test as a process of its own, the way a person starts it.
class ProgramProcess {
public:
    struct Options {
        std::string executable;
        std::string workingDirectory;
        // Standard output and standard error both go here.
        std::string logFile;
        // Removed from the environment the program gets.
        std::vector<std::string> unsetVariables;
    };

    // Raises std::runtime_error when the process cannot be started.
    explicit ProgramProcess(const Options& options);
    // A process still running is killed.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool running();
    // The exit status once the process has ended within the limit; -1 for an end by a signal.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    void kill();

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// Polls the condition every tenth of a second until it holds or the limit has passed.
template <typename Condition> bool waitUntil(Condition condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        struct timespec tenth {
            0, 100'000'000
        };
        nanosleep(&tenth, nullptr);
    }
}

} // namespace pav::test
