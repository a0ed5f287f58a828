#include "platform/core/Trace.h"

#include <cerrno>
#include <unistd.h>

namespace pav {

namespace {

// One write per line so that lines from several threads never mix and reach a pipe or
// file at once; a loop only for the rare partial write.
void writeLine(const std::string& line)
{
    const char* data = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

} // namespace

void trace(std::string_view file, int line, const std::optional<std::string>& message,
           std::initializer_list<std::string_view> extras)
{
    std::string text;
    text.append(file);
    text += ':';
    text += std::to_string(line);
    text += ": ";
    text += message ? *message : std::string("null");
    for (auto extra : extras) {
        text += ',';
        text.append(extra);
    }
    text += '\n';
    writeLine(text);
}

void trace(const std::optional<std::string>& message)
{
    trace("?", 0, message);
}

std::string traceFileName(std::string_view path)
{
    auto slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    auto dot = path.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot != std::string_view::npos && dot > 0)
        path = path.substr(0, dot);
    return std::string(path);
}

} // namespace pav
