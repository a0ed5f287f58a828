#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pav::image {

// Where a decoder reads its bytes from, front to back: a buffer in memory, or an open file
// read as the picture is decoded, so that a large file is never held whole.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills out with the next bytes; how many there were (fewer only at the end, or when
    // reading failed).
    virtual size_t read(unsigned char* out, size_t count) = 0;
    // The length of the whole stream, for refusing early what cannot hold its picture.
    virtual size_t size() const = 0;
    // Copies the first bytes without consuming them; how many there were.
    virtual size_t peek(unsigned char* out, size_t count) = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const unsigned char* data, size_t size) : m_data(data), m_size(size) { }

    size_t read(unsigned char* out, size_t count) override;
    size_t size() const override { return m_size; }
    size_t peek(unsigned char* out, size_t count) override;

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_position = 0;
};

// A regular file, read through a small buffer.
class FileSource : public ByteSource {
public:
    // The file opened for reading, or null when it cannot be opened or is no regular file (a
    // folder, FIFO or device); opening never waits for a writer.
    static std::unique_ptr<FileSource> open(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    size_t read(unsigned char* out, size_t count) override;
    size_t size() const override { return m_size; }
    size_t peek(unsigned char* out, size_t count) override;
    // Whether a read failed (rather than the file ending).
    bool failed() const { return m_failed; }

private:
    FileSource(int fd, size_t size);
    // Reads more into the buffer; false at the end or on a failure.
    bool refill();

    int m_fd;
    size_t m_size;
    bool m_failed = false;
    std::vector<unsigned char> m_buffer;
    size_t m_start = 0;
    size_t m_end = 0;
};

} // namespace pav::image
