// The conversion's reading of a map file: the split into rows of cells and the per-cell
// parse and lookup it does, checked against the lines the text is made of.
#include "optimizer/MapText.h"
#include "platform/core/IntParse.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool isBlank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// The lines a map text is made of, each without its "\n" or "\r\n"; an empty last line
// (after a final line break, or a lone "\r" cut from one) is none.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    for (auto& line : lines) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

// The cells joined by "," give the line, apart from a blank piece after its last ",".
void checkRow(const std::string& line, const std::vector<std::string>& cells)
{
    std::string joined;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].find_first_of(",\n") != std::string::npos)
            std::abort();
        joined += (i ? "," : "") + cells[i];
    }
    if (line.compare(0, joined.size(), joined) != 0)
        std::abort();
    std::string rest = line.substr(joined.size());
    if (!cells.empty() && !rest.empty()) {
        if (rest[0] != ',')
            std::abort();
        rest.erase(0, 1);
    }
    if (rest.find(',') != std::string::npos || !isBlank(rest))
        std::abort();
}

// What the conversion does with each cell: a number read as an index into the old
// tileset's mapping, "-1" being a tile with no new index.
bool convert(const std::vector<std::vector<std::string>>& rows, std::string& output)
{
    static const std::vector<std::string> mapping = {"0", "-1", "1", "2", "-1", "3", "4", "5"};
    for (const auto& row : rows) {
        for (const auto& cell : row) {
            const int32_t v = pav::parseIntOrZero(cell);
            if (v != pav::parseInt(cell).value_or(0))
                std::abort();
            if (v < 0 || size_t(v) >= mapping.size() || mapping[size_t(v)] == "-1")
                return false;
            output += mapping[size_t(v)] + ",";
        }
        output += "\n";
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto rows = splitMapText(text);
    const auto lines = linesOf(text);
    if (rows.size() != lines.size())
        std::abort();
    for (size_t i = 0; i < rows.size(); ++i)
        checkRow(lines[i], rows[i]);

    std::string output;
    if (convert(rows, output) && size_t(std::count(output.begin(), output.end(), '\n')) != rows.size())
        std::abort();
    return 0;
}
