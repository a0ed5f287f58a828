#pragma once

// Files the program did not make: broken and odd pictures, folders and files that cannot be
// read, and a record of a folder's contents to show that nothing on disk changed.

#include "optimizer/Main.h"
#include "support/GifBytes.h"
#include "support/JpegBytes.h"
#include "support/PngChunks.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace pav::test {

using Bytes = std::vector<unsigned char>;

inline Bytes pngOf(const BitmapData& picture)
{
    auto png = Main::PNGencode(picture);
    return Bytes(png->bytes().begin(), png->bytes().end());
}

// A well-formed PNG whose header claims width × height RGBA pixels, with one row of data.
inline Bytes pngClaiming(uint32_t width, uint32_t height)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    appendBigEndian32(header, width);
    appendBigEndian32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    appendPngChunk(png, "IHDR", header);
    Bytes row(1 + 4 * size_t(std::min<uint32_t>(width, 1000)), 0);
    Bytes compressed(compressBound(uLong(row.size())));
    uLongf size = uLongf(compressed.size());
    compress(compressed.data(), &size, row.data(), uLong(row.size()));
    compressed.resize(size);
    appendPngChunk(png, "IDAT", compressed);
    appendPngChunk(png, "IEND", {});
    return png;
}

// Every file under a folder (its font excepted) with its bytes, by path relative to it.
inline std::map<std::string, Bytes> contentsOf(const std::filesystem::path& folder)
{
    std::map<std::string, Bytes> contents;
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(folder).string();
        if (name == "assets") {
            it.disable_recursion_pending();
            continue;
        }
        std::error_code ignored;
        if (it->is_symlink(ignored) || !it->is_regular_file(ignored)) {
            it.disable_recursion_pending();
            contents[name] = {};
            continue;
        }
        FILE* file = std::fopen(it->path().c_str(), "rb");
        if (!file) {
            contents[name + " (unreadable)"] = {};
            continue;
        }
        Bytes& bytes = contents[name];
        bytes.resize(size_t(it->file_size()));
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
            ADD_FAILURE() << "could not read " << name;
        std::fclose(file);
    }
    return contents;
}

// A reader that opens a FIFO blocks until a writer comes. While it lives, this opens the
// FIFO for writing whenever a reader waits and closes it at once, so a reader that would hang
// sees an empty file instead and the test fails rather than hangs.
class FifoUnblocker {
public:
    explicit FifoUnblocker(std::string path) : m_path(std::move(path)), m_thread([this] { run(); }) {}
    ~FifoUnblocker()
    {
        m_stop = true;
        m_thread.join();
    }
    FifoUnblocker(const FifoUnblocker&) = delete;
    FifoUnblocker& operator=(const FifoUnblocker&) = delete;

    bool unblockedAReader() const { return m_unblocked; }

private:
    void run()
    {
        while (!m_stop) {
            // Fails with ENXIO while no reader has the FIFO open.
            int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                m_unblocked = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_unblocked{false};
    std::thread m_thread;
};

} // namespace pav::test
