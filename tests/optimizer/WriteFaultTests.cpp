#include "fixtures/RenameHook.h"
#include "fixtures/StdoutCapture.h"
#include "fixtures/optimizer/BadFiles.h"
#include "fixtures/optimizer/FaultyFolder.h"
#include "fixtures/optimizer/MapFixtures.h"
#include "fixtures/optimizer/PngReadBack.h"

#include <csignal>
#include <poll.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace pav::test {
namespace {

enum class Writer { Save, Export, Convert };

struct WriterCase {
    Writer writer;
    const char* what;
    std::string file; // the file it writes
    std::string finished; // the progress text of a write that worked
};

const WriterCase writers[] = {
    {Writer::Save, "save", "optimizedTileset.png", "Saved optimized tiles"},
    {Writer::Export, "export", "level.txt", "Done writing CSV Files."},
    {Writer::Convert, "convert", "map.txt", "Done converting CSV files: 1 converted"},
};

// The folder's files without the filler of a full disk.
std::map<std::string, Bytes> programFiles(const fs::path& folder)
{
    auto contents = contentsOf(folder);
    contents.erase(".filler");
    return contents;
}

// Files for every writer: a tileset, pictures to append and export, an old tileset and maps.
void writeFilesForEveryWriter(MapSession& session)
{
    session.writeTileset({0, 1});
    session.writePicture("more.png", *gridPicture({{2, 3}}, 40));
    session.writePicture("level.png", *gridPicture({{1, 0}}, 40));
    session.writeText("level.txt", "0,0,0");
    session.writePicture("old.png", *tilesetPicture({1, 0, 7}, 40));
    session.writeText("map.txt", "0,1");
}

void startWithFilesForEveryWriter(MapSession& session)
{
    writeFilesForEveryWriter(session);
    session.start();
}

void selectFor(MapSession& session, Writer writer)
{
    switch (writer) {
    case Writer::Save:
        // Something new to save: the shown tileset differs from the file.
        session.select({"more.png"});
        session.clickAppend();
        session.runJob();
        ASSERT_EQ(session.progress(), "Processing Done: 4 tiles.");
        break;
    case Writer::Export:
        session.select({"level.png"});
        break;
    case Writer::Convert:
        session.select({"old.png", "map.txt"});
        break;
    }
}

void clickWriter(MapSession& session, Writer writer)
{
    switch (writer) {
    case Writer::Save:
        session.clickSave();
        break;
    case Writer::Export:
        session.clickExport();
        break;
    case Writer::Convert:
        session.clickConvert();
        break;
    }
    session.runJob();
}

// Each writing job meets a full disk and a read-only folder: every old file stays whole, no
// temporary file is left, the progress line says why, and once the fault is gone the same
// click works.
TEST(Faults, AFailedWriteKeepsEveryOldFileAndTheProgramGoesOn)
{
    int unusable = 0;
    for (const Fault fault : {Fault::FullDisk, Fault::ReadOnly}) {
        for (const auto& c : writers) {
            SCOPED_TRACE(std::string(faultName(fault)) + ", " + c.what);
            MapSession session;
            FaultyFolder folder(session.dir.path(), fault);
            if (!folder.usable()) {
                ++unusable;
                continue;
            }
            startWithFilesForEveryWriter(session);
            ASSERT_NO_FATAL_FAILURE(selectFor(session, c.writer));
            auto click = [&] { clickWriter(session, c.writer); };
            const auto before = programFiles(session.dir.path());
            folder.apply();

            click();
            EXPECT_EQ(session.progress(), "Error: Could not write file \"" + c.file + "\": " + folder.reason());
            EXPECT_TRUE(session.idle());
            EXPECT_TRUE(programFiles(session.dir.path()) == before)
                << "an old file changed or a temporary file is left";

            folder.lift();
            click();
            EXPECT_EQ(session.progress(), c.finished);
            EXPECT_TRUE(session.idle());
            const std::string written = session.readText(c.file);
            if (c.writer == Writer::Save) {
                const auto shown = session.shownTileset();
                EXPECT_TRUE(Bytes(written.begin(), written.end()) == pngOf(*shown, 40));
            } else {
                EXPECT_EQ(written, "1,0");
            }
            auto after = programFiles(session.dir.path());
            after.erase(c.file);
            auto unchanged = before;
            unchanged.erase(c.file);
            EXPECT_TRUE(after == unchanged) << "only the written file changed";
            EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
            session.stop();
        }
    }
    if (unusable > 0)
        GTEST_SKIP() << unusable << " of the cases could not make their fault here";
}

// A tileset of tiles 0 and 1, and the old tileset old.png with the two swapped.
void writeSwappedTilesets(MapSession& session)
{
    session.writeTileset({0, 1});
    session.writePicture("old.png", *tilesetPicture({1, 0}, 40));
}

// Runs the body for a full disk and for a read-only folder, each in a session of its own whose
// folder holds the faulty folder "elsewhere" and the swapped tilesets; the test is skipped for
// the faults that cannot be made here.
void forEachFaultElsewhere(const std::function<void(MapSession&, FaultyFolder&)>& body)
{
    int unusable = 0;
    for (const Fault fault : {Fault::FullDisk, Fault::ReadOnly}) {
        SCOPED_TRACE(faultName(fault));
        MapSession session;
        FaultyFolder elsewhere(session.dir.path() / "elsewhere", fault);
        if (!elsewhere.usable()) {
            ++unusable;
            continue;
        }
        writeSwappedTilesets(session);
        body(session, elsewhere);
    }
    if (unusable > 0)
        GTEST_SKIP() << unusable << " of the cases could not make their fault here";
}

// The second of three maps is a link into a folder where writing fails, so its new text cannot
// be written while the first one's can: the conversion replaces no map, and leaves no temporary
// file in either folder.
TEST(Faults, AWriteFailureInTheMiddleOfAConversionReplacesNoMap)
{
    forEachFaultElsewhere([](MapSession& session, FaultyFolder& elsewhere) {
        session.writeText("a.txt", "0,1");
        session.writeText("elsewhere/b.txt", "1,1");
        fs::create_symlink(fs::path("elsewhere") / "b.txt", session.dir.path() / "b.txt");
        session.writeText("c.txt", "0");
        session.start();
        session.select({"old.png", "a.txt", "b.txt", "c.txt"});
        const auto before = programFiles(session.dir.path());
        const auto beforeElsewhere = programFiles(session.dir.path() / "elsewhere");
        elsewhere.apply();

        session.clickConvert();
        EXPECT_EQ(session.progress(), "Error: Could not write file \"b.txt\": " + elsewhere.reason());
        EXPECT_TRUE(session.idle());
        EXPECT_TRUE(programFiles(session.dir.path()) == before) << "a map changed or a temporary file is left";
        EXPECT_TRUE(programFiles(session.dir.path() / "elsewhere") == beforeElsewhere);
        EXPECT_EQ(session.main().m_selectedFiles, (std::vector<std::string>{"old.png", "a.txt", "b.txt", "c.txt"}));

        elsewhere.lift();
        session.clickConvert();
        EXPECT_EQ(session.progress(), "Done converting CSV files: 3 converted");
        EXPECT_EQ(session.readText("a.txt"), "1,0");
        EXPECT_EQ(session.readText("elsewhere/b.txt"), "0,0");
        EXPECT_EQ(session.readText("c.txt"), "1");
        EXPECT_TRUE(fs::is_symlink(session.dir.path() / "b.txt"));
        EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
    });
}

// The trace lines that name a map's rename.
std::vector<std::string> renameLines(const std::string& trace)
{
    std::vector<std::string> lines;
    for (const auto& line : splitAt(trace, '\n')) {
        for (const char* what : {": replacing ", ": putting back "}) {
            if (const auto at = line.find(what); at != std::string::npos)
                lines.push_back(line.substr(at + 2));
        }
    }
    return lines;
}

// The rename of the second of three maps fails, its place taken by a non-empty folder just
// before: the first map, already replaced, is put back from the text read, so every map is as
// it was and stays selected, and the trace names every rename. With the folder gone the next
// click converts each map once.
TEST(Faults, ARenameFailingInTheMiddleOfAConversionPutsBackTheMapsReplaced)
{
    MapSession session;
    writeSwappedTilesets(session);
    session.writeText("a1.txt", "0,1");
    session.writeText("a2.txt", "1,\n1");
    session.writeText("a3.txt", "0");
    fs::permissions(session.dir.path() / "a1.txt", fs::perms(0640));
    session.start();
    const std::vector<std::string> selected{"old.png", "a1.txt", "a2.txt", "a3.txt"};
    session.select(selected);
    const auto before = contentsOf(session.dir.path());
    const fs::path a2 = session.dir.path() / "a2.txt", aside = session.dir.path() / "a2.aside";
    bool blocking = true;
    ScopedRenameHook hook([&](const std::string& target) {
        if (blocking && fs::path(target).filename() == "a2.txt") {
            putFolderInPlace(a2, aside);
            blocking = false;
        }
    });

    StdoutCapture trace;
    session.clickConvert();
    const std::string traced = trace.finish();
    EXPECT_EQ(session.progress(), "Error: Could not write file \"a2.txt\": " + std::string(std::strerror(EISDIR)));
    EXPECT_TRUE(session.idle());
    EXPECT_EQ(session.main().m_selectedFiles, selected);
    EXPECT_EQ(renameLines(traced),
              (std::vector<std::string>{"replacing a1.txt", "replacing a2.txt", "putting back a1.txt"}));
    takeFolderAway(a2, aside);
    EXPECT_TRUE(contentsOf(session.dir.path()) == before) << "a map changed or a temporary file is left";
    EXPECT_EQ(fs::status(session.dir.path() / "a1.txt").permissions(), fs::perms(0640));

    session.clickConvert();
    EXPECT_EQ(session.progress(), "Done converting CSV files: 3 converted");
    EXPECT_EQ(session.readText("a1.txt"), "1,0");
    EXPECT_EQ(session.readText("a2.txt"), "0,\n0");
    EXPECT_EQ(session.readText("a3.txt"), "1");
    EXPECT_EQ(session.main().m_selectedFiles, std::vector<std::string>{"old.png"});
    EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
}

// The rename of the last of four maps fails, and two of the three maps replaced before it lie
// in a folder where writing fails from then on, so they cannot be put back: the progress line
// names them, they leave the selection, and the next click converts only the others.
TEST(Faults, MapsThatCannotBePutBackAreNamedAndLeaveTheSelection)
{
    forEachFaultElsewhere([](MapSession& session, FaultyFolder& elsewhere) {
        session.writeText("elsewhere/a1.txt", "0,1");
        session.writeText("a2.txt", "1,1");
        session.writeText("elsewhere/a3.txt", "1,0,0");
        session.writeText("a4.txt", "0");
        for (const char* name : {"a1.txt", "a3.txt"})
            fs::create_symlink(fs::path("elsewhere") / name, session.dir.path() / name);
        session.start();
        session.select({"old.png", "a1.txt", "a2.txt", "a3.txt", "a4.txt"});
        const fs::path a4 = session.dir.path() / "a4.txt", aside = session.dir.path() / "a4.aside";
        bool blocking = true;
        ScopedRenameHook hook([&](const std::string& target) {
            if (blocking && fs::path(target).filename() == "a4.txt") {
                putFolderInPlace(a4, aside);
                elsewhere.apply();
                blocking = false;
            }
        });

        session.clickConvert();
        EXPECT_EQ(session.progress(),
                  "Error: Could not write file \"a4.txt\": " + std::string(std::strerror(EISDIR))
                      + "; a1.txt and a3.txt stay converted");
        EXPECT_TRUE(session.idle());
        EXPECT_EQ(session.main().m_selectedFiles, (std::vector<std::string>{"old.png", "a2.txt", "a4.txt"}));
        EXPECT_EQ(session.readText("elsewhere/a1.txt"), "1,0");
        EXPECT_EQ(session.readText("a2.txt"), "1,1");
        EXPECT_EQ(session.readText("elsewhere/a3.txt"), "0,1,1");
        elsewhere.lift();
        takeFolderAway(a4, aside);
        EXPECT_EQ(session.readText("a4.txt"), "0");
        for (const auto& [name, bytes] : programFiles(session.dir.path()))
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "a temporary file is left: " << name;

        session.clickConvert();
        EXPECT_EQ(session.progress(), "Done converting CSV files: 2 converted");
        EXPECT_EQ(session.readText("elsewhere/a1.txt"), "1,0");
        EXPECT_EQ(session.readText("a2.txt"), "0,0");
        EXPECT_EQ(session.readText("elsewhere/a3.txt"), "0,1,1");
        EXPECT_EQ(session.readText("a4.txt"), "1");
        EXPECT_EQ(session.main().m_selectedFiles, std::vector<std::string>{"old.png"});
        EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
    });
}

// Each writer replaces its file once, after `prepare` did something to the file before the
// start; `check` then looks at the new file and at the old contents.
void replaceWithEveryWriter(
    const std::function<void(MapSession&, const std::string& file)>& prepare,
    const std::function<void(MapSession&, const std::string& file, const std::string& old)>& check)
{
    for (const auto& c : writers) {
        SCOPED_TRACE(c.what);
        MapSession session;
        writeFilesForEveryWriter(session);
        ASSERT_NO_FATAL_FAILURE(prepare(session, c.file));
        const std::string old = session.readText(c.file);
        session.start();
        ASSERT_NO_FATAL_FAILURE(selectFor(session, c.writer));
        clickWriter(session, c.writer);
        EXPECT_EQ(session.progress(), c.finished);
        EXPECT_NE(session.readText(c.file), old);
        check(session, c.file, old);
    }
}

// As root, each writer replaces a file of another user's, readable by its owner alone: the
// new file keeps owner, group and mode, so its owner can still read it.
TEST(Faults, AReplacedFileKeepsItsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give a file to another user";
    static constexpr uid_t nobody = 65534;
    static constexpr gid_t nogroup = 65534;
    replaceWithEveryWriter(
        [](MapSession& session, const std::string& file) {
            const std::string path = session.dir.file(file);
            ASSERT_EQ(::chown(path.c_str(), nobody, nogroup), 0) << std::strerror(errno);
            ASSERT_EQ(::chmod(path.c_str(), 0600), 0) << std::strerror(errno);
        },
        [](MapSession& session, const std::string& file, const std::string&) {
            struct stat info;
            ASSERT_EQ(::stat(session.dir.file(file).c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, nobody);
            EXPECT_EQ(info.st_gid, nogroup);
            EXPECT_EQ(info.st_mode & 07777, 0600u);
        });
}

// Each writer replaces a file that has a second name, a hard link: the file it writes is a
// file of its own, and the other name keeps the old contents.
TEST(Faults, AReplacedFileLeavesItsHardLinkTheOldContents)
{
    replaceWithEveryWriter(
        [](MapSession& session, const std::string& file) {
            fs::create_hard_link(session.dir.path() / file, session.dir.path() / "other name");
        },
        [](MapSession& session, const std::string& file, const std::string& old) {
            EXPECT_EQ(session.readText("other name"), old);
            EXPECT_EQ(fs::hard_link_count(session.dir.path() / file), 1u);
        });
}

// A file its owner made read-only in a folder that may be written: no job replaces it.
TEST(Faults, AWriteProtectedFileIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write any file, as an open for writing would";
    for (const auto& c : writers) {
        SCOPED_TRACE(c.what);
        MapSession session;
        startWithFilesForEveryWriter(session);
        ASSERT_NO_FATAL_FAILURE(selectFor(session, c.writer));
        const fs::path target = session.dir.path() / c.file;
        fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const auto before = programFiles(session.dir.path());
        clickWriter(session, c.writer);
        EXPECT_EQ(session.progress(), "Error: Could not write file \"" + c.file + "\": " + std::strerror(EACCES));
        EXPECT_TRUE(session.idle());
        EXPECT_TRUE(programFiles(session.dir.path()) == before) << "a file changed or a temporary file is left";
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
    }
}

// Pictures that hardly compress, so that a save takes a while and writes a large file.
BitmapDataPtr noise(uint32_t seed)
{
    std::mt19937 random(seed);
    return pictureOf(512, 512, [&](int, int) { return uint32_t(random()) | 0xFF000000u; });
}

std::vector<std::string> temporariesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".optimizedTileset.png.tmp-"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The child: the program on the folder, saving the two tilesets in turn for ever. It says
// 's' to the parent before each save and 'd' after one that worked.
[[noreturn]] void saveForever(const TempDir& dir, const BitmapDataPtr& first, const BitmapDataPtr& second, int toParent)
{
    AppHarness app(dir.path());
    for (int i = 0;; ++i) {
        if (!app.main().m_uniqueTilesBmp)
            ::_exit(2);
        app.main().m_uniqueTilesBmp->setBitmapData(i % 2 ? second : first);
        char said = 's';
        if (::write(toParent, &said, 1) != 1)
            ::_exit(3);
        app.click(*app.main().m_saveButton);
        said = app.progress() == "Saved optimized tiles" ? 'd' : 'e';
        if (::write(toParent, &said, 1) != 1)
            ::_exit(3);
    }
}

// Waits for the next save to start; false when the child said anything else or ended.
bool nextSaveStarts(int fromChild)
{
    char said = 0;
    while (::read(fromChild, &said, 1) == 1) {
        if (said == 's')
            return true;
        if (said != 'd')
            return false;
    }
    return false;
}

// Waits until the save in work has written `bytes` bytes of a temporary file, or has cut the
// tileset file itself short (as a writer that writes in place would), or until the child says
// that the save is over.
void waitForWriting(const fs::path& folder, uintmax_t bytes, const std::vector<uintmax_t>& wholeSizes, int fromChild)
{
    while (true) {
        for (const auto& name : temporariesIn(folder)) {
            std::error_code gone;
            if (fs::file_size(folder / name, gone) >= bytes && !gone)
                return;
        }
        std::error_code gone;
        const uintmax_t size = fs::file_size(folder / "optimizedTileset.png", gone);
        if (!gone && std::find(wholeSizes.begin(), wholeSizes.end(), size) == wholeSizes.end())
            return;
        pollfd said{fromChild, POLLIN, 0};
        if (::poll(&said, 1, 0) != 0)
            return;
    }
}

// A child saves over and over and is killed at varied moments: while it encodes, as soon as
// its temporary file appears, and when that file is partly or wholly written. Each time the
// tileset file decodes whole as the old or the new tileset. A kill can leave the hidden
// temporary file behind; it does not disturb the next start or save.
TEST(Faults, AKillDuringASaveLeavesTheOldOrTheNewTileset)
{
    TempDir dir;
    const auto first = noise(1), second = noise(2);
    const Bytes firstPng = pngOf(*first), secondPng = pngOf(*second);
    writeFileBytes(dir.file("optimizedTileset.png"), firstPng);
    const auto firstPixels = pixelsOf(*first), secondPixels = pixelsOf(*second);
    const double fractions[] = {0.0, 0.3, 0.6, 0.9, 1.0};
    const std::chrono::microseconds delays[] = {std::chrono::microseconds(0), std::chrono::microseconds(3000),
                                                std::chrono::microseconds(15000), std::chrono::microseconds(40000)};
    constexpr int rounds = 12;
    int killedWithTemporary = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(channel[0]);
            saveForever(dir, second, first, channel[1]);
        }
        ::close(channel[1]);
        // Some rounds kill during a later save, so the old file is then the other tileset.
        bool started = nextSaveStarts(channel[0]);
        for (int more = round % 3; started && more > 0; --more)
            started = nextSaveStarts(channel[0]);
        EXPECT_TRUE(started) << "the child stopped saving";
        const auto before = temporariesIn(dir.path()).size();
        if (round % 2 == 0)
            std::this_thread::sleep_for(delays[size_t(round / 2) % std::size(delays)]);
        else
            waitForWriting(dir.path(),
                           uintmax_t(double(firstPng.size()) * fractions[size_t(round / 2) % std::size(fractions)]),
                           {firstPng.size(), secondPng.size()}, channel[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(channel[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;
        if (temporariesIn(dir.path()).size() > before)
            ++killedWithTemporary;

        const ReadBackPng back = readBackPng(readFileBytes(dir.file("optimizedTileset.png")));
        ASSERT_TRUE(back.ok) << "the tileset file is no whole PNG: " << back.failure;
        EXPECT_TRUE(back.argb == firstPixels || back.argb == secondPixels) << "the tileset file is neither tileset";
    }
    EXPECT_GT(killedWithTemporary, 0) << "no kill met a save while it wrote";

    // What a kill leaves: hidden temporary files, which neither the next start nor a save minds.
    for (const auto& name : temporariesIn(dir.path()))
        EXPECT_TRUE(fs::is_regular_file(dir.path() / name)) << name;
    AppHarness app(dir.path());
    ASSERT_NE(app.main().m_uniqueTilesBmp, nullptr);
    const auto shown = pixelsOf(*app.main().m_uniqueTilesBmp->bitmapData());
    EXPECT_TRUE(shown == firstPixels || shown == secondPixels);
    const auto leftBehind = temporariesIn(dir.path());
    app.click(*app.main().m_saveButton);
    EXPECT_EQ(app.progress(), "Saved optimized tiles");
    EXPECT_EQ(temporariesIn(dir.path()), leftBehind);
    EXPECT_EQ(app.backend().escapedErrors(), std::vector<std::string>{});
}

} // namespace
} // namespace pav::test
