/*
 * Checks that exported and converted maps still draw the pictures they came from. Appending both
 * pictures builds the tileset, which is saved; the maps are exported and drawn again from the
 * saved tileset. The tileset is then replaced by one with the same tiles in another order, and the
 * maps are converted to it and drawn once more. Each drawing must match the original picture pixel
 * for pixel.
 */
#include "MapFixtures.h"

#include "platform/net/decode/PictureDecoder.h"
#include "support/Pixels.h"

namespace pav::test {
namespace {

// Decodes a picture file from disk into a BitmapData, throwing when it cannot be decoded.
BitmapDataPtr readPicture(const std::string& path)
{
    auto picture = decode::decodePicture(readFileBytes(path));
    if (!picture)
        throw std::runtime_error("could not decode " + path);
    return std::make_shared<BitmapData>(picture->width, picture->height, true, std::move(picture->argb));
}

// Append, save and export two maps; then change the tileset and convert the maps to it.
TEST(MapRoad, MapsKeepTheirPicturesThroughExportAndConversion)
{
    MapSession session;
    const auto first = gridPicture({{1, 2, 3}, {2, -1, 4}}, 40);
    const auto second = gridPicture({{5, 1}, {3, 6}, {6, -1}}, 40);
    session.writePicture("first.png", *first);
    session.writePicture("second.png", *second);

    session.start();
    session.select({"first.png", "second.png"});
    session.clickAppend();
    session.runJob();
    // The two pictures hold tiles 1 to 6 and the transparent tile: seven distinct tiles.
    ASSERT_EQ(session.progress(), "Processing Done: 7 tiles.");
    session.clickSave();
    ASSERT_EQ(session.progress(), "Saved optimized tiles");
    session.clickExport();
    session.runJob();
    ASSERT_EQ(session.progress(), "Done writing CSV Files.");

    // The exported indices refer to the saved tileset, so the maps are drawn with that file, read
    // back from disk.
    const auto saved = readPicture(session.dir.file("optimizedTileset.png"));
    EXPECT_TRUE(samePixels(*drawMap(session.readText("first.txt"), *saved, 40), *first, "road-first-exported"));
    EXPECT_TRUE(samePixels(*drawMap(session.readText("second.txt"), *saved, 40), *second, "road-second-exported"));
    session.stop();

    // The saved tileset becomes the old one; the new one holds the same tiles in another
    // order, and one more.
    std::filesystem::rename(session.dir.path() / "optimizedTileset.png", session.dir.path() / "old.png");
    // Tile 7 is new, and the transparent tile moves from last to third place, so most indices
    // change.
    const auto current = tilesetPicture({7, 6, -1, 4, 2, 5, 3, 1}, 40);
    session.writePicture("optimizedTileset.png", *current);
    session.start();
    // The old tileset is selected with the maps, so that their indices can be carried over to the
    // current tileset.
    session.select({"old.png", "first.txt", "second.txt"});
    session.clickConvert();
    ASSERT_EQ(session.progress(), "Done converting CSV files");
    EXPECT_TRUE(samePixels(*drawMap(session.readText("first.txt"), *current, 40), *first, "road-first-converted"));
    EXPECT_TRUE(samePixels(*drawMap(session.readText("second.txt"), *current, 40), *second, "road-second-converted"));
}

} // namespace
} // namespace pav::test
