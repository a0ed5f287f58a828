#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace pav::test {

// Sends standard output (the file descriptor, so that direct writes are caught too) to a
// temporary file until finish() gives back what was written.
class StdoutCapture {
public:
    StdoutCapture()
    {
        char name[] = "/tmp/pavrelle-stdout-XXXXXX";
        m_file = ::mkstemp(name);
        if (m_file < 0)
            throw std::runtime_error("could not make a file for standard output");
        m_path = name;
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_file, STDOUT_FILENO);
    }
    ~StdoutCapture()
    {
        restore();
        std::remove(m_path.c_str());
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string finish()
    {
        restore();
        return peek();
    }

    // What reached the file so far; flushes no stream, so a line still buffered is not in it.
    std::string peek() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        ::close(m_file);
        m_saved = -1;
    }

    int m_file = -1;
    int m_saved = -1;
    std::string m_path;
};

} // namespace pav::test
