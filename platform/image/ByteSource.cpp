/*
 * Reads bytes from memory or from a file, each with read, which consumes, and peek, which does
 * not. FileSource keeps a 64 KiB buffer in which m_start..m_end holds the unread bytes. read and
 * peek refill it on demand, and after a read error nothing more is read from the file.
 */
#include "platform/image/ByteSource.h"

#include "platform/sys/FileSystem.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pav::image {

size_t MemorySource::read(unsigned char* out, size_t count)
{
    // Clamps to what remains, so a read at the end returns 0.
    count = std::min(count, m_size - m_position);
    if (count > 0)
        std::memcpy(out, m_data + m_position, count);
    m_position += count;
    return count;
}

size_t MemorySource::peek(unsigned char* out, size_t count)
{
    count = std::min(count, m_size - m_position);
    if (count > 0)
        std::memcpy(out, m_data + m_position, count);
    return count;
}

namespace {
constexpr size_t bufferSize = size_t(1) << 16;
}

std::unique_ptr<FileSource> FileSource::open(const std::string& path)
{
    const auto opened = sys::openRegularFile(path);
    if (!opened)
        return nullptr;
    try {
        return std::unique_ptr<FileSource>(new FileSource(opened->fd, opened->sizeHint));
    } catch (const std::bad_alloc&) {
        ::close(opened->fd);
        return nullptr;
    }
}

FileSource::FileSource(int fd, size_t size) : m_fd(fd), m_size(size), m_buffer(bufferSize)
{
}

FileSource::~FileSource()
{
    ::close(m_fd);
}

bool FileSource::refill()
{
    if (m_start > 0) {
        // Moves the unread bytes to the front so the next read appends after them.
        std::memmove(m_buffer.data(), m_buffer.data() + m_start, m_end - m_start);
        m_end -= m_start;
        m_start = 0;
    }
    while (!m_failed && m_end < m_buffer.size()) {
        const ssize_t got = ::read(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (got > 0) {
            m_end += size_t(got);
            // Returns after a single successful read, which may be short. EINTR retries, and end
            // of file returns false.
            return true;
        }
        if (got == 0)
            return false;
        if (errno != EINTR)
            m_failed = true;
    }
    return false;
}

size_t FileSource::read(unsigned char* out, size_t count)
{
    size_t done = 0;
    while (done < count) {
        if (m_start == m_end && !refill())
            break;
        const size_t part = std::min(count - done, m_end - m_start);
        std::memcpy(out + done, m_buffer.data() + m_start, part);
        m_start += part;
        done += part;
    }
    return done;
}

size_t FileSource::peek(unsigned char* out, size_t count)
{
    // A peek can never show more than one buffer. A peek of 100 with 30 unread refills until 100
    // are held or the file ends.
    count = std::min(count, m_buffer.size());
    while (m_end - m_start < count && refill()) { }
    count = std::min(count, m_end - m_start);
    std::memcpy(out, m_buffer.data() + m_start, count);
    return count;
}

} // namespace pav::image
