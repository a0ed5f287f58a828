#include "optimizer/ShownCell.h"

#include <cstdio>

namespace {

constexpr size_t shownCharacters = 40;

std::string escaped(unsigned char byte)
{
    switch (byte) {
    case '\t':
        return "\\t";
    case '\r':
        return "\\r";
    case '\n':
        return "\\n";
    default:
        break;
    }
    if (byte < 0x20 || byte == 0x7F) {
        char text[5];
        std::snprintf(text, sizeof text, "\\x%02X", byte);
        return text;
    }
    return std::string(1, char(byte));
}

} // namespace

std::string shownCell(const std::string& cell)
{
    std::string shown;
    size_t characters = 0;
    // Continuation bytes that follow a lead byte belong to its character; stray ones (the
    // text need not be UTF-8) count as characters of their own, so the result stays short.
    size_t continuationsAllowed = 0;
    for (const char c : cell) {
        const auto byte = static_cast<unsigned char>(c);
        const bool continuation = (byte & 0xC0) == 0x80 && continuationsAllowed > 0;
        if (continuation) {
            --continuationsAllowed;
        } else {
            if (characters++ == shownCharacters)
                return shown + "\u2026";
            continuationsAllowed = byte >= 0xC0 ? 3 : 0;
        }
        shown += escaped(byte);
    }
    return shown;
}
