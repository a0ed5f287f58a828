/*
 * Turns a map file's text into rows of cell strings and builds that text back from cells.
 * appendMapCell and endMapRow leave a trailing "," and "\n", which finishedMapText cuts off once
 * the last row is written.
 */
#include "optimizer/MapText.h"

#include <algorithm>
#include <cctype>

std::string_view leadingByteOrderMark(std::string_view text)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    // The returned view points into the caller's text, so it lives only as long as that text does.
    return text.starts_with(mark) ? text.substr(0, mark.size()) : std::string_view();
}

std::vector<std::vector<std::string>> splitMapText(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string line(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // Strips only the "\r" of a "\r\n" ending; a "\r" elsewhere in the line stays in its
        // cells.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Also when it is the only line: an empty text is a map without rows, as the export
    // writes it for an image lower than one tile.
    if (lines.back().empty())
        lines.pop_back();

    std::vector<std::vector<std::string>> rows;
    rows.reserve(lines.size());
    for (const auto& line : lines) {
        std::vector<std::string> cells;
        size_t from = 0;
        while (true) {
            size_t comma = line.find(',', from);
            if (comma == std::string::npos) {
                std::string last = line.substr(from);
                // Only the piece after the last comma is tested: "a, ,b" gives three cells, "a", "
                // " and "b", while "a,b, " gives two.
                bool blank = std::all_of(last.begin(), last.end(), [](unsigned char c) { return std::isspace(c); });
                if (!blank)
                    cells.push_back(last);
                break;
            }
            cells.push_back(line.substr(from, comma - from));
            from = comma + 1;
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

void appendMapCell(std::string& text, const std::string& cell)
{
    text += cell;
    text += ',';
}

void endMapRow(std::string& text)
{
    text += '\n';
}

std::string finishedMapText(std::string text, ShortMapText shortText)
{
    // For one row of cells a and b the builder wrote "a,b,\n" (5 characters), and this leaves
    // "a,b".
    if (text.size() > 2)
        text.resize(text.size() - 2);
    else if (shortText == ShortMapText::Emptied)
        text.clear();
    return text;
}
