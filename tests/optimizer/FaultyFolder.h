#pragma once

// A folder in which writing fails on demand: a disk that is full, or a folder that is read-only.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace pav::test {

enum class Fault { FullDisk, ReadOnly };

inline const char* faultName(Fault fault)
{
    return fault == Fault::FullDisk ? "full disk" : "read-only folder";
}

// The superuser ignores permissions, so for root the read-only folder is a read-only bind
// mount of the folder onto itself, and the full disk a small tmpfs; others get a folder
// without write permission and no full disk. A process whose working directory is the folder
// is moved onto the mount and back, since a working directory keeps pointing at the folder
// under a mount made after it was entered.
class FaultyFolder {
public:
    // For the full disk the folder must still be empty: the tmpfs is mounted over it now.
    FaultyFolder(std::filesystem::path path, Fault fault) : m_path(std::move(path)), m_fault(fault)
    {
        std::filesystem::create_directories(m_path);
        if (fault == Fault::FullDisk && ::geteuid() == 0)
            m_tmpfs = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, "size=1m") == 0;
        // Root needs a bind mount for a read-only folder; a container may not allow one.
        m_canMakeReadOnly = fault == Fault::ReadOnly
                            && (::geteuid() != 0 || ::mount(m_path.c_str(), m_path.c_str(), nullptr, MS_BIND, nullptr) == 0);
        if (m_canMakeReadOnly && ::geteuid() == 0)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    ~FaultyFolder()
    {
        lift();
        if (m_tmpfs) {
            const bool here = isWorkingDirectory();
            ::umount2(m_path.c_str(), MNT_DETACH);
            reenter(here);
        }
    }
    FaultyFolder(const FaultyFolder&) = delete;
    FaultyFolder& operator=(const FaultyFolder&) = delete;

    bool usable() const { return m_fault == Fault::FullDisk ? m_tmpfs : m_canMakeReadOnly; }

    // The reason the system gives for a failed write.
    std::string reason() const
    {
        if (m_fault == Fault::FullDisk)
            return std::strerror(ENOSPC);
        return std::strerror(::geteuid() == 0 ? EROFS : EACCES);
    }

    void apply()
    {
        ASSERT_FALSE(m_applied);
        m_applied = true;
        if (m_fault == Fault::FullDisk) {
            fill();
        } else if (::geteuid() == 0) {
            const bool here = isWorkingDirectory();
            ASSERT_EQ(::mount(m_path.c_str(), m_path.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
            m_bound = true;
            ASSERT_EQ(::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
                << std::strerror(errno);
            reenter(here);
        } else {
            std::filesystem::permissions(m_path, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                     std::filesystem::perms::others_write,
                                         std::filesystem::perm_options::remove);
        }
    }

    void lift()
    {
        if (!m_applied)
            return;
        m_applied = false;
        if (m_fault == Fault::FullDisk) {
            std::filesystem::remove(filler());
        } else if (m_bound) {
            const bool here = isWorkingDirectory();
            ::umount2(m_path.c_str(), MNT_DETACH);
            m_bound = false;
            reenter(here);
        } else {
            std::filesystem::permissions(m_path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        }
    }

    // The filler that takes up a full disk's room; not a file of the program's.
    std::string filler() const { return (m_path / ".filler").string(); }

private:
    void fill()
    {
        int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        std::vector<char> block(65536, 'x');
        for (size_t size = block.size(); size > 0; size /= 2) {
            while (::write(fd, block.data(), size) == ssize_t(size)) {
            }
        }
        ::close(fd);
    }

    bool isWorkingDirectory() const
    {
        char here[4096];
        return ::getcwd(here, sizeof here) && m_path == std::filesystem::path(here);
    }

    // Moves the working directory onto what is mounted at the folder now.
    void reenter(bool wasWorkingDirectory) const
    {
        if (wasWorkingDirectory) {
            EXPECT_EQ(::chdir(m_path.c_str()), 0) << std::strerror(errno);
        }
    }

    std::filesystem::path m_path;
    Fault m_fault;
    bool m_tmpfs = false;
    bool m_bound = false;
    bool m_canMakeReadOnly = false;
    bool m_applied = false;
};

} // namespace pav::test
