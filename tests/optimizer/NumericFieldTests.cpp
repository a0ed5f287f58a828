#include "fixtures/AppHarness.h"
#include "fixtures/IntTextCases.h"
#include "fixtures/WindowFixtures.h"
#include "platform/core/IntParse.h"

#include <gtest/gtest.h>

namespace pav::test {
namespace {

// The tileset is 100 x 50 pixels of one opaque colour, so cutting it gives every whole cell.
class NumericField : public ::testing::Test {
protected:
    NumericField() : app(prepared()) { }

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
    for (const auto& c : intTextCases) {
        SCOPED_TRACE("typed \"" + c.text + "\"");
        const int32_t value = c.value.value_or(0);
        app.typeInto(*main.m_tileSizeField, c.text);
        ASSERT_EQ(main.m_tileSizeField->text(), c.text);
        EXPECT_EQ(parseIntOrZero(main.m_tileSizeField->text()), value);
        if (value < 1)
            continue;
        // The cutting reads the field itself: one tile per whole cell of the tile size read.
        main.LoadUniqueTilesIntoProcessTiles();
        ASSERT_NE(main.m_uniqueTilesArray, nullptr);
        EXPECT_EQ(main.m_uniqueTilesArray->size(), size_t((100 / value) * (50 / value)));
        if (!main.m_uniqueTilesArray->empty()) {
            EXPECT_EQ(main.m_uniqueTilesArray->front()->width(), value);
        }
    }
}

TEST_F(NumericField, TheTilesetWidthFieldKeepsWhatIsTyped)
{
    Main& main = app.main();
    for (const auto& c : intTextCases) {
        SCOPED_TRACE("typed \"" + c.text + "\"");
        app.typeInto(*main.m_tileSetWidthField, c.text);
        ASSERT_EQ(main.m_tileSetWidthField->text(), c.text);
        EXPECT_EQ(parseIntOrZero(main.m_tileSetWidthField->text()), c.value.value_or(0));
    }
    // Typing in one field leaves the other alone.
    EXPECT_EQ(main.m_tileSizeField->text(), "40");
}

} // namespace
} // namespace pav::test
