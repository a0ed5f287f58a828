#include "platform/sys/FileSystem.h"

#include "platform/core/Error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pav::sys {

namespace {

// strerror's text, without strerror's shared buffer.
std::string reason(int error)
{
    return std::generic_category().message(error);
}

std::string writeErrorText(const std::string& path, int error)
{
    return "Could not write file \"" + path + "\": " + reason(error);
}

[[noreturn]] void throwWriteError(const std::string& path, int error)
{
    throw Error(writeErrorText(path, error));
}

// Closes a descriptor on every path out of a scope unless released.
class FileHandle {
public:
    explicit FileHandle(int fd) : m_fd(fd) { }
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int get() const { return m_fd; }
    // Gives the descriptor up to the caller, who closes it.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes now and reports close's own failure (errno set), which may be a delayed write error.
    bool close()
    {
        int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

mode_t currentUmask()
{
    // umask() cannot be read without being set, which would race with other threads.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
    }
    return 022;
}

void syncFolderBestEffort(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string currentDirectory()
{
    std::string buffer(256, '\0');
    while (true) {
        if (::getcwd(buffer.data(), buffer.size()))
            return std::string(buffer.c_str());
        if (errno != ERANGE)
            throw Error("Could not read the current directory: " + reason(errno));
        buffer.resize(buffer.size() * 2);
    }
}

void setCurrentDirectory(const std::string& path)
{
    if (::chdir(path.c_str()) != 0)
        throw Error("Could not change directory to \"" + path + "\": " + reason(errno));
}

std::string executablePath()
{
    std::string buffer(256, '\0');
    while (true) {
        ssize_t size = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (size < 0)
            throw Error("Could not find the executable: " + reason(errno));
        // A full buffer may mean a cut-off path.
        if (static_cast<size_t>(size) < buffer.size()) {
            buffer.resize(static_cast<size_t>(size));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string folderPart(const std::string& path)
{
    auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

std::vector<std::string> listFolder(const std::string& path)
{
    DIR* folder = ::opendir(path.c_str());
    if (!folder)
        throw Error("Could not list folder \"" + path + "\": " + reason(errno));
    std::vector<std::string> names;
    while (true) {
        errno = 0;
        dirent* entry = ::readdir(folder);
        if (!entry)
            break;
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    int error = errno;
    ::closedir(folder);
    if (error != 0)
        throw Error("Could not list folder \"" + path + "\": " + reason(error));
    std::sort(names.begin(), names.end());
    return names;
}

bool isFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<FileIdentity> fileIdentity(const std::string& path)
{
    // A link that leads nowhere is still something in the path's place: the link itself.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 && ::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{uint64_t(info.st_dev),
                        uint64_t(info.st_ino),
                        int64_t(info.st_size),
                        {int64_t(info.st_mtim.tv_sec), int64_t(info.st_mtim.tv_nsec)},
                        {int64_t(info.st_ctim.tv_sec), int64_t(info.st_ctim.tv_nsec)}};
}

std::optional<OpenedFile> openRegularFile(const std::string& path)
{
    // Without O_NONBLOCK opening a FIFO waits for a writer forever; only regular files are
    // read, since a device such as /dev/zero never ends.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        return std::nullopt;
    struct stat info;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // The size is a hint only: files under /proc report 0, and a file may change while read.
    return OpenedFile{file.release(), info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0};
}

std::vector<unsigned char> readFile(const std::string& path)
{
    auto fail = [&]() -> Error { return Error("Could not open file \"" + path + "\""); };
    const auto opened = openRegularFile(path);
    if (!opened)
        throw fail();
    FileHandle file(opened->fd);
    const size_t hint = opened->sizeHint;
    try {
        std::vector<unsigned char> contents(hint > 0 ? hint + 1 : 65536);
        size_t used = 0;
        while (true) {
            if (used == contents.size())
                contents.resize(contents.size() * 2);
            ssize_t got = ::read(file.get(), contents.data() + used, contents.size() - used);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw fail();
            }
            if (got == 0)
                break;
            used += static_cast<size_t>(got);
        }
        contents.resize(used);
        return contents;
    } catch (const std::bad_alloc&) {
        // A file larger than memory is one that cannot be read, not a crash.
        throw fail();
    }
}

void writeFile(const std::string& path, const unsigned char* data, size_t size)
{
    FileHandle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0)
        throwWriteError(path, errno);
    if (!writeAll(file.get(), data, size))
        throwWriteError(path, errno);
    if (!file.close())
        throwWriteError(path, errno);
}

void writeFile(const std::string& path, const std::string& contents)
{
    writeFile(path, reinterpret_cast<const unsigned char*>(contents.data()), contents.size());
}

namespace {

std::function<void(const std::string&)>& renameHookForTests()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

// A new content written and flushed beside its target, waiting to be renamed over it.
struct PreparedFile {
    std::string path; // as the caller named it, for messages
    std::string target;
    std::string folder;
    std::string temporary;
};

// The old file's owner and group go to its replacement where this user may give them (root
// may; others may give a group they belong to); otherwise the new file is the user's own, as
// any file they create.
void keepOwnerWherePermitted(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        const int groupOnly = ::fchown(fd, uid_t(-1), old.st_gid);
        static_cast<void>(groupOnly);
    }
}

PreparedFile prepareReplacement(const std::string& path, const unsigned char* data, size_t size)
{
    if (path.empty() || path.back() == '/')
        throwWriteError(path, EISDIR);
    // A file its owner made read-only stays as it is, as an open for writing would leave it;
    // the rename alone would not ask.
    if (::access(path.c_str(), F_OK) == 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        throwWriteError(path, errno);
    // Through a symbolic link to a regular file that file is replaced, as an open would write
    // it; the rename alone would put a file in the link's place. A link to anything else (a
    // device, a folder) is itself what gets replaced, so nothing outside the path is touched.
    PreparedFile prepared{path, path, {}, {}};
    std::string& target = prepared.target;
    struct stat link, linked;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::stat(path.c_str(), &linked) == 0
        && S_ISREG(linked.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    // Only "/" separates folders here; the temporary must sit on the target's file system.
    auto slash = target.rfind('/');
    prepared.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    // Cut long names so the hidden temporary still fits a folder entry.
    prepared.temporary = prepared.folder + "/." + name.substr(0, 200) + ".tmp-XXXXXX";
    FileHandle file(::mkstemp(prepared.temporary.data()));
    if (file.get() < 0)
        throwWriteError(path, errno);

    auto failAndClean = [&](int error) {
        ::unlink(prepared.temporary.c_str());
        throwWriteError(path, error);
    };

    struct stat old;
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (replacing)
        keepOwnerWherePermitted(file.get(), old);
    if (!writeAll(file.get(), data, size))
        failAndClean(errno);
    // After the owner and the writing, either of which may clear the set-id bits.
    const mode_t mode = replacing ? (old.st_mode & 07777) : (0644 & ~currentUmask());
    if (::fchmod(file.get(), mode) != 0)
        failAndClean(errno);
    if (::fsync(file.get()) != 0)
        failAndClean(errno);
    if (!file.close())
        failAndClean(errno);
    return prepared;
}

PreparedFile prepareReplacement(const std::string& path, const std::string& contents)
{
    return prepareReplacement(path, reinterpret_cast<const unsigned char*>(contents.data()), contents.size());
}

// Renames a prepared file over its target: 0, or the error, with the temporary removed.
int commitReplacement(const PreparedFile& prepared)
{
    if (const auto& hook = renameHookForTests())
        hook(prepared.target);
    if (::rename(prepared.temporary.c_str(), prepared.target.c_str()) == 0)
        return 0;
    const int error = errno;
    ::unlink(prepared.temporary.c_str());
    return error;
}

void syncFoldersBestEffort(const std::vector<PreparedFile>& prepared)
{
    for (size_t i = 0; i < prepared.size(); ++i) {
        // One flush per folder is enough; the files of a batch mostly share one.
        if (i == 0 || prepared[i].folder != prepared[i - 1].folder)
            syncFolderBestEffort(prepared[i].folder);
    }
}

// Only an observer: what it does cannot stop the renames halfway.
void tell(const RenameObserver& observer, const std::string& path, Rename what) noexcept
{
    if (!observer)
        return;
    try {
        observer(path, what);
    } catch (...) {
    }
}

// Gives a replaced file its previous contents again, or removes a file that was not there;
// false when that fails.
bool putBack(const FileReplacement& file, const PreparedFile& replaced, const RenameObserver& beforeRename) noexcept
{
    try {
        if (!file.previous)
            return ::unlink(replaced.target.c_str()) == 0;
        const PreparedFile prepared = prepareReplacement(file.path, *file.previous);
        tell(beforeRename, file.path, Rename::PutBack);
        return commitReplacement(prepared) == 0;
    } catch (...) {
        return false;
    }
}

} // namespace

void replaceFile(const std::string& path, const unsigned char* data, size_t size)
{
    const PreparedFile prepared = prepareReplacement(path, data, size);
    if (const int error = commitReplacement(prepared))
        throwWriteError(path, error);
    syncFolderBestEffort(prepared.folder);
}

void replaceFile(const std::string& path, const std::string& contents)
{
    replaceFile(path, reinterpret_cast<const unsigned char*>(contents.data()), contents.size());
}

void replaceFiles(const std::vector<FileReplacement>& files, const RenameObserver& beforeRename)
{
    std::vector<PreparedFile> prepared;
    prepared.reserve(files.size());
    try {
        for (const auto& file : files)
            prepared.push_back(prepareReplacement(file.path, file.contents));
    } catch (...) {
        for (const auto& done : prepared)
            ::unlink(done.temporary.c_str());
        throw;
    }
    size_t renamed = 0;
    int error = 0;
    for (; renamed < prepared.size(); ++renamed) {
        tell(beforeRename, files[renamed].path, Rename::NewContents);
        if ((error = commitReplacement(prepared[renamed])) != 0)
            break;
    }
    if (error == 0) {
        syncFoldersBestEffort(prepared);
        return;
    }
    for (size_t i = renamed + 1; i < prepared.size(); ++i)
        ::unlink(prepared[i].temporary.c_str());
    // The last one replaced goes back first, so the batch unwinds as it was done.
    std::vector<std::string> leftReplaced;
    for (size_t i = renamed; i-- > 0;) {
        if (!putBack(files[i], prepared[i], beforeRename))
            leftReplaced.insert(leftReplaced.begin(), files[i].path);
    }
    syncFoldersBestEffort(prepared);
    std::string message = writeErrorText(files[renamed].path, error);
    if (!leftReplaced.empty())
        throw FilesLeftReplaced(std::move(message), std::move(leftReplaced));
    throw Error(message);
}

void setRenameHookForTests(std::function<void(const std::string& target)> hook)
{
    renameHookForTests() = std::move(hook);
}

} // namespace pav::sys
