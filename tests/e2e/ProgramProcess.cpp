/*
 * Runs the program under test as a forked child, with its output sent to a log file, its input
 * read from /dev/null, a chosen working directory and some environment variables removed. running
 * reaps the child without blocking and caches its status. waitForExit polls running, and kill and
 * the destructor rely on the same check, so the child is reaped once and is not left running
 * behind the test.
 */
#include "e2e/ProgramProcess.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace pav::test {

ProgramProcess::ProgramProcess(const Options& options)
{
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("could not start " + options.executable);
    if (m_pid == 0) {
        // Only async-signal-safe calls and exec from here on; a failure ends the child with 127.
        int log = open(options.logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log < 0 || dup2(log, STDOUT_FILENO) < 0 || dup2(log, STDERR_FILENO) < 0)
            _exit(127);
        int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0)
            dup2(nothing, STDIN_FILENO);
        if (chdir(options.workingDirectory.c_str()) != 0)
            _exit(127);
        for (const auto& name : options.unsetVariables)
            unsetenv(name.c_str());
        // Argument zero is the executable path; no other arguments are passed.
        execl(options.executable.c_str(), options.executable.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

ProgramProcess::~ProgramProcess()
{
    if (running())
        kill();
}

bool ProgramProcess::running()
{
    // Once the child has been reaped, its pid may belong to another process, so the cached status
    // ends the check before any further wait.
    if (m_status || m_pid <= 0)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return true;
}

std::optional<int> ProgramProcess::waitForExit(std::chrono::milliseconds limit)
{
    waitUntil([&] { return !running(); }, limit);
    return m_status;
}

void ProgramProcess::kill()
{
    if (!running())
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    // The blocking wait reaps the killed child so that it does not stay a zombie.
    waitpid(m_pid, &status, 0);
    m_status = -1;
}

} // namespace pav::test
