/*
 * Tests how Main compares tiles and cuts a tileset into them. The Tiles fixture starts an
 * AppHarness on a temporary folder. Each cut test puts a picture straight into m_uniqueTilesBmp,
 * sets the tile size field's text and calls LoadUniqueTilesIntoProcessTiles, then checks the tiles
 * it left in m_uniqueTilesArray against squares of the source picture. The comparison test checks
 * that CompareBitmapData gives 0 for matching pictures and -1 otherwise, in both argument orders.
 */
#include "fixtures/AppHarness.h"
#include "fixtures/optimizer/TilePictures.h"

#include <gtest/gtest.h>

#include <utility>

namespace pav::test {
namespace {

// Default colour that changedAt writes when a case gives none.
constexpr uint32_t changedColour = 0xFF123456;

// A copy of the picture with every pixel where `where` holds set to `colour`.
BitmapDataPtr changedAt(const BitmapData& picture, const std::function<bool(int x, int y)>& where,
                        uint32_t colour = changedColour)
{
    // Works on a clone, so `base` stays unchanged while several cases share it.
    auto copy = picture.clone();
    for (int y = 0; y < copy->height(); ++y)
        for (int x = 0; x < copy->width(); ++x)
            if (where(x, y))
                copy->setPixel32(x, y, colour);
    return copy;
}

BitmapDataPtr filled(int width, int height, uint32_t colour)
{
    return pictureOf(width, height, [colour](int, int) { return colour; });
}

// Members initialise in declaration order: `dir` must exist before `app` uses its path, and `main`
// binds only after `app` is built.
class Tiles : public ::testing::Test {
protected:
    // Sets the shown tileset directly, without loading any file from the folder.
    void showTileset(BitmapDataPtr tileset) { main.m_uniqueTilesBmp = std::make_shared<Bitmap>(std::move(tileset)); }
    void setTileSize(const std::string& text) { main.m_tileSizeField->setText(text); }

    TempDir dir;
    AppHarness app{dir.path()};
    Main& main = app.main();
};

TEST_F(Tiles, EveryPixelCountsButColoursUnderAlphaZero)
{
    // Every pixel distinct, so any position that changes is noticed.
    auto base = pictureOf(4, 4, [](int x, int y) { return cellColour(y * 4 + x); });
    // Builds a predicate that holds for exactly the one pixel (px, py).
    auto at = [](int px, int py) { return [px, py](int x, int y) { return x == px && y == py; }; };
    struct Case {
        const char* name;
        BitmapDataPtr a;
        BitmapDataPtr b;
        int32_t expected;
    };
    // Any visible difference, any size mismatch, or alpha 0 against alpha 1 gives -1. Pixels whose
    // alpha is 0 on both sides match whatever their colour bits hold. Pictures of different sizes
    // differ even where their shared top-left pixels agree, and so do two fully transparent ones.
    const std::vector<Case> cases = {
        {"same pixels", base, base->clone(), 0},
        {"whole last column differs", base, changedAt(*base, [](int x, int) { return x == 3; }), -1},
        {"whole last row differs", base, changedAt(*base, [](int, int y) { return y == 3; }), -1},
        {"first pixel differs", base, changedAt(*base, at(0, 0)), -1},
        {"an inner pixel differs", base, changedAt(*base, at(2, 2)), -1},
        {"the last row's first pixel differs", base, changedAt(*base, at(0, 3)), -1},
        {"the last column's first pixel differs", base, changedAt(*base, at(3, 0)), -1},
        {"the corner pixel differs", base, changedAt(*base, at(3, 3)), -1},
        {"visible against transparent", base, changedAt(*base, at(1, 2), 0), -1},
        {"transparent corner, colours differ", changedAt(*base, at(3, 3), 0x00FF0000),
         changedAt(*base, at(3, 3), 0x0000FF00), 0},
        {"1 x 1, same pixel", filled(1, 1, 0xFFFF0000), filled(1, 1, 0xFFFF0000), 0},
        {"1 x 1, pixels differ", filled(1, 1, 0xFFFF0000), filled(1, 1, 0xFF00FF00), -1},
        {"1 x 1, both transparent", filled(1, 1, 0x00FF0000), filled(1, 1, 0), 0},
        {"width 1, same pixels", filled(1, 5, 0xFFFF0000), filled(1, 5, 0xFFFF0000), 0},
        {"width 1, last pixel differs", filled(1, 5, 0xFFFF0000), changedAt(*filled(1, 5, 0xFFFF0000), at(0, 4)), -1},
        {"height 1, last pixel differs", filled(5, 1, 0xFFFF0000), changedAt(*filled(5, 1, 0xFFFF0000), at(4, 0)), -1},
        {"alpha 0, colours differ", filled(4, 4, 0x00FF0000), filled(4, 4, 0x0000FF00), 0},
        {"alpha 0 against all zero", filled(4, 4, 0x00ABCDEF), filled(4, 4, 0), 0},
        {"alpha 1, colours differ", filled(4, 4, 0x01FF0000), filled(4, 4, 0x0100FF00), -1},
        {"alpha 0 against alpha 1, same colour", filled(4, 4, 0x00FF0000), filled(4, 4, 0x01FF0000), -1},
        {"wider, same top-left pixels", base, pictureOf(5, 4, [](int x, int y) { return cellColour(y * 4 + x); }), -1},
        {"higher, same top-left pixels", base, pictureOf(4, 5, [](int x, int y) { return cellColour(y * 4 + x); }), -1},
        {"width 1 against width 2", filled(1, 3, 0xFFFF0000), filled(2, 3, 0xFFFF0000), -1},
        {"height 1 against height 2", filled(3, 1, 0xFFFF0000), filled(3, 2, 0xFFFF0000), -1},
        {"transparent tiles of different sizes", filled(4, 4, 0), filled(4, 3, 0), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(main.CompareBitmapData(*c.a, *c.b), c.expected);
        // Swapping the arguments must give the same answer, so neither side's size or pixels alone
        // decide the result.
        EXPECT_EQ(main.CompareBitmapData(*c.b, *c.a), c.expected) << "with the arguments swapped";
    }
}

TEST_F(Tiles, CutKeepsWholeTilesInRowOrderAndOnlyTheFirstTransparentOne)
{
    // Alpha is 0 but the colour bits are not, so a cell counts as transparent by its alpha alone,
    // not by its whole word being zero.
    const uint32_t invisible = 0x00ABCDEF; // transparent, with colour bits left under alpha 0
    // With tileSize 4, a pixel is magenta where x % 4 == 3 or y % 4 == 3, so a scan that stops one
    // pixel short of the cell's edge would take the cell for empty.
    auto visibleOnlyAtEdges = [](int tileSize) {
        // A cell that is empty but for its last column and last row.
        return [tileSize](int x, int y) {
            return (x % tileSize == tileSize - 1 || y % tileSize == tileSize - 1) ? 0xFFFF00FFu : 0u;
        };
    };
    struct Case {
        const char* name;
        BitmapDataPtr tileset;
        std::string tileSize;
        std::vector<std::pair<int, int>> cellsInList; // top-left corners, in list order
    };
    // For the first case, the 12 x 8 picture has invisible cells 1 at (4,0) and 4 at (4,4). The
    // cut keeps cell 1 as the first transparent tile and drops cell 4, giving (0,0), (4,0), (8,0),
    // (0,4), (8,4). Visible duplicates are all kept.
    const std::vector<Case> cases = {
        {"3 x 2 with cells 2 and 5 transparent",
         cellPicture(3, 2, 4, [&](int c) { return c == 1 || c == 4 ? invisible : cellColour(c); }),
         "4",
         {{0, 0}, {4, 0}, {8, 0}, {0, 4}, {8, 4}}},
        {"identical visible cells all stay",
         cellPicture(3, 1, 4, [](int) { return 0xFF00FF00u; }),
         "4",
         {{0, 0}, {4, 0}, {8, 0}}},
        {"partial column and row are not cut",
         cellPicture(2, 2, 4, cellColour, 3, 2),
         "4",
         {{0, 0}, {4, 0}, {0, 4}, {4, 4}}},
        {"a cell visible only in its last column and row is a tile of its own",
         pictureOf(16, 4,
                   [&](int x, int y) {
                       // Columns 0–3 and 12–15 are fully transparent, columns 4–7 are visible only
                       // at their edges, and columns 8–11 are solid. Only the first transparent
                       // cell, at x 0, stays in the list.
                       return x < 4 || (x >= 12) ? 0u : x < 8 ? visibleOnlyAtEdges(4)(x, y) : cellColour(9);
                   }),
         "4",
         {{0, 0}, {4, 0}, {8, 0}}},
        {"a cell visible only in its corner pixel is a tile of its own",
         pictureOf(8, 4, [](int x, int y) { return x == 7 && y == 3 ? 0xFF00FF00u : 0u; }),
         "4",
         {{0, 0}, {4, 0}}},
        {"tileset lower than the tile size", filled(12, 3, 0xFFFF0000), "4", {}},
        {"tileset narrower than the tile size", filled(3, 12, 0xFFFF0000), "4", {}},
        {"tiles of size 1 are single pixels",
         pictureOf(3, 2, [](int x, int y) { return x == 1 ? 0x00ABCDEFu : cellColour(y * 3 + x); }),
         "1",
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}}},
        {"tile size far beyond the tileset", filled(8, 8, 0xFFFF0000), "20000", {}},
        {"tile size far beyond the width of a tall tileset", filled(1, 20000, 0xFFFF0000), "20000", {}},
        {"leading digits of the field", cellPicture(2, 1, 4, cellColour), "4px", {{0, 0}, {4, 0}}},
    };
    // Each case reuses the same fixture, so every cut also replaces whatever the previous case
    // left in the list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showTileset(c.tileset);
        setTileSize(c.tileSize);
        main.LoadUniqueTilesIntoProcessTiles();
        ASSERT_NE(main.m_uniqueTilesArray, nullptr);
        const auto& list = *main.m_uniqueTilesArray;
        ASSERT_EQ(list.size(), c.cellsInList.size());
        // std::stoi reads only the leading digits, so "4px" gives 4, the size the cut is expected
        // to use for that field.
        const int ts = std::stoi(c.tileSize);
        for (size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE("list entry " + std::to_string(i));
            ASSERT_EQ(list[i]->width(), ts);
            ASSERT_EQ(list[i]->height(), ts);
            // Every cut tile must have transparency enabled, whether or not its pixels hold any.
            EXPECT_TRUE(list[i]->transparent());
            // Each tile must equal, pixel for pixel, the square of its expected cell in the source
            // picture.
            EXPECT_EQ(pixelsOf(*list[i]), squareOf(*c.tileset, c.cellsInList[i].first, c.cellsInList[i].second, ts));
        }
    }
}

// Two cuts in a row: the second must reuse the list object from the first, dispose each of its two
// old tiles and hold three new solid tiles.
TEST_F(Tiles, CutRefillsTheSameListAndDisposesItsOldTiles)
{
    setTileSize("4");
    showTileset(cellPicture(2, 1, 4, cellColour));
    main.LoadUniqueTilesIntoProcessTiles();
    const auto list = main.m_uniqueTilesArray;
    ASSERT_NE(list, nullptr);
    // Copies the tile pointers before the second cut, because that cut refills this same vector.
    const auto oldTiles = *list;
    ASSERT_EQ(oldTiles.size(), 2u);

    auto next = cellPicture(3, 1, 4, [](int c) { return cellColour(c + 10); });
    showTileset(next);
    main.LoadUniqueTilesIntoProcessTiles();
    EXPECT_EQ(main.m_uniqueTilesArray, list) << "the list keeps its identity";
    for (const auto& old : oldTiles)
        EXPECT_TRUE(old->disposed());
    ASSERT_EQ(list->size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE((*list)[i]->disposed());
        EXPECT_EQ(pixelsOf(*(*list)[i]), solid(4, cellColour(i + 10)));
    }
}

// In each case a cut would change the list if it ran. Every case other than "no tileset" shows a
// 3-cell picture, so a cut would turn the two tiles into three.
TEST_F(Tiles, CutWithoutTilesetOrUsableTileSizeLeavesTheListAlone)
{
    ASSERT_EQ(main.m_uniqueTilesBmp, nullptr) << "the folder holds no tileset";
    main.LoadUniqueTilesIntoProcessTiles();
    EXPECT_EQ(main.m_uniqueTilesArray, nullptr) << "no list stays no list";

    setTileSize("4");
    showTileset(cellPicture(2, 1, 4, cellColour));
    main.LoadUniqueTilesIntoProcessTiles();
    const auto list = main.m_uniqueTilesArray;
    // A snapshot of the two tiles, compared after each case to show that nothing was replaced or
    // disposed.
    const auto tiles = *list;

    struct Case {
        const char* name;
        bool withTileset;
        std::string tileSize;
    };
    for (const Case& c : std::vector<Case>{{"no tileset", false, "4"},
                                           {"tile size 0", true, "0"},
                                           {"tile size -4", true, "-4"},
                                           {"tile size not a number", true, "abc"}}) {
        SCOPED_TRACE(c.name);
        // Clearing the pointer makes the "no tileset" case, while the other cases show a picture
        // that would cut into three tiles.
        if (!c.withTileset)
            main.m_uniqueTilesBmp = nullptr;
        else
            showTileset(cellPicture(3, 1, 4, cellColour));
        setTileSize(c.tileSize);
        main.LoadUniqueTilesIntoProcessTiles();
        EXPECT_EQ(main.m_uniqueTilesArray, list);
        EXPECT_EQ(*list, tiles);
        for (const auto& tile : tiles)
            EXPECT_FALSE(tile->disposed());
    }
}

} // namespace
} // namespace pav::test
