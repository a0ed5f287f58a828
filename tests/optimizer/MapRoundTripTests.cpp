#include "fixtures/optimizer/MapFixtures.h"

#include "fixtures/Pixels.h"
#include "platform/image/PictureDecoder.h"

namespace pav::test {
namespace {

BitmapDataPtr readPicture(const std::string& path)
{
    auto picture = image::decodePicture(readFileBytes(path));
    if (!picture)
        throw std::runtime_error("could not decode " + path);
    return std::make_shared<BitmapData>(picture->width, picture->height, true, std::move(picture->argb));
}

// Appends, saves and exports the selected pictures; the tileset as saved.
BitmapDataPtr appendSaveAndExport(MapSession& session, const std::string& appendDone)
{
    session.clickAppend();
    session.runJob();
    EXPECT_EQ(session.progress(), appendDone);
    session.clickSave();
    EXPECT_EQ(session.progress(), "Saved optimized tiles");
    session.clickExport();
    session.runJob();
    EXPECT_EQ(session.progress(), "Done writing CSV Files.");
    return readPicture(session.dir.file("optimizedTileset.png"));
}

// Append, save and export two maps; then change the tileset and convert the maps to it.
TEST(MapRoundTrip, MapsKeepTheirPicturesThroughExportAndConversion)
{
    MapSession session;
    const auto first = gridPicture({{1, 2, 3}, {2, -1, 4}}, 40);
    const auto second = gridPicture({{5, 1}, {3, 6}, {6, -1}}, 40);
    session.writePicture("first.png", *first);
    session.writePicture("second.png", *second);

    session.start();
    session.select({"first.png", "second.png"});
    const auto saved = appendSaveAndExport(session, "Processing Done: 7 tiles.");
    EXPECT_TRUE(samePixels(*drawMap(session.readText("first.txt"), *saved, 40), *first, "road-first-exported"));
    EXPECT_TRUE(samePixels(*drawMap(session.readText("second.txt"), *saved, 40), *second, "road-second-exported"));
    session.stop();

    // The saved tileset becomes the old one; the new one holds the same tiles in another
    // order, and one more.
    std::filesystem::rename(session.dir.path() / "optimizedTileset.png", session.dir.path() / "old.png");
    const auto current = tilesetPicture({7, 6, -1, 4, 2, 5, 3, 1}, 40);
    session.writePicture("optimizedTileset.png", *current);
    session.start();
    session.select({"old.png", "first.txt", "second.txt"});
    session.clickConvert();
    ASSERT_EQ(session.progress(), "Done converting CSV files: 2 converted");
    EXPECT_TRUE(samePixels(*drawMap(session.readText("first.txt"), *current, 40), *first, "road-first-converted"));
    EXPECT_TRUE(samePixels(*drawMap(session.readText("second.txt"), *current, 40), *second, "road-second-converted"));
}

// A copy of the tile of the given number with one edge pixel of its own.
BitmapDataPtr withEdgePixel(int tile, int x, int y, int tileSize = 40)
{
    auto picture = gridPicture({{tile}}, tileSize);
    picture->setPixel32(x, y, 0xFFFFFFFF);
    return picture;
}

// Tiles laid out side by side in one row.
BitmapDataPtr rowOf(const std::vector<BitmapDataPtr>& tiles, int tileSize = 40)
{
    auto picture = std::make_shared<BitmapData>(int(tiles.size()) * tileSize, tileSize, true, 0);
    for (size_t i = 0; i < tiles.size(); ++i)
        picture->copyPixels(*tiles[i], tiles[i]->rect(), Point{double(int(i) * tileSize), 0});
    return picture;
}

// Tiles that differ from each other only in their last column, last row or corner pixel are
// kept apart, so every map draws its level back, before and after a conversion.
TEST(MapRoundTrip, TilesDifferingOnlyAtTheirEdgesDrawTheLevelBack)
{
    MapSession session;
    const std::vector<BitmapDataPtr> tiles = {gridPicture({{1}}, 40), withEdgePixel(1, 39, 5), withEdgePixel(1, 5, 39),
                                              withEdgePixel(1, 39, 39), withEdgePixel(-1, 39, 0)};
    auto level = std::make_shared<BitmapData>(3 * 40, 2 * 40, true, 0);
    const int order[] = {0, 1, 2, 3, 4, 0};
    for (int c = 0; c < 6; ++c)
        level->copyPixels(*tiles[size_t(order[c])], tiles[0]->rect(), Point{double(c % 3 * 40), double(c / 3 * 40)});
    session.writePicture("level.png", *level);

    session.start();
    session.select({"level.png"});
    const auto saved = appendSaveAndExport(session, "Processing Done: 5 tiles.");
    EXPECT_EQ(session.readText("level.txt"), "0,1,2,\n3,4,0");
    EXPECT_TRUE(samePixels(*drawMap(session.readText("level.txt"), *saved, 40), *level, "edges-exported"));
    session.stop();

    // The current tileset holds the same tiles in reverse order.
    std::filesystem::rename(session.dir.path() / "optimizedTileset.png", session.dir.path() / "old.png");
    const auto current = rowOf({tiles[4], tiles[3], tiles[2], tiles[1], tiles[0]});
    session.writePicture("optimizedTileset.png", *current);
    session.start();
    session.select({"old.png", "level.txt"});
    session.clickConvert();
    ASSERT_EQ(session.progress(), "Done converting CSV files: 1 converted");
    EXPECT_EQ(session.readText("level.txt"), "4,3,2,\n1,0,4");
    EXPECT_TRUE(samePixels(*drawMap(session.readText("level.txt"), *current, 40), *level, "edges-converted"));
}

// Files made when the last column and row of a tile were not compared stay usable: the
// tileset cuts to the same tiles in the same places (plus one transparent tile at the end,
// where its padding cell used to count as a copy of a tile visible only in its last column),
// old maps keep their indices, and exporting again adds the tiles that used to be merged.
TEST(MapRoundTrip, TilesetAndMapsMadeWhenEdgesWereNotComparedStayUsable)
{
    MapSession session;
    const auto a = gridPicture({{1}}, 40), b = gridPicture({{2}}, 40);
    const auto aOtherLastRow = withEdgePixel(1, 7, 39);
    const auto lastColumnOnly = withEdgePixel(-1, 39, 12);
    // Laid out two to a row, as the append job did with a tileset width of 80; the fourth
    // cell is padding.
    auto tileset = std::make_shared<BitmapData>(80, 80, true, 0);
    tileset->copyPixels(*a, a->rect(), Point{0, 0});
    tileset->copyPixels(*b, b->rect(), Point{40, 0});
    tileset->copyPixels(*lastColumnOnly, lastColumnOnly->rect(), Point{0, 40});
    session.writePicture("optimizedTileset.png", *tileset);
    session.writePicture("old.png", *tileset);
    const auto level = rowOf({a, aOtherLastRow, b, lastColumnOnly});
    session.writePicture("level.png", *level);
    // The old export took the second cell for tile 0.
    session.writeText("level.txt", "0,0,1,2");

    session.start();
    session.setTilesetWidth("80");
    Main& main = session.main();
    main.LoadUniqueTilesIntoProcessTiles();
    ASSERT_NE(main.m_uniqueTilesArray, nullptr);
    const auto& list = *main.m_uniqueTilesArray;
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(pixelsOf(*list[0]), pixelsOf(*a));
    EXPECT_EQ(pixelsOf(*list[1]), pixelsOf(*b));
    EXPECT_EQ(pixelsOf(*list[2]), pixelsOf(*lastColumnOnly));
    EXPECT_EQ(pixelsOf(*list[3]), solid(40, 0));

    session.select({"old.png", "level.txt"});
    session.clickConvert();
    ASSERT_EQ(session.progress(), "Done converting CSV files: 1 converted");
    EXPECT_EQ(session.readText("level.txt"), "0,0,1,2") << "old indices mean the same tiles";

    session.stop();
    session.start();
    session.setTilesetWidth("80");
    session.select({"level.png"});
    const auto saved = appendSaveAndExport(session, "Processing Done: 5 tiles.");
    EXPECT_EQ(session.readText("level.txt"), "0,4,1,2");
    EXPECT_TRUE(samePixels(*drawMap(session.readText("level.txt"), *saved, 40), *level, "old-files-exported"));
}

} // namespace
} // namespace pav::test
