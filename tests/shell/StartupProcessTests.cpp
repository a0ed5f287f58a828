// The built program started as a process, from a copy of its folder: its streams, its working
// directory, its window and its exit status. The tests with a window need an X server (they
// skip without DISPLAY; run them under xvfb-run -a).

#include "fixtures/TestSupport.h"
#include "fixtures/WindowFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace pav::test {
namespace {

// Generous bounds for a process to get somewhere, so that a hang fails instead of blocking.
constexpr auto startLimit = std::chrono::seconds(30);

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit = startLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The program's folder as it is installed: the executable with assets/ beside it.
fs::path copyProgram(const TempDir& into)
{
    const fs::path built = PAVRELLE_EXECUTABLE;
    fs::copy_file(built, into.path() / "pavrelle");
    fs::copy(built.parent_path() / "assets", into.path() / "assets", fs::copy_options::recursive);
    return into.path() / "pavrelle";
}

struct Streams {
    std::string out;
    std::string err;
};

class Program {
public:
    // Starts the executable in the folder `from`, with its standard output and error sent to
    // the two files; without a display when `display` is false.
    Program(const fs::path& executable, const fs::path& from, const Streams& files, bool display)
    {
        // Prepared before the fork: the child only makes calls that are safe there.
        std::vector<std::string> variables;
        for (char** variable = environ; *variable; ++variable) {
            const std::string text = *variable;
            if (!display && (text.rfind("DISPLAY=", 0) == 0 || text.rfind("WAYLAND_DISPLAY=", 0) == 0))
                continue;
            variables.push_back(text);
        }
        std::vector<char*> environment;
        for (auto& text : variables)
            environment.push_back(text.data());
        environment.push_back(nullptr);
        const std::string path = executable.string();
        char* const arguments[] = {const_cast<char*>(path.c_str()), nullptr};

        m_pid = ::fork();
        if (m_pid != 0)
            return;
        if (::chdir(from.c_str()) != 0)
            ::_exit(126);
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(files.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(files.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execve(path.c_str(), arguments, environment.data());
        ::_exit(127);
    }
    ~Program()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return m_pid; }
    bool running()
    {
        if (m_status)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_status = status;
        return !m_status;
    }
    // The wait status once the process has ended, or none when it is still running at the limit.
    std::optional<int> waitForEnd()
    {
        waitUntil([&] { return !running(); });
        return m_status;
    }
    void terminate() { ::kill(m_pid, SIGTERM); }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

std::string fileText(const std::string& path)
{
    return fs::exists(path) ? readFileText(path) : std::string();
}

std::string commandOutput(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

bool hasTool(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

::testing::AssertionResult endedWithStatusZero(const std::optional<int>& status)
{
    if (!status)
        return ::testing::AssertionFailure() << "still running at the limit";
    if (!WIFEXITED(*status))
        return ::testing::AssertionFailure() << "ended by signal " << WTERMSIG(*status);
    if (WEXITSTATUS(*status) != 0)
        return ::testing::AssertionFailure() << "exit status " << WEXITSTATUS(*status);
    return ::testing::AssertionSuccess();
}

class StartupProcess : public ::testing::Test {
protected:
    TempDir installed;
    TempDir elsewhere;
    fs::path executable = copyProgram(installed);
    Streams streams{elsewhere.file("stdout.txt"), elsewhere.file("stderr.txt")};
};

TEST_F(StartupProcess, WithoutADisplayTheErrorGoesToStandardErrorAndTheStatusIsOne)
{
    Program program(executable, elsewhere.path(), streams, false);
    const auto status = program.waitForEnd();
    ASSERT_TRUE(status) << "without a display the program must end, not run on unseen";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 1) << "a script must see that no window opened";

    // Libraries may write their own complaints first; the program's line is the last.
    const std::string err = fileText(streams.err);
    const size_t lastLine = err.rfind('\n', err.size() >= 2 ? err.size() - 2 : 0);
    const std::string last = err.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    EXPECT_EQ(last.rfind("Error: ", 0), 0u) << "standard error: " << err;
    EXPECT_GT(last.size(), std::string("Error: \n").size()) << "the failure's text is missing: " << err;
    EXPECT_EQ(last.back(), '\n');
    // No window, so no document and no trace.
    EXPECT_EQ(fileText(streams.out), "");
}

TEST_F(StartupProcess, TheRedirectedOutputGetsTheTraceAndTheFolderIsTheExecutables)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs an X server (run under xvfb-run -a)";
    // A tileset where the program is started from, none beside the executable: the trace shows
    // which of the two folders it works in.
    writePicture(elsewhere.file("optimizedTileset.png"), 8, 8);
    Program program(executable, elsewhere.path(), streams, true);
    const std::string failure = "Could not open file \"optimizedTileset.png\"";
    ASSERT_TRUE(waitUntil([&] { return fileText(streams.out).ends_with("\n") || !program.running(); }))
        << "no trace line arrived";
    ASSERT_TRUE(program.running()) << "ended early; standard error: " << fileText(streams.err);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(program.pid()) + "/cwd"), installed.path());

    program.terminate();
    EXPECT_TRUE(endedWithStatusZero(program.waitForEnd()));
    EXPECT_TRUE(isErrorTrace(fileText(streams.out), failure));
}

TEST_F(StartupProcess, TheWindowIsResizable800x600AndTitledPavrelle)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs an X server (run under xvfb-run -a)";
    if (!hasTool("xdotool") || !hasTool("xprop"))
        GTEST_SKIP() << "needs xdotool and xprop to look at the window";
    // The tileset beside the executable loads, so nothing is traced.
    writePicture(installed.file("optimizedTileset.png"), 8, 8);
    Program program(executable, elsewhere.path(), streams, true);
    const std::string pid = std::to_string(program.pid());
    // SDL may replace its first X window while it sets up the renderer, so a window that is
    // gone before all three answers are in is looked up again.
    std::string window, name, geometry, hints;
    ASSERT_TRUE(waitUntil([&] {
        window = commandOutput("xdotool search --onlyvisible --pid " + pid
                               + " --name '^Pavrelle$' 2>/dev/null | head -n 1");
        if (window.empty())
            return !program.running();
        window.pop_back();
        name = commandOutput("xdotool getwindowname " + window + " 2>/dev/null");
        geometry = commandOutput("xdotool getwindowgeometry " + window + " 2>/dev/null");
        hints = commandOutput("xprop -id " + window + " WM_NORMAL_HINTS 2>/dev/null");
        return !name.empty() && !geometry.empty() && hints.find("WM_NORMAL_HINTS") != std::string::npos;
    })) << "no window appeared";
    ASSERT_FALSE(window.empty()) << "ended early; standard error: " << fileText(streams.err);

    EXPECT_EQ(name, "Pavrelle\n");
    EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;
    // A window that cannot be resized carries a maximum size equal to its minimum.
    EXPECT_NE(hints.find("WM_NORMAL_HINTS"), std::string::npos) << hints;
    EXPECT_EQ(hints.find("maximum size"), std::string::npos) << hints;

    program.terminate();
    EXPECT_TRUE(endedWithStatusZero(program.waitForEnd()));
    EXPECT_EQ(fileText(streams.out), "");
}

} // namespace
} // namespace pav::test
