/*
 * File and folder helpers for tests. TempDir makes a uniquely named folder and removes it with
 * everything in it, and ScopedWorkingDirectory switches the working directory and switches it
 * back. The read and write helpers throw std::runtime_error on failure. installFont copies the
 * build's font under assets, errorOf turns an Error into its message, and splitAt cuts text at a
 * separator.
 */
#include "support/TestSupport.h"

#include "platform/core/Error.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pav::test {

TempDir::TempDir()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name joins the process id and a random number, so parallel test processes do not
        // collide. create_directory returns false when the folder exists, and up to 100 names are
        // tried.
        auto candidate = fs::temp_directory_path() / ("pavrelle-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("could not create a temporary folder");
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Make read-only folders made by a test removable again.
    for (auto it = fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    // The iterator does not visit the root itself, so the root gets its own permission change.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

// m_previous is taken before the change. If current_path(dir) throws, no object exists and nothing
// is restored.
ScopedWorkingDirectory::ScopedWorkingDirectory(const fs::path& dir) : m_previous(fs::current_path())
{
    fs::current_path(dir);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory()
{
    std::error_code ignored;
    // The error_code form keeps the destructor from throwing when the old folder has gone.
    fs::current_path(m_previous, ignored);
}

void writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked after the write, so it catches a failed open as well as a failed
    // write.
    if (!out)
        throw std::runtime_error("could not write " + path);
}

void writeFileText(const std::string& path, const std::string& text)
{
    writeFileBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<unsigned char> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("could not read " + path);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readFileText(const std::string& path)
{
    auto bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string fontPath() { return PAVRELLE_TEST_FONT; }

void installFont(const fs::path& dir)
{
    fs::create_directories(dir / "assets");
    // overwrite_existing lets a second harness in the same folder copy the font again without an
    // error.
    fs::copy_file(fontPath(), dir / "assets" / "DroidSans.ttf", fs::copy_options::overwrite_existing);
}

std::string testDataPath() { return PAVRELLE_TESTDATA; }

// Only Error is caught; any other exception propagates to the caller.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.message;
    }
    return "(no error)";
}

std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator))
        pieces.push_back(piece);
    // getline yields no piece after a final separator, so one is added. For example, "a,b," gives
    // "a", "b", "", and "," gives two empty pieces.
    if (!text.empty() && text.back() == separator)
        pieces.emplace_back();
    return pieces;
}

} // namespace pav::test
