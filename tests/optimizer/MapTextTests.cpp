/*
 * Checks splitMapText, which cuts map text into rows at line breaks and rows into cells at commas,
 * against a table of inputs. Each case runs under its own trace name, so a failing input is named
 * in the report.
 */
#include "optimizer/MapText.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::vector<std::string>>;

struct MapTextCase {
    const char* name;
    std::string text;
    Rows rows;
};

TEST(MapText, SplitsRowsAndCells)
{
    // Cells are kept as written, spaces and letters included. A piece after a row's last comma is
    // dropped only when it is blank, and a final line feed adds no row. Empty text gives no rows,
    // while a lone line feed gives one empty row.
    const std::vector<MapTextCase> cases{
        {"export format", "0,1,2,\n3,0,4", {{"0", "1", "2"}, {"3", "0", "4"}}},
        {"no comma at the line ends", "0,1,2\n3,0,4", {{"0", "1", "2"}, {"3", "0", "4"}}},
        {"trailing comma on the last line", "0,1,\n3,0,", {{"0", "1"}, {"3", "0"}}},
        {"CRLF", "0,2,\r\n1,0", {{"0", "2"}, {"1", "0"}}},
        {"CRLF without a comma", "0,2\r\n1,0", {{"0", "2"}, {"1", "0"}}},
        {"trailing line feed", "0,2,\n1,0\n", {{"0", "2"}, {"1", "0"}}},
        {"trailing CRLF", "0,2,\r\n1,0\r\n", {{"0", "2"}, {"1", "0"}}},
        {"blank piece after the last comma", "0,2, \t\n1,0, ", {{"0", "2"}, {"1", "0"}}},
        {"text after the last comma", "0,2,x\n1, 7", {{"0", "2", "x"}, {"1", " 7"}}},
        {"cells kept as written", " 12,12abc,-1", {{" 12", "12abc", "-1"}}},
        {"empty piece before a comma", ",0,,1", {{"", "0", "", "1"}}},
        {"one cell", "5", {{"5"}}},
        {"empty text", "", {}},
        {"one line feed: one line without cells", "\n", {{}}},
        {"lines without cells", "\n\n", {{}, {}}},
        {"an empty line between rows", "1,\n\n2", {{"1"}, {}, {"2"}}},
        {"a lone comma", ",", {{""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitMapText(c.text), c.rows);
    }
}

} // namespace
