/*
 * Drives the tile optimizer's append job through a JobSession, frame by frame, and checks the
 * progress line, the file queue and the tileset it rebuilds. A test writes pictures into the
 * session's folder, starts the program, sets the fields, selects names, clicks Append, then runs
 * frames and collects the progress text after each one. The line reads "Processing N P%": N counts
 * the queued files left, the current one included, and P is the share of that file's frames done.
 * Each file takes one frame per tile row plus one closing frame. Table-driven tests build a fresh
 * JobSession per case instead of starting the fixture's own.
 */
#include "fixtures/JpegBytes.h"
#include "fixtures/Pixels.h"
#include "fixtures/optimizer/JobSession.h"
#include "fixtures/optimizer/PngReadBack.h"
#include "fixtures/optimizer/TilePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <stdexcept>

namespace pav::test {
namespace {

// A JPEG of one colour, for a queue that holds a jpg.
void writeJpeg(const std::string& path, int width, int height, uint32_t rgb)
{
    writeFileBytes(path, jpegBytes(BitmapData(width, height, false, rgb)));
}

// The fixture is itself a JobSession, so a test calls start, select and the clicks directly. Tests
// that loop over cases make a session per case and leave this one unstarted.
class AppendJob : public ::testing::Test, protected JobSession {
protected:
    void TearDown() override
    {
        // app is set only once start() has run. Tests that never start the fixture's session skip
        // this check and test escapedErrors on their own sessions.
        if (app) {
            EXPECT_EQ(escapedErrors(), std::vector<std::string>{}) << "errors escaped a handler";
        }
    }

    // A map image of cols × rows cells, each its own colour from firstColour on.
    void writeMap(const std::string& name, int cols, int rows, int firstColour = 0)
    {
        // A 40-pixel cell matches the tile size a session uses when no test sets it, so each cell
        // becomes one tile. firstColour lets maps avoid or share colours: writeMap("b.png", 1, 2,
        // 2) carries on where writeMap("a.png", 1, 2, 0) stopped.
        writePicture(name, *cellPicture(cols, rows, 40, [=](int c) { return cellColour(firstColour + c); }));
    }

    // The progress text right after the click, then after each frame to the end of the job.
    std::vector<std::string> appendAndRun()
    {
        clickAppend();
        // Before any frame has run, progress() still shows the text the click itself set.
        std::vector<std::string> texts{progress()};
        for (auto& text : runJob())
            texts.push_back(text);
        return texts;
    }
};

TEST_F(AppendJob, ProgressTextsRowByRow)
{
    // frames is the number of frames runJob takes. texts therefore holds frames + 1 entries, with
    // the click's text in front at index 0.
    struct Case {
        const char* name;
        BitmapDataPtr image;
        std::string tileSize;
        size_t frames;
        std::vector<std::pair<size_t, std::string>> textAfterFrame; // frame 0: right after the click
    };
    // Ten 40-pixel rows take 11 frames, one per row and one to close, so frame k shows k/11: frame
    // 1 gives 9% and frame 10 gives 90%. The 99-row map at tile size 1 yields 2 × 99 distinct
    // pixels, hence 198 tiles. Frames 28 and 29 both read 28%, so the shown share is rounded down
    // and does not simply follow the frame number. A map 20 pixels high has no full row and ends
    // in one frame. One 20 pixels wide has two rows but no tile fits across, so it ends with 0
    // tiles.
    const std::vector<Case> cases = {
        {"ten rows",
         cellPicture(1, 10, 40, cellColour),
         "40",
         11,
         {{0, "Processing 0%"},
          {1, "Processing 1 9%"},
          {2, "Processing 1 18%"},
          {3, "Processing 1 27%"},
          {4, "Processing 1 36%"},
          {5, "Processing 1 45%"},
          {6, "Processing 1 54%"},
          {7, "Processing 1 63%"},
          {8, "Processing 1 72%"},
          {9, "Processing 1 81%"},
          {10, "Processing 1 90%"},
          {11, "Processing Done: 10 tiles."}}},
        {"99 px high with tile size 1",
         pictureOf(2, 99, [](int x, int y) { return cellColour(y * 2 + x); }),
         "1",
         100,
         {{0, "Processing 0%"},
          {28, "Processing 1 28%"},
          {29, "Processing 1 28%"},
          {100, "Processing Done: 198 tiles."}}},
        {"lower than the tile size",
         cellPicture(2, 1, 20, cellColour),
         "40",
         1,
         {{0, "Processing 0%"}, {1, "Processing Done: 0 tiles."}}},
        {"narrower than the tile size",
         pictureOf(20, 80, [](int, int) { return 0xFFFF0000u; }),
         "40",
         3,
         {{1, "Processing 1 33%"}, {2, "Processing 1 66%"}, {3, "Processing Done: 0 tiles."}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JobSession session;
        // A session per case keeps each case's folder and tiles apart from every other case.
        session.writePicture("map.png", *c.image);
        session.start();
        session.setTileSize(c.tileSize);
        session.select({"map.png"});
        session.clickAppend();
        std::vector<std::string> texts{session.progress()};
        for (auto& text : session.runJob())
            texts.push_back(text);
        // ASSERT rather than EXPECT, so that a run with too few frames stops before texts is
        // indexed past its end.
        ASSERT_EQ(texts.size(), c.frames + 1);
        for (const auto& [frame, text] : c.textAfterFrame)
            EXPECT_EQ(texts[frame], text) << "after frame " << frame;
        EXPECT_TRUE(session.idle());
        EXPECT_TRUE(session.escapedErrors().empty());
    }
}

TEST_F(AppendJob, RowTextsCountTheFilesLeft)
{
    // Each map has two rows of distinct cells, so every file takes three frames and all six cells
    // stay unique.
    writeMap("a.png", 1, 2, 0);
    writeMap("b.png", 1, 2, 2);
    writeMap("c.png", 1, 2, 4);
    start();
    select({"a.png", "b.png", "c.png"});
    // Between files, the hand-over frame shows 0% again, and N falls from 3 to 1 as each file
    // finishes.
    EXPECT_EQ(appendAndRun(),
              (std::vector<std::string>{
                  "Processing 0%",
                  "Processing 3 33%",
                  "Processing 3 66%",
                  "Processing 0%",
                  "Processing 2 33%",
                  "Processing 2 66%",
                  "Processing 0%",
                  "Processing 1 33%",
                  "Processing 1 66%",
                  "Processing Done: 6 tiles.",
              }));
    EXPECT_TRUE(idle());
}

TEST_F(AppendJob, QueuesOnlyPngJpgAndBmpNamesInSelectionOrder)
{
    writeMap("a.png", 2, 1, 0);
    // The extension match is case sensitive, so b.PNG is never queued. g.tar.png is queued because
    // its name ends in .png. f.bmp is queued by its name even though its content is only two
    // letters.
    writeMap("b.PNG", 1, 1, 5);
    writeFileText(dir.file("c.txt"), "1,2\n");
    writeFileText(dir.file("d"), "");
    writeJpeg(dir.file("e.jpg"), 40, 40, 0x3366CC);
    writeFileText(dir.file("f.bmp"), "BM");
    writeMap("g.tar.png", 1, 1, 6);
    start();
    const std::vector<std::string> selection = {"a.png", "b.PNG", "c.txt", "d", "e.jpg", "f.bmp", "g.tar.png"};
    select(selection);
    // The selection keeps every clicked name; the filtering happens only at the click.
    ASSERT_EQ(main().m_selectedFiles, selection);

    clickAppend();
    EXPECT_EQ(main().m_loadingFiles, (std::deque<std::string>{"a.png", "e.jpg", "f.bmp", "g.tar.png"}));
    // The click's own text is not collected here. a.png has one row: 1 of 2 frames gives 50% with
    // 4 files left. The hand-over to e.jpg shows 0%, and e.jpg's single row gives 50% with 3 left.
    // The hand-over to f.bmp then fails with the loader's text and ends the job.
    EXPECT_EQ(runJob(),
              (std::vector<std::string>{"Processing 4 50%", "Processing 0%", "Processing 3 50%",
                                        "Error: Unrecognized file f.bmp"}));
    EXPECT_TRUE(idle());
    // The tileset was rebuilt after e.jpg, before f.bmp was refused; g.tar.png never came.
    ASSERT_NE(main().m_uniqueTilesArray, nullptr);
    // a.png contributes two cells and the single-colour JPEG one tile, for three in total.
    EXPECT_EQ(main().m_uniqueTilesArray->size(), 3u);
    ASSERT_NE(shownTileset(), nullptr);
    EXPECT_EQ(shownTileset()->width(), 120);
    EXPECT_EQ(squareOf(*shownTileset(), 0, 0, 40), solid(40, cellColour(0)));
    EXPECT_EQ(squareOf(*shownTileset(), 40, 0, 40), solid(40, cellColour(1)));
}

TEST_F(AppendJob, RebuildLaysTheTilesOutRowByRowWithinTheWidth)
{
    struct Case {
        int tiles;
        std::string widthField;
        int width;
        int height;
    };
    // Columns are the width field divided by 40, rounded down. Both 1000 and 1010 fit 25, so 30
    // tiles take two rows (80 pixels high) and the width stays the field's. Ten tiles need only
    // 400 pixels, and the tileset shrinks to that.
    for (const Case& c : std::vector<Case>{{30, "1000", 1000, 80}, {30, "1010", 1010, 80}, {10, "1000", 400, 40}}) {
        SCOPED_TRACE(std::to_string(c.tiles) + " tiles, width field " + c.widthField);
        JobSession session;
        session.writePicture("map.png", *cellPicture(c.tiles, 1, 40, cellColour));
        session.start();
        session.setTilesetWidth(c.widthField);
        session.select({"map.png"});
        session.clickAppend();
        auto texts = session.runJob();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), "Processing Done: " + std::to_string(c.tiles) + " tiles.");
        auto tileset = session.shownTileset();
        ASSERT_NE(tileset, nullptr);
        ASSERT_EQ(tileset->width(), c.width);
        ASSERT_EQ(tileset->height(), c.height);
        // 25 columns hold for both width fields used here; another field would need another count.
        const int cols = std::min(c.tiles, 25);
        for (int i = 0; i < c.tiles; ++i) {
            SCOPED_TRACE("tile " + std::to_string(i));
            EXPECT_EQ(squareOf(*tileset, (i % cols) * 40, (i / cols) * 40, 40), solid(40, cellColour(i)));
        }
        // Everything else (cells after the last tile, the strip on the right) stays transparent.
        EXPECT_EQ(countPixels(*tileset, [](uint32_t p) { return p != 0; }), c.tiles * 40 * 40);
        EXPECT_TRUE(session.idle());
    }
}

TEST_F(AppendJob, FirstRunWithoutTilesetBuildsAndShowsOne)
{
    writeMap("a.png", 2, 1, 0);
    writeMap("b.png", 2, 1, 1); // its first cell repeats a.png's second
    start();
    // With no tileset file, start reports the failed open and leaves m_uniqueTilesBmp null.
    ASSERT_EQ(progress(), "Error: Could not open file \"optimizedTileset.png\"");
    ASSERT_EQ(main().m_uniqueTilesBmp, nullptr);

    select({"a.png", "b.png"});
    auto texts = appendAndRun();
    // a.png gives cells 0 and 1, and b.png gives 1 and 2. The repeated cell 1 counts once.
    EXPECT_EQ(texts.back(), "Processing Done: 3 tiles.");
    EXPECT_TRUE(idle());
    ASSERT_NE(main().m_uniqueTilesBmp, nullptr);
    EXPECT_EQ(main().m_uniqueTilesBmp->parent(), main().m_uniqueTiles.get()) << "the view holds the new tileset";
    auto tileset = shownTileset();
    ASSERT_EQ(tileset->width(), 120);
    ASSERT_EQ(tileset->height(), 40);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(squareOf(*tileset, i * 40, 0, 40), solid(40, cellColour(i)));
    auto screen = app->backend().screenshot();
    // The screenshot shows that the new tileset actually reached the window, not only the view
    // tree.
    EXPECT_GT(countPixels(*screen, colorIs(cellColour(2))), 0) << "the window shows the tileset";
}

TEST_F(AppendJob, AddsOnlyTilesTheLoadedTilesetLacks)
{
    // The loaded tileset holds cells 0, 1 and 2, 40 pixels each.
    writePicture("optimizedTileset.png", *cellPicture(3, 1, 40, cellColour));
    // In row-major order the top row is 1, 0, 7 and the bottom row is 7, a fully transparent cell,
    // 2.
    auto map = cellPicture(3, 2, 40, [](int c) {
        const uint32_t colours[] = {cellColour(1), cellColour(0), cellColour(7), cellColour(7), 0, cellColour(2)};
        return colours[c];
    });
    // The second cell is tile 0 but for its bottom-right pixel: a tile of its own.
    map->setPixel32(40 + 39, 39, 0xFFFFFFFF);
    writePicture("map.png", *map);
    start();
    ASSERT_NE(shownTileset(), nullptr);
    select({"map.png"});
    auto texts = appendAndRun();
    // Of the six cells, 1 and 2 are already loaded and the second 7 repeats the first. That leaves
    // the cornered cell, 7 and the transparent cell as new, and six tiles in all.
    EXPECT_EQ(texts.back(), "Processing Done: 6 tiles.");
    auto tileset = shownTileset();
    ASSERT_EQ(tileset->width(), 240);
    ASSERT_EQ(tileset->height(), 40);
    auto cornered = solid(40, cellColour(0));
    cornered.back() = 0xFFFFFFFF;
    // Loaded tiles keep their places and new tiles follow in the order the map meets them. The
    // fully transparent cell is kept as a tile of its own.
    const std::vector<std::vector<uint32_t>> expected = {solid(40, cellColour(0)), solid(40, cellColour(1)),
                                                         solid(40, cellColour(2)), cornered,
                                                         solid(40, cellColour(7)), solid(40, 0)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(squareOf(*tileset, i * 40, 0, 40), expected[size_t(i)]) << "tile " << i;
}

TEST_F(AppendJob, SecondClickDuringAJobChangesNothing)
{
    // Three rows take four frames, so after one frame the line reads 25%.
    writeMap("map.png", 1, 3);
    start();
    select({"map.png"});
    clickAppend();
    EXPECT_EQ(runFrames(1), std::vector<std::string>{"Processing 1 25%"});
    // A snapshot of the job's state, to compare after the second click.
    const auto queue = main().m_loadingFiles;
    const auto row = main().m_processTiles_y;
    const auto image = main().m_processTiles_bmp;
    const auto tiles = *main().m_uniqueTilesArray;

    // A click while a job is running must leave the queue, the row, the image and the tiles
    // exactly as they were.
    clickAppend();
    EXPECT_EQ(progress(), "Processing 1 25%");
    EXPECT_EQ(main().m_loadingFiles, queue);
    EXPECT_EQ(main().m_processTiles_y, row);
    EXPECT_EQ(main().m_processTiles_bmp, image);
    EXPECT_EQ(*main().m_uniqueTilesArray, tiles);
    EXPECT_EQ(runJob(),
              (std::vector<std::string>{"Processing 1 50%", "Processing 1 75%", "Processing Done: 3 tiles."}));
    EXPECT_TRUE(idle());
}

TEST_F(AppendJob, FileVanishedAtTheHandOverEndsTheJob)
{
    writeMap("a.png", 2, 1, 0);
    writeMap("b.png", 2, 1, 5);
    start();
    select({"a.png", "b.png"});
    clickAppend();
    // b.png is removed after the click queued it but before its hand-over frame opens it.
    std::filesystem::remove(dir.file("b.png"));
    // a.png's one row reads 50% with 2 files left. The next frame fails to open b.png and ends the
    // job.
    EXPECT_EQ(runJob(), (std::vector<std::string>{"Processing 2 50%", "Error: Could not open file \"b.png\""}));
    EXPECT_TRUE(idle());
    auto tileset = shownTileset();
    ASSERT_NE(tileset, nullptr) << "a.png's tileset was rebuilt before the hand-over";
    ASSERT_EQ(tileset->width(), 80);
    EXPECT_EQ(squareOf(*tileset, 0, 0, 40), solid(40, cellColour(0)));
    EXPECT_EQ(squareOf(*tileset, 40, 0, 40), solid(40, cellColour(1)));
}

TEST_F(AppendJob, SizesBelowTheirLimitsAtTheClickStartNothing)
{
    struct Case {
        std::string tileSize;
        std::string width;
        std::string error;
    };
    // Tile size is checked first: "", "abc", "0" and "-4" all fail it. Only then must the width,
    // read the same way, reach the tile size, so 39 against 40 fails.
    const std::vector<Case> cases = {
        {"", "1000", "Error: Tile size must be at least 1"},
        {"abc", "1000", "Error: Tile size must be at least 1"},
        {"0", "1000", "Error: Tile size must be at least 1"},
        {"-4", "1000", "Error: Tile size must be at least 1"},
        {"40", "39", "Error: Tileset width must be at least the tile size"},
        {"40", "", "Error: Tileset width must be at least the tile size"},
        {"40", "abc", "Error: Tileset width must be at least the tile size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("tile size \"" + c.tileSize + "\", width \"" + c.width + "\"");
        JobSession session;
        session.writePicture("optimizedTileset.png", *cellPicture(2, 1, 40, cellColour));
        session.writePicture("map.png", *cellPicture(1, 3, 40, cellColour));
        session.start();
        const auto tileset = session.shownTileset();
        ASSERT_NE(tileset, nullptr);
        session.setTileSize(c.tileSize);
        session.setTilesetWidth(c.width);
        session.select({"map.png"});
        // A refused click loads no image. Later frames keep the error text and the same shown
        // tileset.
        session.clickAppend();
        EXPECT_EQ(session.progress(), c.error);
        EXPECT_TRUE(session.idle());
        EXPECT_EQ(session.main().m_uniqueTilesArray, nullptr) << "no image was loaded";
        EXPECT_EQ(session.runFrames(2), std::vector<std::string>(2, c.error));
        EXPECT_EQ(session.shownTileset(), tileset);
        EXPECT_TRUE(session.escapedErrors().empty());
    }
}

// The sizes are read at the click: fields edited between frames change nothing of the job
// in work and apply to the next one.
TEST_F(AppendJob, FieldsEditedDuringTheJobApplyToTheNextJob)
{
    struct Case {
        std::string tileSize;
        std::string width;
    };
    for (const Case& c : std::vector<Case>{{"4", "1000"}, {"400", "1000"}, {"", "1000"}, {"40", ""}, {"40", "39"}}) {
        SCOPED_TRACE("typed tile size \"" + c.tileSize + "\", width \"" + c.width + "\"");
        JobSession session;
        session.writePicture("level.png", *cellPicture(2, 3, 40, cellColour));
        session.start();
        session.select({"level.png"});
        session.clickAppend();
        // Three rows take four frames, so the first frame reads 25% before the fields are edited.
        EXPECT_EQ(session.runFrames(1), std::vector<std::string>{"Processing 1 25%"});
        session.setTileSize(c.tileSize);
        session.setTilesetWidth(c.width);
        EXPECT_EQ(session.runJob(),
                  (std::vector<std::string>{"Processing 1 50%", "Processing 1 75%", "Processing Done: 6 tiles."}));
        EXPECT_TRUE(session.idle());
        const auto tileset = session.shownTileset();
        ASSERT_NE(tileset, nullptr);
        // The tiles were still cut at 40 pixels despite the edited fields: six tiles in one row.
        EXPECT_EQ(pixelsOf(*tileset), pixelsOf(*cellPicture(6, 1, 40, cellColour)));

        session.clickSave();
        ASSERT_EQ(session.progress(), "Saved optimized tiles");
        EXPECT_EQ(readBackPng(readFileBytes(session.dir.file("optimizedTileset.png"))).argb, pixelsOf(*tileset));

        // The next job reads the fields as they are now; the tileset it would extend holds
        // 40-pixel tiles.
        session.select({"level.png"});
        session.select({"level.png"});
        session.clickAppend();
        // The checks run in order: tile size, then width, then the saved tileset's 40-pixel tiles.
        // With width 1000, both "4" and "400" pass the first two checks and reach the mismatch.
        if (c.tileSize == "")
            EXPECT_EQ(session.progress(), "Error: Tile size must be at least 1");
        else if (c.width != "1000")
            EXPECT_EQ(session.progress(), "Error: Tileset width must be at least the tile size");
        else
            EXPECT_EQ(session.progress(), "Error: optimizedTileset.png holds 40-pixel tiles; set Tile size to 40");
        session.runJob();
        EXPECT_TRUE(session.idle());
    }
}

TEST_F(AppendJob, RebuildWithAnEmptyListKeepsTheShownTileset)
{
    for (const bool withTileset : {false, true}) {
        SCOPED_TRACE(withTileset ? "see-through tileset lower than the tile size" : "no tileset");
        JobSession session;
        if (withTileset)
            session.writePicture("optimizedTileset.png", *cellPicture(1, 1, 30, [](int) { return 0x00FFFFFFu; }));
        session.writePicture("map.png", *cellPicture(1, 1, 30, cellColour));
        session.start();
        const auto tileset = session.shownTileset();
        ASSERT_EQ(tileset != nullptr, withTileset);
        session.select({"map.png"});
        session.clickAppend();
        // A 30-pixel map holds no row at the 40-pixel tile size the session starts with. The job
        // ends in one frame with nothing added, and the shown tileset stays the same object.
        EXPECT_EQ(session.runJob(), std::vector<std::string>{"Processing Done: 0 tiles."});
        EXPECT_TRUE(session.idle());
        EXPECT_EQ(session.shownTileset(), tileset);
        EXPECT_TRUE(session.escapedErrors().empty());
    }
}

TEST_F(AppendJob, TileSizeFarBeyondTheImagesNeedsNoGiantBitmap)
{
    struct Case {
        const char* name;
        BitmapDataPtr map;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"image smaller than the tile size",
         cellPicture(2, 2, 40, cellColour),
         {"Processing 0%", "Processing Done: 0 tiles."}},
        // One row without a cell: the frame passes it without a working tile.
        {"image one tile high but narrower",
         pictureOf(1, 20000, [](int, int) { return 0xFFFF0000u; }),
         {"Processing 0%", "Processing 1 50%", "Processing Done: 0 tiles."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JobSession session;
        // Without visible pixels, so that no tile size cuts any of them away.
        session.writePicture("optimizedTileset.png",
                             *cellPicture(2, 1, 40, [](int c) { return cellColour(c) & 0xFFFFFF; }));
        session.writePicture("map.png", *c.map);
        session.start();
        const auto tileset = session.shownTileset();
        // The width is set to 20000 as well, so the width check passes and the job starts.
        session.setTileSize("20000");
        session.setTilesetWidth("20000");
        session.select({"map.png"});
        session.clickAppend();
        std::vector<std::string> texts{session.progress()};
        for (auto& text : session.runJob(10))
            texts.push_back(text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_TRUE(session.idle());
        // No giant tile was built into the view: the shown tileset is the same object as before
        // the click.
        EXPECT_EQ(session.shownTileset(), tileset);
        EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
    }
}

TEST_F(AppendJob, OpensTheSelectedNamesInTheFolderWhereTheyWereSelected)
{
    writeMap("a.png", 1, 1, 0);
    std::filesystem::create_directory(dir.path() / "maps");
    writeMap("maps/a.png", 2, 1, 3);
    start();
    // Entering maps changes m_currentFilePath. The bare name a.png is then opened there, giving
    // cells 3 and 4 rather than the root a.png's cell 0.
    app->clickListEntry("maps");
    ASSERT_EQ(main().m_currentFilePath, dir.path().string() + "/maps");
    select({"a.png"});
    ASSERT_EQ(main().m_selectedFiles, std::vector<std::string>{"a.png"});
    auto texts = appendAndRun();
    EXPECT_EQ(texts.back(), "Processing Done: 2 tiles.");
    auto tileset = shownTileset();
    ASSERT_NE(tileset, nullptr);
    EXPECT_EQ(squareOf(*tileset, 0, 0, 40), solid(40, cellColour(3)));
    EXPECT_EQ(squareOf(*tileset, 40, 0, 40), solid(40, cellColour(4)));
}

} // namespace
} // namespace pav::test
