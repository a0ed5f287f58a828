/*
 * Runs an append of new tiles, disturbs it after three frames, lets it finish, then saves and runs
 * an export or a conversion. Each of the eight combinations of four disturbances and two next jobs
 * gets a fresh session in its own folder. The test checks that the saved file equals the tileset
 * on screen, and that the next job either reproduces its input from that tileset or stops with a
 * not-found error.
 */
#include "fixtures/optimizer/MapFixtures.h"
#include "fixtures/optimizer/PngReadBack.h"

namespace fs = std::filesystem;

namespace pav::test {
namespace {

// Tiles 0 to 29, three to a row; the tileset holds tiles 0 to 9.
TileGrid levelGrid()
{
    TileGrid grid;
    // Row r holds tiles 3r, 3r+1 and 3r+2, so row 9 holds 27, 28 and 29. That is thirty tiles,
    // twenty of them new to a tileset of 0 to 9.
    for (int row = 0; row < 10; ++row)
        grid.push_back({row * 3, row * 3 + 1, row * 3 + 2});
    return grid;
}

// What may happen to an append between its frames, and what the program shows afterwards.
struct DisturbanceCase {
    const char* what;
    // Clicked before the append, and clicked again before the next job to deselect the same
    // entries.
    std::vector<std::string> selection;
    std::function<void(MapSession&)> disturb;
    // The exact progress text expected once the disturbed append has run to its end.
    std::string appended;
};

// The two emptied fields are typed back before the job goes on, so the append still finishes all
// 30 tiles. Removing or garbling next.png while level.png is in work makes the job end with an
// error.
const std::vector<DisturbanceCase> disturbances{
    {"tile size emptied", {"level.png"}, [](MapSession& s) { s.setTileSize(""); }, "Processing Done: 30 tiles."},
    {"width emptied", {"level.png"}, [](MapSession& s) { s.setTilesetWidth(""); }, "Processing Done: 30 tiles."},
    {"next image gone",
     {"level.png", "next.png"},
     [](MapSession& s) { fs::remove(s.dir.path() / "next.png"); },
     "Error: Could not open file \"next.png\""},
    {"next image undecodable",
     {"level.png", "next.png"},
     [](MapSession& s) { s.writeText("next.png", "no picture"); },
     "Error: "},
};

enum class NextJob { Export, Convert };

// After an append disturbed part-way, the saved tileset is the shown one, and the next job
// either matches the shown tileset or fails to find a tile: it never names a tile that the
// tileset lacks.
TEST(JobStops, TheNextJobMatchesTheShownTileset)
{
    for (const auto& c : disturbances) {
        for (const NextJob next : {NextJob::Export, NextJob::Convert}) {
            SCOPED_TRACE(std::string(c.what) + (next == NextJob::Export ? ", export" : ", convert"));
            MapSession session;
            session.writeTileset({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
            // Pictures are drawn with 40-pixel tiles. map.txt is a 2×2 map against old.png, whose
            // tiles match the starting tileset.
            session.writePicture("old.png", *tilesetPicture({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 40));
            session.writePicture("level.png", *gridPicture(levelGrid(), 40));
            session.writePicture("next.png", *gridPicture({{30, 31}}, 40));
            session.writeText("map.txt", "9,8,\n7,0");
            session.start();
            session.select(c.selection);
            session.clickAppend();
            // Three frames leave the job part-way; the assertion makes sure the queue still holds
            // work before the disturbance.
            session.runFrames(3);
            ASSERT_TRUE(session.running());
            c.disturb(session);
            // Restores valid values, so the rest of the append and the later jobs read a tile size
            // of 40 and a width of 1000.
            session.setTileSize("40");
            session.setTilesetWidth("1000");
            session.runJob();
            EXPECT_EQ(session.progress(), c.appended);
            EXPECT_TRUE(session.idle());

            const auto shown = session.shownTileset();
            ASSERT_NE(shown, nullptr);
            session.clickSave();
            ASSERT_EQ(session.progress(), "Saved optimized tiles");
            // The saved optimizedTileset.png, read back, must hold exactly the pixels of the
            // bitmap on screen.
            EXPECT_EQ(readBackPng(readFileBytes(session.dir.file("optimizedTileset.png"))).argb, pixelsOf(*shown));

            if (next == NextJob::Export) {
                // Clicking the same entries again deselects them, leaving level.png selected alone
                // for the export.
                session.select(c.selection);
                session.select({"level.png"});
                session.clickExport();
                session.runJob();
                if (session.progress() == "Done writing CSV Files.")
                    EXPECT_EQ(pixelsOf(*drawMap(session.readText("level.txt"), *shown, 40)),
                              pixelsOf(*gridPicture(levelGrid(), 40)));
                else
                    EXPECT_TRUE(session.progress().starts_with("Error: Tile not found: ")) << session.progress();
            } else {
                session.select(c.selection);
                session.select({"old.png", "map.txt"});
                session.clickConvert();
                // The conversion is checked right after the click, with no frames run. A finished
                // map drawn with the shown tileset must give tiles 9, 8, 7 and 0 again.
                if (session.progress() == "Done converting CSV files: 1 converted")
                    EXPECT_EQ(pixelsOf(*drawMap(session.readText("map.txt"), *shown, 40)),
                              pixelsOf(*gridPicture({{9, 8}, {7, 0}}, 40)));
                else
                    EXPECT_TRUE(session.progress().starts_with("Error: Old CSV tile (")) << session.progress();
            }
            EXPECT_TRUE(session.idle());
            EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
        }
    }
}

} // namespace
} // namespace pav::test
