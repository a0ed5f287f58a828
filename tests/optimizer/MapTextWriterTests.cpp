#include "optimizer/MapText.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string written(const Rows& rows, ShortMapText shortText)
{
    std::string text;
    for (const auto& row : rows) {
        for (const auto& cell : row)
            appendMapCell(text, cell);
        endMapRow(text);
    }
    return finishedMapText(std::move(text), shortText);
}

// The export and the conversion part only where no cell is written: one or two rows without
// cells are the empty map to the export and stay as read in the conversion.
TEST(MapTextWriter, WritesTheExportAndTheConversionText)
{
    struct Case {
        const char* name;
        Rows rows;
        std::string exported;
        std::string converted;
    };
    const std::vector<Case> cases{
        {"three by two", {{"0", "1", "2"}, {"3", "0", "4"}}, "0,1,2,\n3,0,4", "0,1,2,\n3,0,4"},
        {"one cell", {{"5"}}, "5", "5"},
        {"no row", {}, "", ""},
        {"one row without cells", {{}}, "", "\n"},
        {"two rows without cells", {{}, {}}, "", "\n\n"},
        {"three rows without cells", {{}, {}, {}}, "\n", "\n"},
        {"an empty row inside", {{"1"}, {}, {"2"}}, "1,\n\n2", "1,\n\n2"},
        {"an empty last row takes the comma before it", {{"1"}, {}}, "1,", "1,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.rows, ShortMapText::Emptied), c.exported);
        EXPECT_EQ(written(c.rows, ShortMapText::Kept), c.converted);
    }
}

} // namespace
