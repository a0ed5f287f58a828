#include "fixtures/optimizer/MapFixtures.h"
#include "fixtures/optimizer/PngReadBack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pav::test {
namespace {

// A tile of alpha 0 whose colour bits are not 0: fully transparent all the same.
BitmapDataPtr hiddenColourTile()
{
    return pictureOf(40, 40, [](int x, int y) { return uint32_t(x * 41 + y) & 0xFFFFFFu; });
}

std::vector<int> firstTiles(int count)
{
    std::vector<int> tiles;
    for (int i = 0; i < count; ++i)
        tiles.push_back(i);
    return tiles;
}

struct Job {
    std::vector<int> tileset; // the tileset file's tiles in one row; empty: no file
    std::vector<BitmapDataPtr> maps; // appended in one job, as map0.png, map1.png, ...
    std::string width;
};

class RebuildSession : public MapSession {
public:
    // Writes the files of the job, starts the program and runs the job to its end.
    void run(const Job& job)
    {
        if (!job.tileset.empty())
            writeTileset(job.tileset);
        std::vector<std::string> names;
        for (size_t i = 0; i < job.maps.size(); ++i) {
            names.push_back("map" + std::to_string(i) + ".png");
            writePicture(names.back(), *job.maps[i]);
        }
        start();
        setTilesetWidth(job.width);
        select(names);
        clickAppend();
        runJob();
        ASSERT_EQ(progress(), "Processing Done: " + std::to_string(main().m_uniqueTilesArray->size()) + " tiles.");
        ASSERT_TRUE(idle());
    }

    // Selects map0.png anew and clicks "Append unique tiles".
    void appendFirstMapAgain()
    {
        select({"map0.png"});
        select({"map0.png"});
        clickAppend();
    }
};

// Tileset widths of 4 and 5 cells of 40 pixels, with and without a strip on the right.
const std::vector<std::pair<const char*, Job>> jobs = {
    {"a partial last row", {{0, 1, 2}, {gridPicture({{3, 4, 5, 6}, {7, 8, 9, 0}}, 40)}, "160"}},
    {"a strip on the right and a partial last row",
     {{0, 1, 2}, {gridPicture({{3, 4, 5, 6}, {7, 8, 9, 0}}, 40)}, "190"}},
    {"a strip on the right and whole rows", {{0, 1, 2, 3, 4}, {gridPicture({{5, 6, 7, 8, 9}}, 40)}, "230"}},
    {"whole rows only", {{0, 1, 2, 3, 4}, {gridPicture({{5, 6, 7, 8, 9}}, 40)}, "200"}},
    {"fewer tiles than a row holds", {{}, {gridPicture({{0, 1, 2}}, 40)}, "1000"}},
    // The cut keeps the first fully transparent cell of the tileset, and the map's fully
    // transparent cells are that tile.
    {"transparent cells in the tileset", {{0, -1, 1, -1, 2, -1}, {gridPicture({{3, -1, 4}, {-1, 5, 6}}, 40)}, "200"}},
    {"a transparent tile found by the job", {{0, 1, 2}, {gridPicture({{3, -1, 4}}, 40)}, "200"}},
    {"three images",
     {{0}, {gridPicture({{1, 2}}, 40), gridPicture({{2, 3}, {4, 1}}, 40), gridPicture({{5}}, 40)}, "120"}},
    {"a one-row image after a tileset of 60 tiles", {firstTiles(60), {gridPicture({{100, 101, 102}}, 40)}, "400"}},
    {"an image lower than a tile", {{0, 1, 2}, {cellPicture(2, 1, 20, cellColour)}, "80"}},
};

// The append lays the tileset out as it finds the tiles; the result is the whole list laid out
// at once, as it always was.
TEST(TilesetRebuild, TheTilesetIsTheWholeListLaidOut)
{
    for (const auto& [name, job] : jobs) {
        SCOPED_TRACE(name);
        RebuildSession session;
        session.run(job);
        const auto tileset = session.shownTileset();
        ASSERT_NE(tileset, nullptr);
        const auto expected = tilesLaidOut(*session.main().m_uniqueTilesArray, 40, std::stoi(job.width));
        ASSERT_EQ(tileset->width(), expected->width());
        ASSERT_EQ(tileset->height(), expected->height());
        EXPECT_EQ(pixelsOf(*tileset), pixelsOf(*expected));
        EXPECT_TRUE(session.escapedErrors().empty());
    }
}

// Until the frame after the last row the shown tileset is the one from before the job, also for
// Save; then the new one appears with the done text.
TEST(TilesetRebuild, TheShownTilesetStaysUntilTheImageIsDone)
{
    MapSession session;
    session.writeTileset(firstTiles(30));
    session.writePicture("map.png", *gridPicture({{30, 31}, {32, 0}, {33, 34}}, 40));
    session.start();
    session.setTilesetWidth("200");
    const auto before = session.shownTileset();
    ASSERT_NE(before, nullptr);
    const auto pixelsBefore = pixelsOf(*before);
    session.select({"map.png"});
    session.clickAppend();
    for (const std::string text : {"Processing 1 25%", "Processing 1 50%", "Processing 1 75%"}) {
        ASSERT_EQ(session.runFrames(1), std::vector<std::string>{text});
        EXPECT_EQ(session.shownTileset(), before);
        EXPECT_EQ(pixelsOf(*before), pixelsBefore);
        session.clickSave();
        ASSERT_EQ(session.progress(), "Saved optimized tiles");
        EXPECT_EQ(readBackPng(readFileBytes(session.dir.file("optimizedTileset.png"))).argb, pixelsBefore) << text;
    }
    EXPECT_EQ(session.runFrames(1), std::vector<std::string>{"Processing Done: 35 tiles."});
    EXPECT_TRUE(session.idle());
    ASSERT_NE(session.shownTileset(), before);
    EXPECT_EQ(pixelsOf(*session.shownTileset()), pixelsOf(*tilesLaidOut(*session.main().m_uniqueTilesArray, 40, 200)));
    EXPECT_EQ(pixelsOf(*before), pixelsBefore) << "the tileset shown before is left as it was";
    EXPECT_TRUE(session.escapedErrors().empty());
}

// After an append the list is the cut of the tileset it laid out, but for the cells after the
// last tile: the next job's click completes it instead of cutting the tileset again, and the
// list it works on is the real cut, tile for tile.
TEST(TilesetRebuild, TheNextJobWorksOnTheCutOfTheTilesetShown)
{
    struct Case {
        const char* name;
        Job job;
        bool addsTransparent; // the cut holds one fully transparent tile more than the list
    };
    const std::vector<Case> cases = {
        {jobs[0].first, jobs[0].second, true},
        {jobs[1].first, jobs[1].second, true},
        {jobs[2].first, jobs[2].second, false},
        {jobs[3].first, jobs[3].second, false},
        {jobs[4].first, jobs[4].second, false},
        {jobs[5].first, jobs[5].second, false},
        {jobs[6].first, jobs[6].second, false},
        // The second image's tileset has an empty cell, so the third starts from a list that
        // holds a fully transparent tile.
        {jobs[7].first, jobs[7].second, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RebuildSession session;
        session.run(c.job);
        Main& main = session.main();
        const auto list = *main.m_uniqueTilesArray;

        session.appendFirstMapAgain();
        ASSERT_EQ(session.progress(), "Processing 0%");
        const auto& next = *main.m_uniqueTilesArray;
        ASSERT_EQ(next.size(), list.size() + (c.addsTransparent ? 1 : 0));
        EXPECT_TRUE(std::equal(list.begin(), list.end(), next.begin())) << "the list was not cut again";
        const auto skipped = pixelsOfEach(next);

        main.LoadUniqueTilesIntoProcessTiles();
        EXPECT_EQ(skipped, pixelsOfEach(*main.m_uniqueTilesArray)) << "the real cut";
        session.runJob();
        EXPECT_EQ(session.progress(), "Processing Done: " + std::to_string(skipped.size()) + " tiles.");
        EXPECT_TRUE(session.escapedErrors().empty());
    }
}

// The transparent tile of the list keeps its colour bits in the tileset, and the cut finds
// the very same pixels there.
TEST(TilesetRebuild, TheNextJobKeepsAHiddenColourTransparentTile)
{
    auto map = gridPicture({{0, 1, 2}}, 40);
    map->copyPixels(*hiddenColourTile(), Rectangle{0, 0, 40, 40}, Point{40, 0});
    RebuildSession session;
    session.run({{}, {map}, "80"});
    const auto list = *session.main().m_uniqueTilesArray;
    ASSERT_EQ(list.size(), 3u);
    ASSERT_EQ(pixelsOf(*list[1]), pixelsOf(*hiddenColourTile()));

    session.appendFirstMapAgain();
    ASSERT_EQ(session.main().m_uniqueTilesArray->size(), 3u) << "the cut drops the empty cell after the tiles";
    const auto skipped = pixelsOfEach(*session.main().m_uniqueTilesArray);
    session.main().LoadUniqueTilesIntoProcessTiles();
    EXPECT_EQ(skipped, pixelsOfEach(*session.main().m_uniqueTilesArray));
    session.runJob();
    EXPECT_TRUE(session.escapedErrors().empty());
}

// A list cut from a tileset is the cut of that very tileset: once another one is shown, the
// next job cuts that one.
TEST(TilesetRebuild, AnotherShownTilesetIsCutAgain)
{
    RebuildSession session;
    session.run({{0, 1, 2, 3}, {gridPicture({{3, 1}}, 40)}, "1000"});
    Main& main = session.main();

    main.m_uniqueTilesBmp->setBitmapData(tilesetPicture({5, 6, 7}, 40));
    session.appendFirstMapAgain();
    ASSERT_EQ(session.progress(), "Processing 0%");
    EXPECT_EQ(pixelsOfEach(*main.m_uniqueTilesArray),
              (std::vector<std::vector<uint32_t>>{solid(40, tileColour(5)), solid(40, tileColour(6)),
                                                  solid(40, tileColour(7))}));
    session.runJob();
    EXPECT_EQ(session.progress(), "Processing Done: 5 tiles.");
    EXPECT_TRUE(session.escapedErrors().empty());
}

} // namespace
} // namespace pav::test
