/*
 * Runs the program twice over one folder. The first run finds no tileset, appends two maps and
 * saves. The second run must load the saved file, show the same pixels and cut them back into the
 * same list of tiles. A final append of a map it already knows adds no tile, so the loaded list is
 * what the job matches against.
 */
#include "fixtures/optimizer/JobSession.h"
#include "fixtures/optimizer/TilePictures.h"

#include <gtest/gtest.h>

namespace pav::test {
namespace {

// From the first start without a tileset to the next start that shows the saved one.
TEST(TilesetRoundTrip, AppendSaveAndStartAgain)
{
    JobSession session;
    // Turns a list of cell colours into the function cellPicture takes: cell c, counted row by
    // row, gets cells[c], and a 0 gives a fully transparent cell.
    auto colours = [](std::vector<uint32_t> cells) { return [cells](int c) { return cells[size_t(c)]; }; };
    // Tiles 0 to 3 and a transparent one, tile 0 twice; then tile 3 again and two new tiles.
    session.writePicture(
        "map1.png",
        *cellPicture(3, 2, 40,
                     colours({cellColour(0), cellColour(1), cellColour(2), cellColour(0), 0, cellColour(3)})));
    session.writePicture("map2.png", *cellPicture(2, 2, 40, colours({cellColour(3), cellColour(4), cellColour(5), 0})));

    std::vector<uint32_t> savedPixels;
    std::vector<std::vector<uint32_t>> savedList;
    {
        session.start();
        ASSERT_EQ(session.progress(), "Error: Could not open file \"optimizedTileset.png\"");
        ASSERT_EQ(session.main().m_uniqueTilesBmp, nullptr);
        session.select({"map1.png", "map2.png"});
        session.clickAppend();
        session.runJob();
        EXPECT_EQ(session.progress(), "Processing Done: 7 tiles.");
        ASSERT_TRUE(session.idle());
        session.clickSave();
        EXPECT_EQ(session.progress(), "Saved optimized tiles");
        ASSERT_NE(session.shownTileset(), nullptr);
        savedPixels = pixelsOf(*session.shownTileset());
        savedList = pixelsOfEach(*session.main().m_uniqueTilesArray);
        EXPECT_TRUE(session.escapedErrors().empty());
        // The session restarts over the same folder, where the saved file is now the only tileset.
        session.stop();
    }
    // The list holds seven tiles in the order they were found. map1 gives 0, 1 and 2, its second 0
    // is a duplicate, then come the transparent cell and 3. map2 repeats 3 and the transparent
    // cell and adds 4 and 5.
    ASSERT_EQ(savedList.size(), 7u);
    const std::vector<std::vector<uint32_t>> expectedList
        = {solid(40, cellColour(0)), solid(40, cellColour(1)), solid(40, cellColour(2)), solid(40, 0),
           solid(40, cellColour(3)), solid(40, cellColour(4)), solid(40, cellColour(5))};
    EXPECT_EQ(savedList, expectedList);

    session.start();
    EXPECT_EQ(session.progress(), "") << "the saved tileset loads";
    ASSERT_NE(session.main().m_uniqueTilesBmp, nullptr);
    EXPECT_EQ(session.main().m_uniqueTilesBmp->parent(), session.main().m_uniqueTiles.get());
    const auto shown = session.shownTileset();
    // 280 is seven tiles of 40 pixels side by side, so the saved tileset has one row.
    EXPECT_EQ(shown->width(), 280);
    EXPECT_EQ(shown->height(), 40);
    EXPECT_EQ(pixelsOf(*shown), savedPixels);
    session.main().LoadUniqueTilesIntoProcessTiles();
    ASSERT_NE(session.main().m_uniqueTilesArray, nullptr);
    EXPECT_EQ(pixelsOfEach(*session.main().m_uniqueTilesArray), savedList);

    // Appending a map it already holds adds nothing.
    session.select({"map2.png"});
    session.clickAppend();
    session.runJob();
    EXPECT_EQ(session.progress(), "Processing Done: 7 tiles.");
    EXPECT_EQ(pixelsOf(*session.shownTileset()), savedPixels);
    EXPECT_TRUE(session.escapedErrors().empty());
}

} // namespace
} // namespace pav::test
