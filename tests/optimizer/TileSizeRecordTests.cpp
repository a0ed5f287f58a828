#include "fixtures/optimizer/BadFiles.h"
#include "fixtures/optimizer/MapFixtures.h"
#include "fixtures/optimizer/PngReadBack.h"
#include "optimizer/TileSizeRecord.h"

namespace fs = std::filesystem;

namespace pav::test {
namespace {

const char* const tilesetName = "optimizedTileset.png";
using Texts = std::vector<std::pair<std::string, std::string>>;

struct JobCase {
    Action job;
    const char* what;
    // The progress text and the file it writes when the job works.
    const char* done;
    const char* written;
    const char* writtenText;
};

const JobCase jobs[] = {
    {Action::Append, "append", "Processing Done: 6 tiles.", nullptr, nullptr},
    {Action::Export, "export", "Done writing CSV Files.", "level.txt", "1,0,\n3,2"},
    {Action::Convert, "convert", "Done converting CSV files: 1 converted", "map.txt", "1,0,\n3,2"},
};

// A tileset of the 8-pixel tiles 0 to 3 in a row, its file recording the size or not, and files
// for every job: more.png adds tiles 4 and 5, level.png is drawn from the tileset, old.png
// holds its tiles as 1, 0, 3, 2 and map.txt is a map against old.png.
void writeFiles(MapSession& session, bool recorded, std::optional<int32_t> oldRecorded = std::nullopt)
{
    writeFileBytes(session.dir.file(tilesetName),
                   pngOf(*tilesetPicture({0, 1, 2, 3}, 8), recorded ? std::optional<int32_t>(8) : std::nullopt));
    session.writePicture("more.png", *gridPicture({{4, 5}}, 8));
    session.writePicture("level.png", *gridPicture({{1, 0}, {3, 2}}, 8));
    writeFileBytes(session.dir.file("old.png"), pngOf(*tilesetPicture({1, 0, 3, 2}, 8), oldRecorded));
    session.writeText("map.txt", "0,1,\n2,3");
}

void expectDone(MapSession& session, const JobCase& c)
{
    EXPECT_EQ(session.progress(), c.done);
    EXPECT_TRUE(session.idle());
    if (c.written) {
        EXPECT_EQ(session.readText(c.written), c.writtenText);
    }
}

Texts textsOfFile(const MapSession& session, const std::string& name)
{
    const ReadBackPng back = readBackPng(readFileBytes(session.dir.file(name)));
    EXPECT_TRUE(back.ok) << back.failure;
    return back.texts;
}

// Each job at another size than the tileset records stops at its click and writes nothing,
// where it would otherwise write a map of the wrong tiles or cut the tileset apart; at the
// right size it works.
TEST(TileSizeRecord, AJobAtAnotherSizeThanTheTilesetRecordsIsRefused)
{
    for (const auto& c : jobs) {
        for (const char* field : {"4", "16"}) {
            SCOPED_TRACE(std::string(c.what) + " at tile size " + field);
            MapSession session;
            writeFiles(session, true);
            session.start();
            const auto shown = pixelsOf(*session.shownTileset());
            session.setTileSize(field);
            const auto before = contentsOf(session.dir.path());

            session.act(c.job);
            EXPECT_EQ(session.progress(), "Error: optimizedTileset.png holds 8-pixel tiles; set Tile size to 8");
            EXPECT_TRUE(session.idle());
            EXPECT_TRUE(contentsOf(session.dir.path()) == before) << "a file on disk changed";
            EXPECT_EQ(pixelsOf(*session.shownTileset()), shown);

            session.setTileSize("8");
            session.act(c.job);
            expectDone(session, c);
            EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
        }
    }
}

// The old tileset of a conversion is checked too, by its selected name.
TEST(TileSizeRecord, AConversionFromAnOldTilesetOfAnotherSizeIsRefused)
{
    MapSession session;
    writeFiles(session, false, 8);
    session.start();
    session.setTileSize("4");
    const auto before = contentsOf(session.dir.path());
    session.act(Action::Convert);
    EXPECT_EQ(session.progress(), "Error: old.png holds 8-pixel tiles; set Tile size to 8");
    EXPECT_TRUE(session.idle());
    EXPECT_TRUE(contentsOf(session.dir.path()) == before) << "a file on disk changed";
    EXPECT_EQ(session.main().m_processMapping, nullptr);

    session.setTileSize("8");
    session.act(Action::Convert);
    expectDone(session, jobs[2]);
    EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
}

// A tileset of unknown tile size: an append whose rebuild would lose visible pixels outside
// the whole cells is refused; one that loses only see-through pixels works as ever.
TEST(TileSizeRecord, AnAppendOnATilesetWithoutARecordKeepsItsVisiblePixels)
{
    const auto withMargin = [](uint32_t margin) {
        const auto tiles = tilesetPicture({0, 1, 2}, 8);
        return pictureOf(28, 12, [=](int x, int y) { return x < 24 && y < 8 ? tiles->getPixel32(x, y) : margin; });
    };
    struct Case {
        const char* what;
        BitmapDataPtr tileset;
        const char* tileSize;
        std::string outcome;
    };
    const std::string refusal = "Error: optimizedTileset.png does not divide into ";
    const Case cases[] = {
        {"no whole cell at 16", tilesetPicture({0, 1, 2}, 8), "16",
         refusal + "16-pixel tiles; set Tile size to the size it was made with"},
        {"a 4-pixel column left over at 5", tilesetPicture({0, 1, 2}, 8), "5",
         refusal + "5-pixel tiles; set Tile size to the size it was made with"},
        {"one faint pixel in the margin", withMargin(0x01000000), "8",
         refusal + "8-pixel tiles; set Tile size to the size it was made with"},
        {"a see-through margin", withMargin(0x00FFFFFF), "8", "Processing Done: 5 tiles."},
        {"cut into quarters, as ever", tilesetPicture({0, 1, 2}, 8), "4", "Processing Done: 14 tiles."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapSession session;
        session.writePicture(tilesetName, *c.tileset);
        session.writePicture("more.png", *gridPicture({{4, 5}}, 8));
        session.start();
        const auto shown = pixelsOf(*session.shownTileset());
        session.setTileSize(c.tileSize);
        const auto before = contentsOf(session.dir.path());
        session.act(Action::Append);
        EXPECT_EQ(session.progress(), c.outcome);
        EXPECT_TRUE(session.idle());
        if (c.outcome.starts_with("Error")) {
            EXPECT_EQ(pixelsOf(*session.shownTileset()), shown);
            session.clickSave();
            EXPECT_TRUE(contentsOf(session.dir.path()).at(tilesetName) == before.at(tilesetName))
                << "the tileset saves as it was";
        }
        EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
    }
}

// The size an append lays the tileset out at is saved with it, is read at the next start
// and saved again, and holds the next start's jobs to it whatever the field says.
TEST(TileSizeRecord, TheRecordedSizeSurvivesSaveRestartAndSave)
{
    MapSession session;
    session.writePicture("level.png", *gridPicture({{1, 0}, {3, 2}}, 8));
    session.start();
    session.setTileSize("8");
    session.selectOnly({"level.png"});
    session.clickAppend();
    session.runJob();
    ASSERT_EQ(session.progress(), "Processing Done: 4 tiles.");
    session.clickSave();
    ASSERT_EQ(session.progress(), "Saved optimized tiles");
    const Bytes saved = readFileBytes(session.dir.file(tilesetName));
    EXPECT_TRUE(saved == pngOf(*session.shownTileset(), 8));
    EXPECT_EQ(textsOfFile(session, tilesetName), (Texts{{"Tile size", "8"}}));

    session.stop();
    session.start();
    ASSERT_EQ(session.main().m_tileSizeField->text(), "40");
    session.clickSave();
    EXPECT_EQ(session.progress(), "Saved optimized tiles");
    EXPECT_TRUE(readFileBytes(session.dir.file(tilesetName)) == saved);

    session.act(Action::Export);
    EXPECT_EQ(session.progress(), "Error: optimizedTileset.png holds 8-pixel tiles; set Tile size to 8");
    EXPECT_FALSE(session.exists("level.txt"));
    session.setTileSize("8");
    session.act(Action::Export);
    EXPECT_EQ(session.progress(), "Done writing CSV Files.");
    EXPECT_EQ(session.readText("level.txt"), "0,1,\n2,3");
    EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
}

// A tileset saved without a record, as before the program kept one, works in every job as
// ever; it is saved without a record until an append lays it out.
TEST(TileSizeRecord, ATilesetWithoutARecordWorksAsBefore)
{
    MapSession session;
    writeFiles(session, false);
    session.start();
    session.setTileSize("8");
    session.act(Action::Export);
    expectDone(session, jobs[1]);
    session.act(Action::Convert);
    expectDone(session, jobs[2]);
    session.clickSave();
    EXPECT_EQ(session.progress(), "Saved optimized tiles");
    EXPECT_TRUE(readFileBytes(session.dir.file(tilesetName)) == pngOf(*session.shownTileset()))
        << "an export or a conversion adds no record";

    session.act(Action::Append);
    expectDone(session, jobs[0]);
    session.clickSave();
    EXPECT_TRUE(readFileBytes(session.dir.file(tilesetName)) == pngOf(*session.shownTileset(), 8));
    EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
}

TEST(TileSizeRecord, OnlyAWholeNumberFromOneUpIsARecord)
{
    const std::pair<Texts, std::optional<int32_t>> cases[] = {
        {{{"Tile size", "8"}}, 8},
        {{{"Tile size", "2147483647"}}, 2147483647},
        {{{"Tile size", "08"}}, 8},
        {{{"Comment", "x"}, {"Tile size", "32"}, {"Tile size", "16"}}, 32},
        {{}, std::nullopt},
        {{{"tile size", "8"}}, std::nullopt},
        {{{"Tile size", ""}}, std::nullopt},
        {{{"Tile size", "0"}}, std::nullopt},
        {{{"Tile size", "-8"}}, std::nullopt},
        {{{"Tile size", "+8"}}, std::nullopt},
        {{{"Tile size", " 8"}}, std::nullopt},
        {{{"Tile size", "8px"}}, std::nullopt},
        {{{"Tile size", "8.0"}}, std::nullopt},
        {{{"Tile size", "2147483648"}}, std::nullopt},
        {{{"Tile size", "99999999999999999999"}}, std::nullopt},
    };
    for (const auto& [texts, size] : cases) {
        std::vector<image::PictureText> entries;
        std::string shown;
        for (const auto& [keyword, text] : texts) {
            entries.push_back({keyword, text});
            shown += keyword + "=\"" + text + "\" ";
        }
        SCOPED_TRACE(shown);
        EXPECT_EQ(recordedTileSize(entries), size);
    }
    EXPECT_EQ(recordedTileSize(tileSizeRecord(24)), 24);
    EXPECT_TRUE(tileSizeRecord(std::nullopt).empty());
}

} // namespace
} // namespace pav::test
