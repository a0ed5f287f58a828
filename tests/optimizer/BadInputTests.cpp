#include "fixtures/optimizer/BadFiles.h"
#include "fixtures/optimizer/MapFixtures.h"

#include "platform/text/FontEngine.h"

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace pav::test {
namespace {

enum class Job { Append, Export, Convert };

const char* jobName(Job job)
{
    switch (job) {
    case Job::Append:
        return "append";
    case Job::Export:
        return "export";
    case Job::Convert:
        return "convert";
    }
    return "?";
}

const Job allJobs[] = {Job::Append, Job::Export, Job::Convert};

// The tileset holds tiles 0 and 1. good.png is made of them, so every job has a normal run
// to do after a failure: append adds nothing, the export writes good.txt, and the
// conversion, with old.png (tiles 1 and 0) as the old tileset, swaps the indices of good.txt.
class BadInputSession : public MapSession {
public:
    BadInputSession()
    {
        writeTileset({0, 1});
        writePicture("good.png", *gridPicture({{1, 0}}, 40));
        writePicture("old.png", *tilesetPicture({1, 0, 7}, 40));
        writeText("map.txt", "0,1");
        writeText("good.txt", "0,1");
        fs::create_directory(dir.path() / "sub");
    }

    // Empties the selection as a user can: into a folder and back.
    void clearSelection()
    {
        app->clickListEntry("sub");
        app->clickListLine(0);
        ASSERT_EQ(main().m_currentFilePath, dir.path().string());
        ASSERT_TRUE(main().m_selectedFiles.empty());
    }

    // The click of the job's button and the frames it needs.
    void run(Job job)
    {
        switch (job) {
        case Job::Append:
            clickAppend();
            break;
        case Job::Export:
            clickExport();
            break;
        case Job::Convert:
            clickConvert();
            break;
        }
        runJob();
    }

    // A picture as the job takes it: the map image of append and export, the old tileset of
    // the conversion (with map.txt to convert).
    void selectPicture(Job job, const std::string& name)
    {
        select({name});
        if (job == Job::Convert)
            select({"map.txt"});
    }

    // After whatever went before, the same job still does its normal work.
    void expectNormalRun(Job job)
    {
        clearSelection();
        writeText("good.txt", "0,1");
        select(job == Job::Convert ? std::vector<std::string>{"old.png", "good.txt"}
                                   : std::vector<std::string>{"good.png"});
        run(job);
        switch (job) {
        case Job::Append:
            EXPECT_EQ(progress(), "Processing Done: 2 tiles.");
            break;
        case Job::Export:
            EXPECT_EQ(progress(), "Done writing CSV Files.");
            break;
        case Job::Convert:
            EXPECT_EQ(progress(), "Done converting CSV files: 1 converted");
            break;
        }
        if (job != Job::Append) {
            EXPECT_EQ(readText("good.txt"), "1,0");
        }
        EXPECT_TRUE(idle());
        clearSelection();
    }
};

struct BadPicture {
    const char* what;
    std::string name;
    std::function<void(const fs::path& file)> make;
    std::string failure; // the text after "Error: "
    // What happens to the file between its selection and the click.
    std::function<void(const fs::path& file)> afterSelection = {};
};

// Keeps a reader of a FIFO from hanging the test, see FifoUnblocker.
std::unique_ptr<FifoUnblocker> unblockerFor(const fs::path& file)
{
    std::error_code unreadable;
    return fs::is_fifo(file, unreadable) ? std::make_unique<FifoUnblocker>(file.string()) : nullptr;
}

Bytes halfOf(Bytes bytes)
{
    bytes.resize(bytes.size() / 2);
    return bytes;
}

std::vector<BadPicture> badPictures()
{
    const auto couldNotOpen = [](const std::string& name) { return "Could not open file \"" + name + "\""; };
    const auto picture = gridPicture({{0, 1}, {1, 0}}, 40);
    return {
        {"truncated PNG", "cut.png", [=](const fs::path& f) { writeFileBytes(f, halfOf(pngOf(*picture))); }, ""},
        {"header claims 100,000 x 100,000 pixels", "huge.png",
         [](const fs::path& f) { writeFileBytes(f, pngClaiming(100000, 100000)); }, ""},
        {"empty file", "empty.png", [](const fs::path& f) { writeFileBytes(f, {}); }, ""},
        {"empty file named .png", ".png", [](const fs::path& f) { writeFileBytes(f, {}); }, "Unrecognized file .png"},
        {"truncated JPEG", "cut.jpg", [=](const fs::path& f) { writeFileBytes(f, halfOf(jpegBytes(*picture))); }, ""},
        {"text named .png", "notes.png", [](const fs::path& f) { writeFileText(f.string(), "0,1\n1,0"); }, ""},
        {"symbolic link loop", "loop.png", [](const fs::path& f) { fs::create_symlink(f.filename(), f); },
         couldNotOpen("loop.png")},
        {"link to nothing", "gone.png", [](const fs::path& f) { fs::create_symlink("nowhere.png", f); },
         couldNotOpen("gone.png")},
        {"FIFO", "pipe.png", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         couldNotOpen("pipe.png")},
        {"link to an endless device", "zero.png", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         couldNotOpen("zero.png")},
        {"a folder named level.png in the selected file's place", "level.png",
         [=](const fs::path& f) { writeFileBytes(f, pngOf(*picture)); }, couldNotOpen("level.png"),
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
             writeFileText((f / "inside.png").string(), "");
         }},
    };
}

// Each bad picture through each job: the job stops with the loader's text, nothing on disk
// changes, and the next normal run of that job works.
TEST(BadInput, PicturesThatCannotBeReadStopEveryJobCleanly)
{
    for (const Job job : allJobs) {
        for (const auto& c : badPictures()) {
            SCOPED_TRACE(std::string(jobName(job)) + ": " + c.what);
            BadInputSession session;
            const fs::path file = session.dir.path() / c.name;
            c.make(file);
            session.start();
            const auto tileset = pixelsOf(*session.shownTileset());
            session.selectPicture(job, c.name);
            if (c.afterSelection)
                c.afterSelection(file);
            const auto before = contentsOf(session.dir.path());
            {
                const auto unblocker = unblockerFor(file);
                session.run(job);
            }
            EXPECT_EQ(session.progress(), "Error: " + c.failure);
            EXPECT_TRUE(session.idle());
            EXPECT_EQ(contentsOf(session.dir.path()), before) << "something on disk changed";
            EXPECT_EQ(pixelsOf(*session.shownTileset()), tileset);
            session.expectNormalRun(job);
            EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
        }
    }
}

// The same bad files in the tileset's place at start-up: the program says why, runs on
// without a tileset, builds one from a map image and saves it as a whole new file.
// A tileset that could not be loaded is the user's file all the same: the program works on
// without it, and saves only once the file has been moved away.
TEST(BadInput, AStartUpTilesetThatCannotBeReadSurvivesAppendAndSave)
{
    const std::string tilesetName = "optimizedTileset.png";
    for (const auto& c : badPictures()) {
        if (c.name == ".png" || c.afterSelection)
            continue; // the tileset has its own name; a folder in its place is a save test
        SCOPED_TRACE(c.what);
        BadInputSession session;
        const fs::path file = session.dir.path() / tilesetName;
        fs::remove(file);
        c.make(file);
        std::string failure = c.failure;
        if (const auto quoted = failure.find(c.name); quoted != std::string::npos)
            failure.replace(quoted, c.name.size(), tilesetName);
        {
            const auto unblocker = unblockerFor(file);
            session.start();
        }
        EXPECT_EQ(session.progress(), "Error: " + failure);
        EXPECT_EQ(session.main().m_uniqueTilesBmp, nullptr);
        const auto before = contentsOf(session.dir.path());
        session.select({"good.png"});
        session.run(Job::Append);
        EXPECT_EQ(session.progress(), "Processing Done: 2 tiles.");
        session.clickSave();
        EXPECT_EQ(session.progress(),
                  "Error: optimizedTileset.png could not be loaded; move it away to save a new tileset");
        EXPECT_EQ(contentsOf(session.dir.path()), before) << "something on disk changed";

        fs::rename(file, session.dir.path() / "moved-away");
        session.clickSave();
        EXPECT_EQ(session.progress(), "Saved optimized tiles");
        EXPECT_TRUE(readFileBytes(file.string()) == pngOf(*session.shownTileset(), 40));
        EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
    }
    EXPECT_TRUE(fs::is_character_file("/dev/zero")) << "a link to a device is never followed by a write";
}

TEST(BadInput, AFileWithoutReadPermissionStopsEveryJobCleanly)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser from reading; the link cases cover the same failed open";
    for (const Job job : allJobs) {
        SCOPED_TRACE(jobName(job));
        BadInputSession session;
        session.writePicture("locked.png", *gridPicture({{0}}, 40));
        fs::permissions(session.dir.path() / "locked.png", fs::perms::none);
        session.start();
        session.selectPicture(job, "locked.png");
        const auto before = contentsOf(session.dir.path());
        session.run(job);
        EXPECT_EQ(session.progress(), "Error: Could not open file \"locked.png\"");
        EXPECT_TRUE(session.idle());
        EXPECT_EQ(contentsOf(session.dir.path()), before);
        session.expectNormalRun(job);
    }
}

struct OddPicture {
    const char* what;
    std::string folder; // where it lies, "" for the working directory
    std::string name;
    std::function<Bytes()> bytes;
    std::string appended; // the text at the end of the append job
    std::string map; // the map file the export then writes
};

// Pictures that are fine though their names or formats are unusual: the append job takes
// their tiles and the export finds them again, under the same odd names.
TEST(BadInput, OddButValidPicturesWork)
{
    const std::vector<OddPicture> cases{
        {"JPEG named .png", "", "photo.png",
         [] {
             return jpegBytes(*gridPicture({{5, 5}}, 40));
         },
         "Processing Done: 3 tiles.", "2,2"},
        {"GIF named .png", "", "anim.png",
         [] {
             return gifBytes(*gridPicture({{2, 3}, {3, 0}}, 40));
         },
         "Processing Done: 4 tiles.", "2,3,\n3,0"},
        {"spaces and non-ASCII letters", "", "Karte für Level 1 – Ü.png",
         [] {
             return pngOf(*gridPicture({{1, 4}}, 40));
         },
         "Processing Done: 3 tiles.", "1,2"},
        {"Cyrillic and CJK letters", "", "карта 地图.png", [] { return pngOf(*gridPicture({{6}}, 40)); },
         "Processing Done: 3 tiles.", "2"},
        {"in a folder with spaces and non-ASCII letters", "Ordner für Karten", "ß.png",
         [] {
             return pngOf(*gridPicture({{0, 7}}, 40));
         },
         "Processing Done: 3 tiles.", "0,2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BadInputSession session;
        const fs::path folder = session.dir.path() / c.folder;
        fs::create_directories(folder);
        writeFileBytes((folder / c.name).string(), c.bytes());
        session.start();
        if (!c.folder.empty())
            session.app->clickListEntry(c.folder);
        session.select({c.name});
        const auto before = contentsOf(session.dir.path());
        session.run(Job::Append);
        EXPECT_EQ(session.progress(), c.appended);
        EXPECT_EQ(contentsOf(session.dir.path()), before);
        session.run(Job::Export);
        EXPECT_EQ(session.progress(), "Done writing CSV Files.");
        const fs::path map = (folder / c.name).replace_extension(".txt");
        ASSERT_TRUE(fs::exists(map));
        EXPECT_EQ(readFileText(map.string()), c.map);
        auto after = contentsOf(session.dir.path());
        after.erase(map.lexically_relative(session.dir.path()).string());
        EXPECT_EQ(after, before) << "only the map file is new";
        EXPECT_TRUE(session.idle());
        EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
    }
}

TEST(BadInput, AGifIsNoMapImageForAnyJob)
{
    for (const Job job : allJobs) {
        SCOPED_TRACE(jobName(job));
        BadInputSession session;
        writeFileBytes(session.dir.file("anim.gif"), gifBytes(*gridPicture({{2, 3}}, 40)));
        session.start();
        session.selectPicture(job, "anim.gif");
        const auto before = contentsOf(session.dir.path());
        session.run(job);
        EXPECT_EQ(session.progress(), "") << "a click without a map image shows nothing";
        EXPECT_TRUE(session.idle());
        EXPECT_EQ(contentsOf(session.dir.path()), before);
        session.expectNormalRun(job);
    }
}

struct BadMap {
    const char* what;
    std::string name;
    std::string text;
    std::string progress;
    std::optional<std::string> converted; // none: the file stays as it was
};

// Map files of every odd shape through the conversion, one session: old.png holds tiles 1, 0
// and 7, the current tileset 0 and 1, so old 0 becomes 1, old 1 becomes 0, and old 2 has no
// counterpart.
TEST(BadInput, MapFilesOfAnyShapeConvertOrStopCleanly)
{
    const std::string done = "Done converting CSV files: 1 converted";
    const auto notFound = [](const std::string& cell, const std::string& file) {
        return "Error: Old CSV tile (" + cell + ") not found in optimized tileset (\"" + file + "\")";
    };

    // Five megabytes, written on a system that ends lines in CR LF, with a final line break.
    std::string big, bigConverted;
    for (int line = 0; line < 2100; ++line) {
        for (int cell = 0; cell < 1250; ++cell) {
            big += cell % 2 ? "1," : "0,";
            bigConverted += cell % 2 ? "0," : "1,";
        }
        big += "\r\n";
        bigConverted += "\n";
    }
    bigConverted.resize(bigConverted.size() - 2);
    ASSERT_GE(big.size(), 5u << 20);

    // Ten megabytes in one cell: the message quotes its first 40 characters only.
    const std::string longCell(10 << 20, '9');
    const std::vector<BadMap> cases{
        {"5 MB with CR LF line ends", "big.txt", big, done, bigConverted},
        {"binary bytes read as cells without a number", "binary.txt", std::string("\xff\xfe\x00\x01,\x80\n\x00,1", 10),
         done, "1,1,\n1,0"},
        {"only commas", "commas.txt", ",,,", done, "1,1,1"},
        {"a million blanks before a number", "blanks.txt", std::string(1000000, ' ') + "1", done, "0"},
        {"garbage after a number without counterpart", "garbage.txt", "0,2\xc3\x28zz",
         notFound("2\xc3\x28zz", "garbage.txt"), std::nullopt},
        {"a number of ten million digits", "long.txt", "0," + longCell,
         notFound(std::string(40, '9') + "\u2026", "long.txt"), std::nullopt},
        {"name with spaces and non-ASCII letters", "Karte für Level 1 – 地图.txt", "1,0", done, "0,1"},
        {"FIFO", "pipe.txt", "", "Error: Could not open file \"pipe.txt\"", std::nullopt},
        {"symbolic link loop", "loop.txt", "", "Error: Could not open file \"loop.txt\"", std::nullopt},
        {"link to an endless device", "zero.txt", "", "Error: Could not open file \"zero.txt\"", std::nullopt},
    };
    BadInputSession session;
    for (const auto& c : cases) {
        const fs::path file = session.dir.path() / c.name;
        if (c.name == "pipe.txt")
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        else if (c.name == "loop.txt")
            fs::create_symlink(c.name, file);
        else if (c.name == "zero.txt")
            fs::create_symlink("/dev/zero", file);
        else
            session.writeText(c.name, c.text);
    }
    session.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = session.dir.path() / c.name;
        session.select({"old.png", c.name});
        auto expected = contentsOf(session.dir.path());
        {
            const auto unblocker = unblockerFor(file);
            session.clickConvert();
        }
        EXPECT_EQ(session.progress(), c.progress);
        EXPECT_TRUE(session.idle());
        if (c.converted)
            expected[c.name] = Bytes(c.converted->begin(), c.converted->end());
        const auto after = contentsOf(session.dir.path());
        EXPECT_TRUE(after == expected) << "the folder holds other files or contents than expected";
        // The window still draws with whatever the progress line shows.
        EXPECT_NO_THROW(session.app->backend().screenshot());
        session.expectNormalRun(Job::Convert);
    }
    EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
}

// A map cell of a huge number of digits ends up quoted on the progress line; only as much of that
// line is drawn as a window can show, and it starts as the short line does.
TEST(BadInput, AProgressLineOfHundredsOfThousandsOfCharactersIsDrawnOnlyAsFarAsAWindowReaches)
{
    const std::string start = "Error: Old CSV tile (99999";
    const auto drawnStart = text::renderLine(fontPath(), 12, 0, start);
    const auto drawn = text::renderLine(fontPath(), 12, 0, start + std::string(200000, '9') + ") not found");
    ASSERT_NE(drawnStart, nullptr);
    ASSERT_NE(drawn, nullptr);
    EXPECT_LE(drawn->width(), 16384 + 64);
    EXPECT_GE(drawn->width(), 16384 - 64);
    ASSERT_EQ(drawn->height(), drawnStart->height());
    const int compared = drawnStart->width() - 10; // the last glyph may meet the next one
    for (int y = 0; y < drawn->height(); ++y)
        for (int x = 0; x < compared; ++x)
            ASSERT_EQ(drawn->getPixel32(x, y), drawnStart->getPixel32(x, y)) << "at " << x << "," << y;
}

struct LinkedFile {
    Job job;
    std::string link; // the name the job writes
    std::string target; // where the link points, in the folder "shared"
};

// Files that are symbolic links into another folder: each job writes through the link, as an
// open for writing would, and the link stays a link.
TEST(BadInput, FilesBehindSymbolicLinksAreWrittenThroughThem)
{
    const LinkedFile cases[] = {
        {Job::Append, "optimizedTileset.png", "tileset.png"},
        {Job::Export, "good.txt", "level.txt"},
        {Job::Convert, "good.txt", "map.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(jobName(c.job));
        BadInputSession session;
        const fs::path shared = session.dir.path() / "shared";
        fs::create_directory(shared);
        fs::rename(session.dir.path() / c.link, shared / c.target);
        fs::create_symlink(fs::path("shared") / c.target, session.dir.path() / c.link);
        session.writePicture("more.png", *gridPicture({{2}}, 40));
        session.start();
        if (c.job == Job::Append) {
            // The tileset behind the link loads, grows by a tile and is saved back through it.
            session.select({"more.png"});
            session.run(Job::Append);
            ASSERT_EQ(session.progress(), "Processing Done: 3 tiles.");
            session.clickSave();
            EXPECT_EQ(session.progress(), "Saved optimized tiles");
            EXPECT_TRUE(readFileBytes((shared / c.target).string()) == pngOf(*session.shownTileset(), 40));
        } else {
            session.expectNormalRun(c.job);
            EXPECT_EQ(readFileText((shared / c.target).string()), "1,0");
        }
        EXPECT_TRUE(fs::is_symlink(session.dir.path() / c.link));
        EXPECT_EQ(fs::read_symlink(session.dir.path() / c.link), fs::path("shared") / c.target);
        EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
    }
}

// The file list of a folder with link loops in it: the loops are listed and can be walked
// through or selected, and a job reports what it cannot open.
TEST(BadInput, SymbolicLinkLoopsInTheBrowser)
{
    BadInputSession session;
    fs::create_directory_symlink(".", session.dir.path() / "again");
    fs::create_symlink("b.png", session.dir.path() / "a.png");
    fs::create_symlink("a.png", session.dir.path() / "b.png");
    session.start();
    const std::string listing = session.main().m_inputFiles->text();
    EXPECT_NE(listing.find("\na.png\nagain\n"), std::string::npos) << listing;

    // A link to its own folder is entered like any folder, as deep as the system resolves it.
    for (int depth = 1; depth <= 3; ++depth)
        session.app->clickListEntry("again");
    EXPECT_EQ(session.main().m_currentFilePath, session.dir.file("again/again/again"));
    EXPECT_EQ(session.main().m_inputFiles->text(), listing);
    session.select({"good.png"});
    session.run(Job::Append);
    EXPECT_EQ(session.progress(), "Processing Done: 2 tiles.");
    for (int depth = 1; depth <= 3; ++depth)
        session.app->clickListLine(0);
    ASSERT_EQ(session.main().m_currentFilePath, session.dir.path().string());

    // Two links that point at each other are no folder: a click selects one, a job cannot open it.
    session.select({"a.png"});
    EXPECT_EQ(session.main().m_selectedFiles, std::vector<std::string>{"a.png"});
    session.run(Job::Append);
    EXPECT_EQ(session.progress(), "Error: Could not open file \"a.png\"");
    EXPECT_TRUE(session.idle());
    session.expectNormalRun(Job::Append);
    EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
}

// A folder of 20,000 files: the list shows them all, the column moves right of the list, and
// a click deep down selects the right file, which a job then opens.
TEST(BadInput, AFolderOfTwentyThousandFiles)
{
    constexpr int count = 20000;
    BadInputSession session;
    MemoryFolder many(session.dir.path() / "many");
    std::string expected = "..";
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "map%05d.png", i);
        writeFileBytes(session.dir.file("many/" + std::string(name)), {});
        expected += "\n" + std::string(name);
    }
    session.writePicture("many/map12344.png", *gridPicture({{1, 0}, {4, 4}}, 40));
    session.start();
    session.app->clickListEntry("many");
    Main& main = session.main();
    ASSERT_EQ(main.m_inputFiles->text(), expected);
    EXPECT_EQ(main.m_inputFiles->numLines(), count + 1);

    const double listRight = main.m_inputFiles->x() + main.m_inputFiles->width();
    for (const DisplayObject* control : std::initializer_list<const DisplayObject*>{
             main.m_addUniqueTilesButton.get(), main.m_saveButton.get(), main.m_progressLabel.get()})
        EXPECT_EQ(control->x(), listRight + 6);
    EXPECT_GT(main.m_uniqueTiles->x(), listRight);

    session.app->clickListLine(12345);
    ASSERT_EQ(main.m_selectedFiles, std::vector<std::string>{"map12344.png"});
    const auto& bars = main.m_inputFilesSelection->graphics().commands();
    const double lineHeight = main.m_inputFiles->textHeight() / main.m_inputFiles->numLines();
    ASSERT_EQ(bars.size(), 2u) << "the background and one bar";
    EXPECT_DOUBLE_EQ(bars[1].rect.y, 12345 * lineHeight);
    EXPECT_DOUBLE_EQ(bars[1].rect.height, lineHeight);

    session.run(Job::Append);
    EXPECT_EQ(session.progress(), "Processing Done: 3 tiles.");
    EXPECT_TRUE(session.idle());
    EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
}

} // namespace
} // namespace pav::test
