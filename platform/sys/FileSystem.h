#pragma once

#include "platform/core/Error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pav::sys {

// The process's current working directory; raises Error when it cannot be read.
std::string currentDirectory();
// Sets the working directory; raises Error "Could not change directory to \"PATH\": REASON".
void setCurrentDirectory(const std::string& path);
// The full path of the running executable; raises Error when it cannot be found.
std::string executablePath();
// The text before the last "/" or "\" of a path, or "" when it holds neither.
std::string folderPart(const std::string& path);

// The names of a folder's entries without "." and "..", sorted by byte value; raises
// Error "Could not list folder \"PATH\": REASON" when the folder cannot be read.
std::vector<std::string> listFolder(const std::string& path);
// Whether the path names a folder (following symbolic links); false for anything unreadable.
bool isFolder(const std::string& path);
bool exists(const std::string& path);

// A file's time stamp, to the nanosecond.
struct FileTime {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    bool operator==(const FileTime&) const = default;
};
// What tells one state of a file from another: a file replaced, rewritten or touched gets
// another identity. The status-change time, which no program can set back, also tells a file
// written in place whose modification time was then put back (as cp -p or rsync do).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    FileTime modified;
    FileTime statusChanged;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of what the path names (following symbolic links; a link that leads nowhere
// gives its own), or none when nothing is there.
std::optional<FileIdentity> fileIdentity(const std::string& path);

// A regular file opened for reading: its descriptor, which the caller closes, and its size as
// the file system reports it (0 when unknown, as under /proc).
struct OpenedFile {
    int fd;
    size_t sizeHint;
};
// Opens a regular file for reading, or none when it cannot be opened or is no regular file (a
// folder, FIFO or device). It never waits for a writer.
std::optional<OpenedFile> openRegularFile(const std::string& path);

// Reads a whole regular file; raises Error "Could not open file \"PATH\"" when it cannot be
// opened or read, when it is no regular file (a folder, FIFO or device) or does not fit in
// memory. It never waits for a writer.
std::vector<unsigned char> readFile(const std::string& path);

// Opens, writes and closes a file in one go, replacing its contents ("w" for text, "wb" for
// bytes; on this platform both store the bytes as given). Raises Error "Could not write
// file \"PATH\": REASON" on any failure of open, write or close.
void writeFile(const std::string& path, const std::string& contents);
void writeFile(const std::string& path, const unsigned char* data, size_t size);

// Replaces a file whole: writes a temporary file in the same folder, flushes it to disk and
// renames it over the target. The new file keeps the old one's mode, and its owner and group
// where this user may set them. On any failure the temporary file is removed, the old file is
// left untouched, and Error "Could not write file \"PATH\": REASON" is raised. A file that
// may not be written (read-only for this user) is refused like an open for writing would be.
// Through a hard link the target becomes a file of its own: its other names keep the old
// contents.
void replaceFile(const std::string& path, const unsigned char* data, size_t size);
void replaceFile(const std::string& path, const std::string& contents);

struct FileReplacement {
    std::string path;
    std::string contents;
    // What the file holds before the replacement, which puts it back when the batch fails;
    // none when there is no file yet.
    std::optional<std::string> previous;
};

// The Error of a batch whose failed rename left some of its files replaced, because putting
// them back failed too: leftReplaced names them, in the batch's order.
class FilesLeftReplaced : public Error {
public:
    FilesLeftReplaced(std::string message, std::vector<std::string> leftReplaced)
        : Error(std::move(message)),
          leftReplaced(std::move(leftReplaced))
    {
    }
    std::vector<std::string> leftReplaced;
};

enum class Rename { NewContents, PutBack };
// Told the path, as the batch names it, just before each rename of replaceFiles.
using RenameObserver = std::function<void(const std::string& path, Rename what)>;

// Replaces several files as one step, as far as the file system allows: every new content is
// written to its temporary file and flushed before the first rename, then the files are
// renamed in order. A failure while writing removes every temporary and leaves every file
// untouched. A failed rename (the folder or the file changed meanwhile) removes the
// temporaries left and puts the files renamed before it back, from their previous contents,
// through a temporary file and a rename of their own; if one cannot be put back,
// FilesLeftReplaced is raised instead of Error. Raises replaceFile's Error, naming the file
// that failed. A crash or power cut during the renames can still leave the first files
// replaced and the others not.
void replaceFiles(const std::vector<FileReplacement>& files, const RenameObserver& beforeRename = {});

// For tests only: runs with the path about to be renamed over, just before every rename of
// replaceFile and replaceFiles (put-backs included), so that a test can make that rename fail
// for real. An empty function removes it.
void setRenameHookForTests(std::function<void(const std::string& target)> hook);

} // namespace pav::sys
