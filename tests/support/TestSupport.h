#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pav::test {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Makes dir the working directory for the object's life, then restores the old one.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& dir);
    ~ScopedWorkingDirectory();

private:
    std::filesystem::path m_previous;
};

void writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
void writeFileText(const std::string& path, const std::string& text);
std::vector<unsigned char> readFileBytes(const std::string& path);
std::string readFileText(const std::string& path);

// The interface font built beside the application; tests copy it to assets/DroidSans.ttf.
std::string fontPath();
// Puts assets/DroidSans.ttf into dir, as beside the installed program.
void installFont(const std::filesystem::path& dir);
// The message of the Error that the action raises, or "(no error)".
std::string errorOf(const std::function<void()>& action);

// Pieces of the text between separators; a separator at the end leaves an empty last piece,
// and an empty text has no piece.
std::vector<std::string> splitAt(const std::string& text, char separator);

// The test data folder tests/data (the PNG conformance suite lives in pngsuite/).
std::string testDataPath();

} // namespace pav::test
