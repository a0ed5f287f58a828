#include "fixtures/optimizer/BadFiles.h"
#include "fixtures/optimizer/MapFixtures.h"
#include "fixtures/optimizer/PngReadBack.h"

namespace fs = std::filesystem;

namespace pav::test {
namespace {

const std::string changed = "Error: optimizedTileset.png was changed by another program; restart Pavrelle to load it";

struct ActionCase {
    Action action;
    const char* what;
};

const ActionCase actions[]
    = {{Action::Save, "save"}, {Action::Append, "append"}, {Action::Export, "export"}, {Action::Convert, "convert"}};

// A tileset of tiles 0 and 1 with a second name, the hard link linked.png, and files for
// every action: more.png adds tiles 2 and 3, level.png is made of the tileset's tiles, old.png
// holds tiles 1 and 0, map.txt a map.
void writeFilesForEveryAction(MapSession& session)
{
    session.writeTileset({0, 1});
    fs::create_hard_link(session.dir.path() / "optimizedTileset.png", session.dir.path() / "linked.png");
    session.writePicture("more.png", *gridPicture({{2, 3}}, 40));
    session.writePicture("level.png", *gridPicture({{1, 0}}, 40));
    session.writePicture("old.png", *tilesetPicture({1, 0}, 40));
    session.writeText("map.txt", "0,1");
}

// How another program may have left the tileset file after the program read it.
struct EditCase {
    const char* what;
    std::function<void(MapSession&)> edit;
};

const std::vector<EditCase> edits{
    {"reordered in place",
     [](MapSession& s) {
         s.writeTileset({1, 0});
     }},
    {"replaced by a new file",
     [](MapSession& s) {
         s.writePicture("new.png", *tilesetPicture({1, 0}, 40));
         fs::rename(s.dir.path() / "new.png", s.dir.path() / "optimizedTileset.png");
     }},
    {"grown by a tile",
     [](MapSession& s) {
         s.writeTileset({0, 1, 5});
     }},
    // As cp -p, rsync or an unpacked archive leave a file: size and modification time as before.
    {"written in place, its time put back",
     [](MapSession& s) { rewriteKeepingTimes(s.dir.file("optimizedTileset.png"), 60, "ZZ"); }},
    {"written through a hard link, its time put back",
     [](MapSession& s) { rewriteKeepingTimes(s.dir.file("linked.png"), 60, "ZZ"); }},
};

// The user's edit of the tileset survives every action: each stops with the same text and
// nothing on disk changes; the tileset shown stays as read.
TEST(TilesetFile, AnEditByAnotherProgramSurvivesEveryAction)
{
    for (const auto& edit : edits) {
        for (const auto& c : actions) {
            SCOPED_TRACE(std::string(edit.what) + ", " + c.what);
            MapSession session;
            writeFilesForEveryAction(session);
            session.start();
            const auto shown = pixelsOf(*session.shownTileset());
            const auto read = readFileBytes(session.dir.file("optimizedTileset.png"));
            edit.edit(session);
            const auto before = contentsOf(session.dir.path());
            ASSERT_FALSE(readFileBytes(session.dir.file("optimizedTileset.png")) == read) << "the edit changed nothing";

            session.act(c.action);
            EXPECT_EQ(session.progress(), changed);
            EXPECT_TRUE(session.idle());
            EXPECT_TRUE(contentsOf(session.dir.path()) == before) << "a file on disk changed";
            EXPECT_EQ(pixelsOf(*session.shownTileset()), shown);
            EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
        }
    }
}

// What the program wrote itself it may replace; a file that appeared where there was none,
// or came back after the program saved, it may not.
TEST(TilesetFile, SaveReplacesOnlyWhatTheProgramReadOrWrote)
{
    MapSession session;
    session.writePicture("more.png", *gridPicture({{2, 3}}, 40));
    session.writePicture("level.png", *gridPicture({{3, 2}}, 40));
    session.start();
    ASSERT_EQ(session.shownTileset(), nullptr);
    session.act(Action::Append);
    ASSERT_EQ(session.progress(), "Processing Done: 2 tiles.");

    session.writeTileset({7});
    const auto foreign = readFileBytes(session.dir.file("optimizedTileset.png"));
    session.clickSave();
    EXPECT_EQ(session.progress(), changed);
    EXPECT_TRUE(readFileBytes(session.dir.file("optimizedTileset.png")) == foreign);

    // Moved away, the file is safe, and the program saves its own.
    fs::rename(session.dir.path() / "optimizedTileset.png", session.dir.path() / "kept.png");
    session.clickSave();
    EXPECT_EQ(session.progress(), "Saved optimized tiles");
    EXPECT_TRUE(readFileBytes(session.dir.file("optimizedTileset.png")) == pngOf(*session.shownTileset(), 40));
    // Its own file it replaces again, and the jobs take the tileset it wrote.
    session.clickSave();
    EXPECT_EQ(session.progress(), "Saved optimized tiles");
    session.act(Action::Export);
    EXPECT_EQ(session.progress(), "Done writing CSV Files.");
    EXPECT_EQ(session.readText("level.txt"), "1,0");
    EXPECT_TRUE(session.idle());
    EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
}

} // namespace
} // namespace pav::test
