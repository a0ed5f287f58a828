#include "fixtures/AppHarness.h"
#include "fixtures/WindowFixtures.h"
#include "platform/core/IntParse.h"

#include <gtest/gtest.h>

namespace pav::test {
namespace {

struct FieldCase {
    const char* typed;
    int32_t value;
};

const FieldCase fieldCases[] = {
    {"40", 40},
    {"  40", 40},
    {"40px", 40},
    {"4 0", 4},
    {"3.9", 3},
    {"007", 7},
    {"+7", 7},
    {"-3", -3},
    {"", 0},
    {"abc", 0},
    {"-", 0},
    {"0x28", 40},
    {"0X1f", 31},
    {"0x", 0},
    {" 0x28", 0},
    {"0xFFFFFFFF", -1},
    {"99999999999", 2147483647},
    {"-99999999999", -2147483648},
};

// The tileset is 100 x 50 pixels of one opaque colour, so cutting it gives every whole cell.
class NumericField : public ::testing::Test {
protected:
    NumericField() : app(prepared()) {}

    const std::filesystem::path& prepared()
    {
        writePicture(dir.file("optimizedTileset.png"), 100, 50, 0xFF808080);
        return dir.path();
    }

    TempDir dir;
    AppHarness app;
};

TEST_F(NumericField, TheTileSizeIsReadFromTheTypedText)
{
    Main& main = app.main();
    for (const auto& c : fieldCases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        app.typeInto(*main.m_tileSizeField, c.typed);
        ASSERT_EQ(main.m_tileSizeField->text(), c.typed);
        EXPECT_EQ(parseIntOrZero(main.m_tileSizeField->text()), c.value);
        if (c.value < 1)
            continue;
        // The cutting reads the field itself: one tile per whole cell of the tile size read.
        main.LoadUniqueTilesIntoProcessTiles();
        ASSERT_NE(main.m_uniqueTilesArray, nullptr);
        EXPECT_EQ(main.m_uniqueTilesArray->size(), size_t((100 / c.value) * (50 / c.value)));
        if (!main.m_uniqueTilesArray->empty()) {
            EXPECT_EQ(main.m_uniqueTilesArray->front()->width(), c.value);
        }
    }
}

TEST_F(NumericField, TheTilesetWidthFieldKeepsWhatIsTyped)
{
    Main& main = app.main();
    for (const auto& c : fieldCases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        app.typeInto(*main.m_tileSetWidthField, c.typed);
        ASSERT_EQ(main.m_tileSetWidthField->text(), c.typed);
        EXPECT_EQ(parseIntOrZero(main.m_tileSetWidthField->text()), c.value);
    }
    // Typing in one field leaves the other alone.
    EXPECT_EQ(main.m_tileSizeField->text(), "40");
}

} // namespace
} // namespace pav::test
