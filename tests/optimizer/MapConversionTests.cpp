/*
 * Tests conversion of map files, whose cells are indices into an old tileset, into indices of the
 * current tileset. The first selected lowercase .png is the old tileset, and the lowercase .txt
 * and .csv files are the maps. Conversion runs within the click: every map is read and converted
 * before any is written. Any failure leaves all maps untouched and the selection as it was. A
 * success deselects each converted map. The fixture's current tileset holds C and A, and old.png
 * holds A, B and C in 40-pixel tiles.
 */
#include "fixtures/optimizer/MapFixtures.h"

#include "fixtures/Pixels.h"
#include "fixtures/StdoutCapture.h"

#include <cstdio>
#include <map>
#include <optional>

namespace pav::test {
namespace {

// Tiles A, B and C. The old tileset holds A, B, C; the current one C, A. So old 0 (A) is now
// 1, old 1 (B) has no counterpart and old 2 (C) is now 0.
constexpr int A = 0, B = 1, C = 2;

class MapConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.writeTileset({C, A});
        session.writePicture("old.png", *tilesetPicture({A, B, C}, 40));
    }

    static std::string notFound(const std::string& cell, const std::string& file)
    {
        // The text when a cell has no counterpart. It quotes the cell as the conversion shows it
        // and names the map file.
        return "Error: Old CSV tile (" + cell + ") not found in optimized tileset (\"" + file + "\")";
    }
    static std::string done(int converted)
    {
        return "Done converting CSV files: " + std::to_string(converted) + " converted";
    }

    MapSession session;
};

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

struct CellCase {
    const char* name;
    std::string map;
    // When empty, the cell in quoted must produce the not-found error and the file must stay
    // unchanged.
    std::optional<std::string> converted; // none: the not-found error
    std::string quoted = {};
};

TEST_F(MapConversion, MapsEveryCellToTheCurrentTileset)
{
    // Rows come out with a comma before each line break: "0,2,\n2,0" becomes "1,0,\n0,1". CRLF
    // becomes LF, and one trailing break is dropped. A leading blank and trailing letters are
    // ignored and "0x2" reads as 0. "3" equals the mapping's length and fails. Cells longer than
    // forty characters are cut with an ellipsis, counting characters, not bytes. Control bytes are
    // shown as escapes.
    const std::vector<CellCase> cases{
        {"illustration", "0,2", "1,0"},
        {"illustration, the tile without counterpart", "0,1", std::nullopt, "1"},
        {"export format", "0,2,\n2,0", "1,0,\n0,1"},
        {"CRLF", "0,2,\r\n2,0", "1,0,\n0,1"},
        {"trailing line feed", "0,2,\n2,0\n", "1,0,\n0,1"},
        {"CRLF with a trailing line break", "0,2,\r\n2,0\r\n", "1,0,\n0,1"},
        {"one cell", "2", "0"},
        {"empty map", "", ""},
        {"a byte order mark stays before the first cell",
         "\xEF\xBB\xBF"
         "2,0\r\n0,2",
         "\xEF\xBB\xBF"
         "0,1,\n1,0"},
        {"a byte order mark alone", "\xEF\xBB\xBF", "\xEF\xBB\xBF"},
        {"numbers read as the fields read them", " 2,2abc,0x2", "0,0,0"},
        {"blank before a number out of range", "0, 12", std::nullopt, " 12"},
        {"letters after a number out of range", "12abc", std::nullopt, "12abc"},
        {"negative", "0,\n-1", std::nullopt, "-1"},
        {"the length of the mapping", "3", std::nullopt, "3"},
        {"beyond 32 bits", "99999999999", std::nullopt, "99999999999"},
        {"forty characters are quoted whole", "1" + std::string(39, 'x'), std::nullopt, "1" + std::string(39, 'x')},
        {"a longer cell is cut after forty", std::string(100000, '7'), std::nullopt, std::string(40, '7') + "\u2026"},
        {"letters of two bytes count as one", "1" + repeated("\u00fc", 45), std::nullopt,
         "1" + repeated("\u00fc", 39) + "\u2026"},
        {"control characters as escapes", std::string("1\t\x01\r\x7f\0z", 7), std::nullopt, "1\\t\\x01\\r\\x7F\\x00z"},
    };
    // All files exist before start, so the list shows every one of them.
    for (size_t i = 0; i < cases.size(); ++i)
        session.writeText("case" + std::to_string(i) + ".txt", cases[i].map);
    session.start();
    // old.png stays selected through every case, and each map is toggled in and out beside it.
    session.select({"old.png"});
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string file = "case" + std::to_string(i) + ".txt";
        session.select({file});
        session.clickConvert();
        if (c.converted) {
            EXPECT_EQ(session.progress(), done(1));
            EXPECT_EQ(session.readText(file), *c.converted);
            // The converted map has left the selection.
            EXPECT_EQ(session.main().m_selectedFiles, std::vector<std::string>{"old.png"});
        } else {
            EXPECT_EQ(session.progress(), notFound(c.quoted, file));
            EXPECT_EQ(session.readText(file), c.map);
            EXPECT_EQ(session.main().m_selectedFiles, (std::vector<std::string>{"old.png", file}));
            session.select({file});
        }
        EXPECT_TRUE(session.idle());
        // The mapping built for a conversion is released afterwards, whether it succeeded or
        // failed.
        EXPECT_EQ(session.main().m_processMapping, nullptr);
    }
    EXPECT_TRUE(session.escapedErrors().empty());
}

struct SelectionCase {
    const char* name;
    std::vector<std::string> selection;
    std::string progress;
    std::string map;
};

TEST_F(MapConversion, TheFirstSelectedImageIsTheOldTileset)
{
    // With the decoy as the old tileset, old tile 2 would be B, which has no counterpart.
    session.writePicture("decoy.png", *tilesetPicture({C, A, B}, 40));
    session.writeText("map.txt", "0,2");
    session.start();
    const std::vector<SelectionCase> cases{
        {"old tileset first", {"old.png", "decoy.png", "map.txt"}, done(1), "1,0"},
        {"map first", {"map.txt", "old.png", "decoy.png"}, done(1), "1,0"},
        {"decoy first", {"decoy.png", "map.txt", "old.png"}, notFound("2", "map.txt"), "0,2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session.writeText("map.txt", "0,2");
        session.select(c.selection);
        session.clickConvert();
        EXPECT_EQ(session.progress(), c.progress);
        EXPECT_EQ(session.readText("map.txt"), c.map);
        EXPECT_TRUE(session.idle());
        // Deselect what is still selected: a converted map already left the selection.
        const auto left = session.main().m_selectedFiles;
        session.select(left);
        ASSERT_TRUE(session.main().m_selectedFiles.empty());
    }
}

TEST_F(MapConversion, TakesTheLowerIndexOfTwoEqualTiles)
{
    // C appears at 0 and 2, and A at 1 and 3. The lower index wins, so old 0 (A) becomes 1 and old
    // 2 (C) becomes 0.
    session.writeTileset({C, A, C, A});
    session.writeText("map.txt", "0,2,\n2,0");
    session.start();
    session.select({"old.png", "map.txt"});
    session.clickConvert();
    EXPECT_EQ(session.progress(), done(1));
    EXPECT_EQ(session.readText("map.txt"), "1,0,\n0,1");
}

TEST_F(MapConversion, WorksInTheFolderOfTheSelection)
{
    // Beside the program lie a decoy old tileset and a map of the same names.
    session.writePicture("old.png", *tilesetPicture({C, A, B}, 40));
    session.writeText("a.txt", "0,2");
    std::filesystem::create_directory(session.dir.path() / "v1.2");
    session.writePicture("v1.2/old.png", *tilesetPicture({A, B, C}, 40));
    session.writeText("v1.2/a.txt", "0,2");
    session.start();
    session.app->clickListEntry("v1.2");
    session.select({"old.png", "a.txt"});
    session.clickConvert();
    EXPECT_EQ(session.progress(), done(1));
    // v1.2 holds no optimizedTileset.png, yet the map converts against C, A, so the current
    // tileset stays the one loaded at start.
    EXPECT_EQ(session.readText("v1.2/a.txt"), "1,0");
    EXPECT_EQ(session.main().m_selectedFiles, std::vector<std::string>{"old.png"});
    EXPECT_EQ(session.readText("a.txt"), "0,2");
    // No other file is left in the subfolder after the replacement.
    EXPECT_EQ(session.folderEntries("v1.2"), (std::vector<std::string>{"a.txt", "old.png"}));
}

TEST_F(MapConversion, ExtensionsCountOnlyAsWrittenInSmallLetters)
{
    // OLD.PNG comes first in the selection but is skipped, so old.png with A, B, C serves as the
    // old tileset.
    session.writePicture("OLD.PNG", *tilesetPicture({C, A, B}, 40));
    for (const char* name : {"map.txt", "map.TXT", "map", "map.", "Map.Txt"})
        session.writeText(name, "0,2");
    session.writeText("map.csv", "2,0");
    session.start();
    session.select({"OLD.PNG", "map.TXT", "map", "map.", "Map.Txt", "old.png", "map.txt", "map.csv"});
    session.clickConvert();
    // Only map.txt and map.csv convert. The other names keep their text and stay selected.
    EXPECT_EQ(session.progress(), done(2));
    EXPECT_EQ(session.readText("map.txt"), "1,0");
    EXPECT_EQ(session.readText("map.csv"), "0,1");
    EXPECT_EQ(session.main().m_selectedFiles,
              (std::vector<std::string>{"OLD.PNG", "map.TXT", "map", "map.", "Map.Txt", "old.png"}));
    for (const char* name : {"map.TXT", "map", "map.", "Map.Txt"})
        EXPECT_EQ(session.readText(name), "0,2") << name;
}

TEST_F(MapConversion, StartsNothingWithoutBothAnOldTilesetAndAMap)
{
    session.writePicture("OLD.PNG", *tilesetPicture({A, B, C}, 40));
    session.writeText("map.txt", "0,2");
    session.writeText("map.TXT", "0,2");
    session.start();
    const std::vector<std::vector<std::string>> selections{
        {"map.txt"}, {"old.png"}, {"OLD.PNG", "map.txt"}, {"old.png", "map.TXT"}, {}};
    for (const auto& selection : selections) {
        SCOPED_TRACE(testing::PrintToString(selection));
        session.main().m_progressLabel->setText("before");
        StdoutCapture output;
        session.select(selection);
        session.clickConvert();
        // Nothing starts: the trace never reaches the old tileset, and the label keeps its
        // "before" text.
        EXPECT_EQ(output.finish().find("processing old tileset"), std::string::npos);
        EXPECT_EQ(session.progress(), "before");
        EXPECT_TRUE(session.idle());
        EXPECT_EQ(session.readText("map.txt"), "0,2");
        // Clicks the same entries again to deselect them for the next selection.
        session.select(selection);
    }
}

// The maps of a batch and their texts before and after a conversion.
const std::map<std::string, std::string> batch{{"a.txt", "0,2,\n2,0"}, {"b.txt", "2,2,\n2,0"}, {"c.txt", "0"}};
// Under the fixture's mapping, old 0 becomes 1 and old 2 becomes 0.
const std::map<std::string, std::string> batchConverted{{"a.txt", "1,0,\n0,1"}, {"b.txt", "0,0,\n0,1"}, {"c.txt", "1"}};

TEST_F(MapConversion, ABadMapInTheMiddleLeavesEveryMapAsItWas)
{
    for (const auto& [name, text] : batch)
        session.writeText(name, text);
    // b.txt now holds old 1 (B), which has no counterpart, in the middle of the batch.
    session.writeText("b.txt", "2,2,\n2,1");
    session.start();
    const std::vector<std::string> selection{"old.png", "a.txt", "b.txt", "c.txt"};
    session.select(selection);
    session.clickConvert();
    EXPECT_EQ(session.progress(), notFound("1", "b.txt"));
    EXPECT_EQ(session.readText("a.txt"), batch.at("a.txt"));
    EXPECT_EQ(session.readText("b.txt"), "2,2,\n2,1");
    EXPECT_EQ(session.readText("c.txt"), batch.at("c.txt"));
    // The failed batch leaves no new or temporary file in the folder.
    EXPECT_EQ(session.folderEntries(),
              (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "old.png", "optimizedTileset.png"}));
    EXPECT_TRUE(session.idle());
    EXPECT_EQ(session.main().m_processMapping, nullptr);
    EXPECT_EQ(session.main().m_selectedFiles, selection);

    // Mended, the batch converts, each map once.
    session.writeText("b.txt", batch.at("b.txt"));
    // The selection was kept, so the same click converts all three maps once mended.
    session.clickConvert();
    EXPECT_EQ(session.progress(), done(3));
    for (const auto& [name, text] : batchConverted)
        EXPECT_EQ(session.readText(name), text) << name;
}

TEST_F(MapConversion, ASecondClickAfterAConversionChangesNothing)
{
    for (const auto& [name, text] : batch)
        session.writeText(name, text);
    session.start();
    session.select({"old.png", "a.txt", "b.txt", "c.txt"});
    session.clickConvert();
    ASSERT_EQ(session.progress(), done(3));
    // Only old.png stays selected, so a second click finds no map and starts nothing.
    EXPECT_EQ(session.main().m_selectedFiles, std::vector<std::string>{"old.png"});
    // Only the old tileset's line still shows a magenta bar.
    const TextField& list = *session.main().m_inputFiles;
    const auto bars = extentOf(*session.app->backend().screenshot(), colorIs(0xF040F0));
    ASSERT_TRUE(bars);
    // The magenta selection bars span at most one line's height, so only one line is highlighted.
    EXPECT_LE(bars->bottom - bars->top, list.textHeight() / list.numLines());

    StdoutCapture output;
    session.clickConvert();
    EXPECT_EQ(output.finish().find("processing old tileset"), std::string::npos);
    EXPECT_EQ(session.progress(), done(3));
    for (const auto& [name, text] : batchConverted)
        EXPECT_EQ(session.readText(name), text) << name;
    EXPECT_TRUE(session.idle());
}

// Old indices count the old tileset's tiles as the cut lists them, as the maps made against it
// do: of its fully transparent cells only the first has an index.
TEST_F(MapConversion, OldIndicesCountOnlyTheFirstFullyTransparentTile)
{
    // T draws a fully transparent tile.
    constexpr int T = -1;
    session.writePicture("optimizedTileset.png", *tilesetPicture({A, T, B, T, C}, 40));
    session.writePicture("lvl.png", *gridPicture({{A, B, C}}, 40));
    session.start();
    session.select({"lvl.png"});
    session.clickExport();
    session.runJob();
    // Export numbers A 0, the first transparent cell 1, B 2 and C 3; the second transparent cell
    // gets no index.
    ASSERT_EQ(session.readText("lvl.txt"), "0,2,3");
    session.stop();

    // The previous tileset becomes old.png, and the new current one lists C 0, B 1, A 2 and T 3.
    std::filesystem::rename(session.dir.path() / "optimizedTileset.png", session.dir.path() / "old.png");
    session.writePicture("optimizedTileset.png", *tilesetPicture({C, B, A, T}, 40));
    session.writeText("empty.txt", "1,0,\n3,1");
    session.start();
    session.select({"old.png", "lvl.txt", "empty.txt"});
    session.clickConvert();
    EXPECT_EQ(session.progress(), done(2));
    // Old 0, 2, 3 (A, B, C) become 2, 1, 0. In empty.txt, old 1 (T) becomes 3 and old 3 (C)
    // becomes 0.
    EXPECT_EQ(session.readText("lvl.txt"), "2,1,0");
    EXPECT_EQ(session.readText("empty.txt"), "3,2,\n0,3");

    // There is no old tile 4: the old tileset lists four tiles.
    session.writeText("beyond.txt", "4");
    // Restarts the session before selecting beyond.txt, which was written after the last start.
    session.stop();
    session.start();
    session.select({"old.png", "beyond.txt"});
    session.clickConvert();
    EXPECT_EQ(session.progress(), notFound("4", "beyond.txt"));
}

// The messages of the debug trace, without the position before them.
std::vector<std::string> traceMessages(const std::string& output)
{
    // Keeps lines that start with "Main:" and cuts them after the first ": ". For example,
    // "Main:12: creating mapping" gives "creating mapping".
    std::vector<std::string> messages;
    for (const auto& line : splitAt(output, '\n')) {
        const size_t first = line.find(": ");
        if (line.starts_with("Main:") && first != std::string::npos)
            messages.push_back(line.substr(first + 2));
    }
    return messages;
}

TEST_F(MapConversion, ConvertsThreeFilesOneAfterAnotherWithinTheClick)
{
    session.writeText("a.txt", "0");
    session.writeText("b.txt", "2");
    session.writeText("c.txt", "0,0,\n2,2");
    session.start();
    session.select({"old.png", "c.txt", "a.txt", "b.txt"});
    StdoutCapture output;
    session.clickConvert();
    // All three maps are read before any is replaced, and the replacements follow the selection
    // order: c, a, then b.
    EXPECT_EQ(
        traceMessages(output.finish()),
        (std::vector<std::string>{"processing old tileset", "creating mapping", "its a csv file!", "its a csv file!",
                                  "its a csv file!", "replacing c.txt", "replacing a.txt", "replacing b.txt"}));
    EXPECT_EQ(session.progress(), done(3));
    EXPECT_EQ(session.readText("a.txt"), "1");
    EXPECT_EQ(session.readText("b.txt"), "0");
    EXPECT_EQ(session.readText("c.txt"), "1,1,\n0,0");
    EXPECT_TRUE(session.idle());
    EXPECT_EQ(session.main().m_processMapping, nullptr);
}

TEST_F(MapConversion, ALoadFailureHalfwayLeavesEveryMapAsItWas)
{
    session.writeText("a.txt", "0");
    session.writeText("b.txt", "2");
    session.writeText("c.txt", "0");
    session.start();
    session.select({"old.png", "a.txt", "b.txt", "c.txt"});
    // b.txt disappears after it was selected, so opening it fails part-way through the batch.
    std::filesystem::remove(session.dir.path() / "b.txt");
    session.clickConvert();
    EXPECT_EQ(session.progress(), "Error: Could not open file \"b.txt\"");
    EXPECT_EQ(session.readText("a.txt"), "0");
    EXPECT_EQ(session.readText("c.txt"), "0");
    // a.txt and c.txt keep their text, and no other file is left behind.
    EXPECT_EQ(session.folderEntries(), (std::vector<std::string>{"a.txt", "c.txt", "old.png", "optimizedTileset.png"}));
    EXPECT_TRUE(session.idle());

    // The next conversion does not write what the stopped one had converted.
    session.select({"a.txt", "b.txt", "c.txt"});
    session.select({"c.txt"});
    session.clickConvert();
    EXPECT_EQ(session.progress(), done(1));
    // a.txt stays unconverted, so nothing from the stopped conversion carries over into this one.
    EXPECT_EQ(session.readText("a.txt"), "0");
    EXPECT_EQ(session.readText("c.txt"), "1");
}

// A wrong tile size finds no old tile; the right one, typed next, converts: the list is cut
// again at the tile size of each job.
TEST_F(MapConversion, AWrongTileSizeThenTheRightOne)
{
    session.writeText("map.txt", "0,2");
    session.start();
    session.select({"old.png", "map.txt"});
    session.setTileSize("32");
    session.clickConvert();
    // At tile size 32, old tile 0 finds no counterpart, so the first cell is the one quoted in the
    // error.
    EXPECT_EQ(session.progress(), notFound("0", "map.txt"));
    EXPECT_EQ(session.readText("map.txt"), "0,2");
    EXPECT_TRUE(session.idle());

    // The new size takes effect on the next click, so the old tileset is cut again for every job.
    session.setTileSize("40");
    session.clickConvert();
    EXPECT_EQ(session.progress(), done(1));
    EXPECT_EQ(session.readText("map.txt"), "1,0");
    EXPECT_TRUE(session.idle());
}

TEST_F(MapConversion, WithoutATilesetEveryOldTileIsMissing)
{
    std::filesystem::remove(session.dir.path() / "optimizedTileset.png");
    session.writeText("map.txt", "2,0");
    session.start();
    session.select({"old.png", "map.txt"});
    session.clickConvert();
    // With no current tileset, the first cell, old 2, already has no counterpart.
    EXPECT_EQ(session.progress(), notFound("2", "map.txt"));
    EXPECT_EQ(session.readText("map.txt"), "2,0");
    EXPECT_TRUE(session.idle());
    EXPECT_TRUE(session.escapedErrors().empty());
}

TEST_F(MapConversion, ATileSizeBelowOneStopsTheJob)
{
    session.writeText("map.txt", "2,0");
    session.start();
    session.setTileSize("0");
    session.select({"old.png", "map.txt"});
    session.clickConvert();
    // The tile size is rejected before any mapping is built, and the map keeps its text.
    EXPECT_EQ(session.progress(), "Error: Tile size must be at least 1");
    EXPECT_EQ(session.readText("map.txt"), "2,0");
    EXPECT_TRUE(session.idle());
    EXPECT_EQ(session.main().m_processMapping, nullptr);
}

TEST_F(MapConversion, AMapFileThatCannotBeReplacedStaysWhole)
{
    // A is now tile 10, so the converted map outgrows the old one.
    session.writeTileset({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, A});
    FullFolder maps(session.dir.path() / "maps");
    // The test is skipped where no full folder can be set up.
    if (!maps.usable())
        GTEST_SKIP() << "no full folder can be made here";
    session.writePicture("maps/old.png", *tilesetPicture({A}, 40));
    std::string row(2000, '0');
    // Odd positions become commas, so each row is 1000 zeros, each followed by a comma.
    for (size_t i = 1; i < row.size(); i += 2)
        row[i] = ',';
    std::string map = row;
    for (int i = 1; i < 10; ++i)
        map += "\n" + row;
    session.writeText("maps/a.txt", map);
    session.writeText("maps/b.txt", "0");
    maps.fill();
    session.start();
    session.app->clickListEntry("maps");
    session.select({"old.png", "a.txt", "b.txt"});
    session.clickConvert();
    EXPECT_TRUE(session.progress().starts_with("Error: Could not write file \"")) << session.progress();
    // The expected errno depends on the user: ENOSPC when running as root, EACCES otherwise.
    EXPECT_TRUE(session.progress().ends_with("/maps/a.txt\": "
                                             + std::string(std::strerror(::geteuid() == 0 ? ENOSPC : EACCES))))
        << session.progress();
    // Compared with == so a failure does not print the 20000-character map.
    EXPECT_TRUE(session.readText("maps/a.txt") == map) << "the map file changed";
    EXPECT_EQ(session.readText("maps/b.txt"), "0");
    EXPECT_EQ(session.folderEntries("maps"), (std::vector<std::string>{"a.txt", "b.txt", "old.png"}));
    EXPECT_TRUE(session.idle());
    EXPECT_EQ(session.main().m_processMapping, nullptr);
}

TEST_F(MapConversion, TenThousandMapsInOneClick)
{
    MemoryFolder maps(session.dir.path() / "maps");
    session.start();
    session.app->clickListEntry("maps");
    // Made after the folder is shown, so the list stays short; ten thousand clicks on list
    // lines would only test the list, so the selection is set as those clicks would leave it.
    session.writePicture("maps/old.png", *tilesetPicture({A, B, C}, 40));
    constexpr int count = 10000;
    std::vector<std::string> selection{"old.png"};
    for (int i = 0; i < count; ++i) {
        char name[32];
        // Names run from m00000.txt to m09999.txt.
        std::snprintf(name, sizeof name, "m%05d.txt", i);
        selection.push_back(name);
        // Odd maps hold "0,2" and become "1,0". Even maps hold "2,\n0" and become "0,\n1", keeping
        // the comma before the break.
        session.writeText("maps/" + selection.back(), i % 2 ? "0,2" : "2,\n0");
    }
    // Sets the selection as the clicks would have left it: old.png first, then every map.
    session.main().m_selectedFiles = selection;
    StdoutCapture output;
    session.clickConvert();
    const auto messages = traceMessages(output.finish());
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "its a csv file!"), count);
    EXPECT_EQ(session.progress(), done(count));
    EXPECT_TRUE(session.idle());
    EXPECT_EQ(session.main().m_selectedFiles, std::vector<std::string>{"old.png"});
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
        const std::string file = "maps/" + selection[size_t(i) + 1];
        const std::string text = session.readText(file);
        // Counts every wrong file but reports only the first five.
        if (text != (i % 2 ? "1,0" : "0,\n1") && ++wrong <= 5)
            ADD_FAILURE() << file << " holds " << text;
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace pav::test
