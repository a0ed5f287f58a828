/*
 * Checks how selected pictures are exported as text maps. Each picture is cut into cells of the
 * tile-size field, and each cell is looked up in the tiles of optimizedTileset.png. Its list index
 * is written with "," after every cell of a row but the last row's last cell, and a newline
 * between rows. Every test follows the same MapSession steps: write files, start, select, click
 * Export, run the job's frames, then compare the progress text and the folder.
 */
#include "fixtures/optimizer/MapFixtures.h"

#include <cerrno>
#include <cstring>

namespace pav::test {
namespace {

// Tiles 0..9, in order, as the tileset of most cases.
const std::vector<int> tenTiles{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// One export case: a trace name, the tiles laid out as the tileset, the picture to export, and the
// exact text that map.txt must hold.
struct MapFormatCase {
    const char* name;
    std::vector<int> tileset;
    BitmapDataPtr map;
    std::string expected;
};

TEST(MapExport, WritesTheMapFormat)
{
    // Cells that are only partly covered are dropped. For example, 3×40+39 by 2×40+39 pixels still
    // gives three columns and two rows. A picture of zero columns yields empty text for one or two
    // rows, and one newline fewer than its rows minus one for three or more, as the expected texts
    // show.
    const std::vector<MapFormatCase> cases{
        {"three by two, twelve bytes", tenTiles, gridPicture({{0, 1, 2}, {3, 0, 4}}, 40), "0,1,2,\n3,0,4"},
        {"one tile", tenTiles, gridPicture({{5}}, 40), "5"},
        {"lower than one tile", tenTiles, gridPicture({{1, 2, 3}}, 40, 0, -1), ""},
        {"narrower than one tile, one row", tenTiles, cellPicture(0, 1, 40, tileColour, 39), ""},
        {"narrower than one tile, two rows", tenTiles, cellPicture(0, 2, 40, tileColour, 39), ""},
        {"narrower than one tile, three rows", tenTiles, cellPicture(0, 3, 40, tileColour, 39), "\n"},
        {"narrower than one tile, five rows", tenTiles, cellPicture(0, 5, 40, tileColour, 39), "\n\n\n"},
        {"partial column and row", tenTiles, gridPicture({{1, 2, 3}, {4, 0, 1}}, 40, 39, 39), "1,2,3,\n4,0,1"},
        {"lowest index of a tile listed twice", {7, 3, 3, 7}, gridPicture({{3, 7, 3}}, 40), "1,0,1"},
        // Only the first fully transparent tile of the tileset is listed, so the tiles after
        // the second transparent cell sit one place lower in the list than in the picture.
        {"indices of the list, not of the picture", {-1, 4, -1, 6}, gridPicture({{6, -1, 4}}, 40), "2,0,1"},
    };
    // Each case gets its own session and folder, so no map or tileset carries over from the
    // previous case.
    for (const auto& c : cases) {
        // A failing expectation then names the case it came from.
        SCOPED_TRACE(c.name);
        MapSession session;
        session.writeTileset(c.tileset);
        session.writePicture("map.png", *c.map);
        session.start();
        session.select({"map.png"});
        session.clickExport();
        session.runJob();
        EXPECT_EQ(session.progress(), "Done writing CSV Files.");
        ASSERT_TRUE(session.exists("map.txt"));
        EXPECT_EQ(session.readText("map.txt"), c.expected);
        EXPECT_TRUE(session.idle());
    }
}

// The map takes the picture's name with its last extension replaced by ".txt". "a.b.jpg" gives
// "a.b.txt", not "a.txt". The folder listing shows that Map.PNG, notes.txt and noext write no map
// of their own, and notes.txt keeps its text "8".
TEST(MapExport, NamesEachMapAfterItsImage)
{
    MapSession session;
    session.writeTileset(tenTiles);
    // The decoder goes by the file's signature, so a PNG stands in for the JPEG.
    session.writePicture("level1.png", *gridPicture({{1}}, 40));
    session.writePicture("a.b.jpg", *gridPicture({{2}}, 40));
    session.writePicture("level.1.png", *gridPicture({{3}}, 40));
    session.writePicture("Map.PNG", *gridPicture({{4}}, 40));
    session.writeText("notes.txt", "8");
    session.writeText("noext", "9");
    session.start();
    session.select({"level1.png", "Map.PNG", "a.b.jpg", "notes.txt", "noext", "level.1.png"});
    session.clickExport();
    session.runJob();
    EXPECT_EQ(session.progress(), "Done writing CSV Files.");
    EXPECT_EQ(session.readText("level1.txt"), "1");
    EXPECT_EQ(session.readText("a.b.txt"), "2");
    EXPECT_EQ(session.readText("level.1.txt"), "3");
    EXPECT_EQ(session.readText("notes.txt"), "8");
    // The listing is sorted and leaves out the font folder. It shows every file the export added,
    // and nothing else.
    EXPECT_EQ(session.folderEntries(),
              (std::vector<std::string>{"Map.PNG", "a.b.jpg", "a.b.txt", "level.1.png", "level.1.txt", "level1.png",
                                        "level1.txt", "noext", "notes.txt", "optimizedTileset.png"}));
}

// Two selected pictures that would write the same map stop the click before anything is
// written: otherwise the second would replace the first one's map.
TEST(MapExport, TwoPicturesThatWouldWriteOneMapStopTheClick)
{
    MapSession session;
    session.writeTileset(tenTiles);
    session.writePicture("level.png", *gridPicture({{1}}, 40));
    session.writePicture("level.jpg", *gridPicture({{2}}, 40));
    session.writePicture("other.png", *gridPicture({{3}}, 40));
    session.writeText("level.txt", "7");
    session.start();
    session.select({"level.png", "other.png", "level.jpg"});
    const auto before = session.folderEntries();
    session.clickExport();
    // The message names the two clashing pictures, level.png before level.jpg, as they were
    // selected.
    EXPECT_EQ(session.progress(), "Error: level.png and level.jpg both write level.txt");
    EXPECT_TRUE(session.idle());
    // Nothing was written or removed, and the older level.txt below still holds "7".
    EXPECT_EQ(session.folderEntries(), before);
    EXPECT_EQ(session.readText("level.txt"), "7");

    // Selecting level.jpg again leaves level.png and other.png selected. The maps written below
    // show this: level.txt gets level.png's tile 1.
    session.select({"level.jpg"});
    session.clickExport();
    session.runJob();
    EXPECT_EQ(session.progress(), "Done writing CSV Files.");
    EXPECT_EQ(session.readText("level.txt"), "1");
    EXPECT_EQ(session.readText("other.txt"), "3");
    // Neither the refused click nor the later job let an error escape the application.
    EXPECT_TRUE(session.escapedErrors().empty());
}

// The map goes beside its picture inside the opened subfolder. The dot in "v1.2" does not affect
// the name of the map.
TEST(MapExport, WritesTheMapInTheFolderOfTheSelection)
{
    MapSession session;
    session.writeTileset(tenTiles);
    std::filesystem::create_directory(session.dir.path() / "v1.2");
    session.writePicture("v1.2/level.png", *gridPicture({{6, 7}}, 40));
    session.start();
    // Opens the subfolder, so the selection names below are relative to it.
    session.app->clickListEntry("v1.2");
    session.select({"level.png"});
    session.clickExport();
    session.runJob();
    EXPECT_EQ(session.progress(), "Done writing CSV Files.");
    EXPECT_EQ(session.folderEntries("v1.2"), (std::vector<std::string>{"level.png", "level.txt"}));
    EXPECT_EQ(session.readText("v1.2/level.txt"), "6,7");
    // The top folder gains nothing.
    EXPECT_EQ(session.folderEntries(), (std::vector<std::string>{"optimizedTileset.png", "v1.2"}));
}

// The old map is longer than the new one. No tail of it may remain, and no temporary file may be
// left beside it.
TEST(MapExport, ReplacesAnExistingMapWhole)
{
    MapSession session;
    session.writeTileset(tenTiles);
    session.writePicture("level1.png", *gridPicture({{2, 1}}, 40));
    session.writeText("level1.txt", "9,9,9,9,9,9,9,9\n9,9,9,9,9,9,9,9\n");
    session.start();
    session.select({"level1.png"});
    session.clickExport();
    session.runJob();
    EXPECT_EQ(session.readText("level1.txt"), "2,1");
    EXPECT_EQ(session.folderEntries(), (std::vector<std::string>{"level1.png", "level1.txt", "optimizedTileset.png"}));
}

// The ten progress texts of a ten-row picture, one per row, with `queued` images still to finish,
// counting the one being read.
std::vector<std::string> rowTexts(const std::string& queued)
{
    std::vector<std::string> texts;
    for (const char* percent : {"9", "18", "27", "36", "45", "54", "63", "72", "81", "90"})
        texts.push_back("Processing " + queued + " " + percent + "%");
    return texts;
}

TEST(MapExport, ShowsTheProgressOfEveryRowAndTheEndOnce)
{
    MapSession session;
    session.writeTileset(tenTiles);
    session.writePicture("first.png", *gridPicture(TileGrid(10, {3}), 40));
    session.writePicture("second.png", *gridPicture(TileGrid(10, {4}), 40));
    session.start();
    session.select({"first.png", "second.png"});
    session.clickExport();
    // The first text appears at the click itself, before any frame has run.
    EXPECT_EQ(session.progress(), "Processing 0%");

    std::vector<std::string> texts;
    std::vector<bool> firstWritten, secondWritten;
    // The cap of 100 frames ends the loop even if the job never stops running.
    while (session.running() && texts.size() < 100) {
        texts.push_back(session.runFrames(1).front());
        firstWritten.push_back(session.exists("first.txt"));
        secondWritten.push_back(session.exists("second.txt"));
    }

    // The texts are 22 frames in all: ten rows of first.png with two pictures queued, one
    // "Processing 0%" between the pictures, ten rows of second.png with one queued, then the end
    // text.
    std::vector<std::string> expected = rowTexts("2");
    expected.push_back("Processing 0%");
    for (const auto& text : rowTexts("1"))
        expected.push_back(text);
    expected.push_back("Done writing CSV Files.");
    EXPECT_EQ(texts, expected);

    // The first map is on disk when the second image starts, the second only at the end.
    ASSERT_EQ(firstWritten.size(), 22u);
    // Frame 9 reads first.png's last row, and its map is not yet on disk. Frame 10, the step
    // between pictures, finds it written.
    EXPECT_FALSE(firstWritten[9]);
    EXPECT_TRUE(firstWritten[10]);
    // Likewise, second.txt appears only with the final text at frame 21.
    EXPECT_FALSE(secondWritten[20]);
    EXPECT_TRUE(secondWritten[21]);
    // Ten rows of one cell each: "3," on every line but the last.
    EXPECT_EQ(session.readText("first.txt"), "3,\n3,\n3,\n3,\n3,\n3,\n3,\n3,\n3,\n3");
    EXPECT_EQ(session.readText("second.txt"), "4,\n4,\n4,\n4,\n4,\n4,\n4,\n4,\n4,\n4");
    EXPECT_TRUE(session.idle());
}

TEST(MapExport, ClicksDuringTheJobChangeNothing)
{
    MapSession session;
    session.writeTileset(tenTiles);
    session.writePicture("map.png", *gridPicture({{1}, {2}, {3}}, 40));
    session.writeText("old.txt", "0");
    session.start();
    session.select({"map.png", "old.txt"});
    session.clickExport();
    // One frame in, the job is running and its progress text is recorded for comparison.
    session.runFrames(1);
    const std::string during = session.progress();
    session.clickExport();
    session.clickConvert();
    session.clickAppend();
    EXPECT_EQ(session.progress(), during);
    // The extra clicks queued nothing more, and Convert did not start a mapping, so
    // m_processMapping stays null.
    EXPECT_EQ(session.main().m_loadingFiles, (std::deque<std::string>{"map.png"}));
    EXPECT_EQ(session.main().m_processMapping, nullptr);
    session.runJob();
    EXPECT_EQ(session.readText("map.txt"), "1,\n2,\n3");
    // old.txt was selected but is not rewritten by the export.
    EXPECT_EQ(session.readText("old.txt"), "0");
}

TEST(MapExport, StopsAtTheFirstTileThatIsNotInTheList)
{
    MapSession session;
    session.writeTileset({0, 1, 2});
    session.writePicture("good.png", *gridPicture({{0, 1}}, 40));
    session.writePicture("bad.png", *gridPicture({{0, 1, 2, 0}, {1, 2, 0, 8}, {8, 8, 8, 8}}, 40));
    session.writePicture("never.png", *gridPicture({{0}}, 40));
    session.start();
    session.select({"good.png", "bad.png", "never.png"});
    session.clickExport();
    session.runJob();
    // The position is in pixels. bad.png's first unknown tile 8 is at row 1, column 3, so x = 3×40
    // = 120 and y = 1×40 = 40. Cells are checked row by row, so the later 8s of row 2 are never
    // reached.
    EXPECT_EQ(session.progress(), "Error: Tile not found: 120,40");
    EXPECT_TRUE(session.idle());
    // Maps finished before the failure stay. The failing picture and the pictures after it get
    // none.
    EXPECT_EQ(session.readText("good.txt"), "0,1");
    EXPECT_FALSE(session.exists("bad.txt"));
    EXPECT_FALSE(session.exists("never.txt"));
    EXPECT_TRUE(session.escapedErrors().empty());

    // The buttons work again at once.
    session.clickExport();
    // The failed job left the application idle, so a new export starts at once.
    EXPECT_EQ(session.progress(), "Processing 0%");
    EXPECT_TRUE(session.running());
}

// A way to leave the tile list empty before the session starts.
struct EmptyListCase {
    const char* name;
    std::function<void(MapSession&)> prepare;
};

TEST(MapExport, WithoutTilesInTheListStopsAtTheFirstCell)
{
    // Either way no tile is cut from the tileset. The second case is 80 pixels wide but only 39
    // high, under one 40-pixel row.
    const std::vector<EmptyListCase> cases{
        {"no tileset file", [](MapSession&) {}},
        {"tileset lower than one tile",
         [](MapSession& s) { s.writePicture("optimizedTileset.png", *cellPicture(0, 0, 40, tileColour, 80, 39)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapSession session;
        c.prepare(session);
        session.writePicture("map.png", *gridPicture({{0, 1}, {2, 3}}, 40));
        session.start();
        session.select({"map.png"});
        session.clickExport();
        session.runJob();
        // With an empty list, the very first cell, at pixel 0,0, is already unknown.
        EXPECT_EQ(session.progress(), "Error: Tile not found: 0,0");
        EXPECT_TRUE(session.idle());
        EXPECT_FALSE(session.exists("map.txt"));
        EXPECT_TRUE(session.escapedErrors().empty());
    }
}

// The list is cut again whenever a job's tile size differs from the one it was cut at.
TEST(MapExport, AWrongTileSizeThenTheRightOne)
{
    MapSession session;
    session.writeTileset(tenTiles);
    session.writePicture("map.png", *gridPicture({{1, 2}, {3, 4}}, 40));
    session.start();
    session.select({"map.png"});
    struct Step {
        std::string tileSize;
        std::string progress;
    };
    // The 32-pixel tiles cut from the 40-pixel tileset do not match the picture's 40-pixel cells.
    // Each 40 after a 32 must therefore cut the list anew to succeed.
    for (const Step& step : std::vector<Step>{{"32", "Error: Tile not found: 0,0"},
                                              {"40", "Done writing CSV Files."},
                                              {"32", "Error: Tile not found: 0,0"},
                                              {"40", "Done writing CSV Files."}}) {
        SCOPED_TRACE("tile size " + step.tileSize);
        // Each step starts without a map, so a map seen afterwards was written by that step.
        std::filesystem::remove(session.dir.path() / "map.txt");
        session.setTileSize(step.tileSize);
        session.clickExport();
        session.runJob();
        EXPECT_EQ(session.progress(), step.progress);
        EXPECT_TRUE(session.idle());
        if (step.tileSize == "40")
            EXPECT_EQ(session.readText("map.txt"), "1,2,\n3,4");
        else
            EXPECT_FALSE(session.exists("map.txt"));
    }
}

TEST(MapExport, ATileSizeBelowOneStopsTheJob)
{
    // Zero, a negative size and text that is not a number are all refused alike.
    for (const char* field : {"0", "-40", "none"}) {
        SCOPED_TRACE(field);
        MapSession session;
        session.writeTileset(tenTiles);
        session.writePicture("map.png", *gridPicture({{1}}, 40));
        session.start();
        session.setTileSize(field);
        session.select({"map.png"});
        session.clickExport();
        session.runJob(10);
        EXPECT_EQ(session.progress(), "Error: Tile size must be at least 1");
        EXPECT_TRUE(session.idle());
        EXPECT_FALSE(session.exists("map.txt"));
    }
}

TEST(MapExport, AMapThatCannotBeWrittenEndsTheJob)
{
    MapSession session;
    session.writeTileset(tenTiles);
    session.writePicture("level1.png", *gridPicture({{1}}, 40));
    session.writePicture("level2.png", *gridPicture({{2}}, 40));
    // A folder in the map's place: the new map cannot be renamed over it.
    std::filesystem::create_directory(session.dir.path() / "level1.txt");
    session.writeText("level1.txt/keep", "kept");
    session.start();
    session.select({"level1.png", "level2.png"});
    session.clickExport();
    session.runJob();
    // The message gives the map's name and the system's text for writing to a folder.
    EXPECT_EQ(session.progress(), std::string("Error: Could not write file \"level1.txt\": ") + std::strerror(EISDIR));
    EXPECT_TRUE(session.idle());
    // The folder and its file survive the failed write untouched.
    EXPECT_EQ(session.readText("level1.txt/keep"), "kept");
    EXPECT_FALSE(session.exists("level2.txt"));
    // The job ends at level1.png, so level2.png gets no map, and no temporary file is left behind.
    EXPECT_EQ(session.folderEntries(),
              (std::vector<std::string>{"level1.png", "level1.txt", "level2.png", "optimizedTileset.png"}));
    EXPECT_TRUE(session.escapedErrors().empty());
}

TEST(MapExport, AMapThatCannotBeReplacedStaysWhole)
{
    MapSession session;
    // A one-colour map at tile size 1 is all tile 0, and its map outgrows the old one.
    session.writeTileset({0}, 1);
    FullFolder maps(session.dir.path() / "maps");
    if (!maps.usable())
        GTEST_SKIP() << "no full folder can be made here";
    // A picture 1000 cells wide and 10 high, at tile size 1, gives a map of 9 × 2001 + 1999 =
    // 20008 bytes, against the old map's 11.
    session.writePicture("maps/level1.png", *cellPicture(1000, 10, 1, [](int) { return tileColour(0); }));
    session.writeText("maps/level1.txt", "0,0,0\n0,0,0");
    // The folder is filled only now, after the picture and the old map are written into it.
    maps.fill();
    session.start();
    session.setTileSize("1");
    session.app->clickListEntry("maps");
    session.select({"level1.png"});
    session.clickExport();
    session.runJob();
    EXPECT_TRUE(session.progress().starts_with("Error: Could not write file \"")) << session.progress();
    // For root the full tmpfs gives "no space". For others the folder without write permission
    // gives "permission denied".
    EXPECT_TRUE(session.progress().ends_with("/maps/level1.txt\": "
                                             + std::string(std::strerror(::geteuid() == 0 ? ENOSPC : EACCES))))
        << session.progress();
    EXPECT_TRUE(session.idle());
    const std::string kept = session.readText("maps/level1.txt");
    // The old map must still be whole. On failure only its size is printed, not its 20000-odd
    // bytes.
    EXPECT_TRUE(kept == "0,0,0\n0,0,0") << "the map file now holds " << kept.size() << " bytes";
    // Neither a partial new map nor a temporary file is left in the folder.
    EXPECT_EQ(session.folderEntries("maps"), (std::vector<std::string>{"level1.png", "level1.txt"}));
}

} // namespace
} // namespace pav::test
