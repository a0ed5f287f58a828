/*
 * Checks how saving the shown tileset writes optimizedTileset.png. The bytes must equal
 * Main::PNGencode of the shown bitmap, read back as the same pixels, pass pngcheck, leave no
 * trailing bytes of a longer old file and stay identical on a second save. Other cases save with
 * no tileset, during a running append, over a folder and on a full disk. Each checks the progress
 * text, that the old file or folder survives, and that no extra folder entry is left. The fixture
 * checks after every started test that no error escaped a handler.
 */
#include "fixtures/optimizer/JobSession.h"
#include "fixtures/optimizer/PngReadBack.h"
#include "fixtures/optimizer/TilePictures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pav::test {
namespace {

using Bytes = std::vector<unsigned char>;

const char* const tilesetName = "optimizedTileset.png";

// A tileset with see-through, half-transparent and opaque cells and an odd size.
BitmapDataPtr mixedTileset()
{
    // Cells are 20 pixels, so 85 by 45 ends in partial cells. The alpha steps through opaque,
    // half, none and 1 along diagonals (cell column plus cell row), and the colour depends on the
    // cell's column and row.
    return pictureOf(85, 45, [](int x, int y) {
        const uint32_t alphas[] = {0xFF, 0x80, 0x00, 0x01};
        return alphas[size_t(x / 20 + y / 20) % 4] << 24 | (cellColour(x / 20 + y / 20 * 5) & 0xFFFFFF);
    });
}

// Without a tile size this is the encoding a loaded tileset saves with; a tileset the append
// rebuilt saves as the encoding with 40.
Bytes encoded(const BitmapData& bitmap, std::optional<int32_t> tileSize = std::nullopt)
{
    auto png = Main::PNGencode(bitmap, tileSize);
    return Bytes(png->bytes().begin(), png->bytes().end());
}

// Lists names directly in the folder, not in subfolders; the tests compare these sets to see that
// a save left no temporary file.
std::set<std::string> entriesOf(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class SaveTileset : public ::testing::Test, protected JobSession {
protected:
    void TearDown() override
    {
        // Checked only once the program exists, so a test skipped before start asks nothing of it.
        if (app) {
            EXPECT_EQ(escapedErrors(), std::vector<std::string>{}) << "errors escaped a handler";
        }
    }

    Bytes savedBytes() const { return readFileBytes(dir.file(tilesetName)); }
};

TEST_F(SaveTileset, WritesTheShownTilesetAndSavesAgainIdentically)
{
    writePicture(tilesetName, *mixedTileset());
    start();
    const auto tileset = shownTileset();
    ASSERT_NE(tileset, nullptr);
    EXPECT_EQ(Main::crcTable, nullptr) << "no checksum table before the first save";

    clickSave();
    EXPECT_EQ(progress(), "Saved optimized tiles");
    const Bytes first = savedBytes();
    EXPECT_EQ(first, encoded(*tileset));
    const ReadBackPng back = readBackPng(first);
    ASSERT_TRUE(back.ok) << back.failure;
    EXPECT_EQ(back.width, 85u);
    EXPECT_EQ(back.height, 45u);
    EXPECT_EQ(back.argb, pixelsOf(*tileset));

    const auto table = Main::crcTable;
    ASSERT_NE(table, nullptr);
    const auto* entries = table->data();
    clickSave();
    EXPECT_EQ(progress(), "Saved optimized tiles");
    EXPECT_EQ(savedBytes(), first);
    EXPECT_EQ(Main::crcTable, table) << "the checksum table is built once";
    EXPECT_EQ(Main::crcTable->data(), entries);
}

TEST_F(SaveTileset, SavedFilePassesPngcheck)
{
    if (std::system("command -v pngcheck > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pngcheck is not installed";
    // A tileset the append job built: 30 tiles over two rows, a transparent strip on the right.
    writePicture("map.png", *cellPicture(30, 1, 40, [](int c) { return c == 3 ? 0x40000000u | c : cellColour(c); }));
    start();
    setTilesetWidth("1010");
    select({"map.png"});
    clickAppend();
    runJob();
    ASSERT_NE(shownTileset(), nullptr);
    clickSave();
    ASSERT_EQ(progress(), "Saved optimized tiles");

    const std::string command = "pngcheck -v '" + dir.file(tilesetName) + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    // Reads pngcheck's output, stderr included, until the pipe ends, so any failure shows its
    // message.
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("1010 x 80 image, 32-bit RGB+alpha, non-interlaced"), std::string::npos) << output;
    EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;
}

TEST_F(SaveTileset, SavingOverALongerFileLeavesOnlyTheNewBytes)
{
    writePicture(tilesetName, *pictureOf(300, 300, [](int x, int y) { return cellColour(x * 7 + y * 13); }));
    const auto longer = savedBytes();
    start();
    ASSERT_NE(shownTileset(), nullptr);
    const auto smaller = mixedTileset();
    // Swaps in a picture whose encoding is shorter than the file on disk, so any byte left from
    // the old file would show after the new end.
    main().m_uniqueTilesBmp->setBitmapData(smaller);
    ASSERT_LT(encoded(*smaller).size(), longer.size());
    clickSave();
    EXPECT_EQ(progress(), "Saved optimized tiles");
    EXPECT_EQ(savedBytes(), encoded(*smaller));
}

TEST_F(SaveTileset, WithoutTilesetLeavesTheFileUntouched)
{
    for (const bool fileThere : {false, true}) {
        SCOPED_TRACE(fileThere ? "a file that holds no picture" : "no file");
        JobSession session;
        // This junk cannot load as a picture, so the session starts with no tileset in both cases.
        const Bytes junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
        if (fileThere)
            writeFileBytes(session.dir.file(tilesetName), junk);
        session.start();
        ASSERT_EQ(session.main().m_uniqueTilesBmp, nullptr);
        session.clickSave();
        EXPECT_EQ(session.progress(), "Error: No tileset to save");
        if (fileThere)
            EXPECT_EQ(readFileBytes(session.dir.file(tilesetName)), junk);
        else
            EXPECT_FALSE(std::filesystem::exists(session.dir.file(tilesetName)));
        EXPECT_EQ(entriesOf(session.dir.path()).size(), fileThere ? 2u : 1u) << "no temporary file is left";
        EXPECT_TRUE(session.escapedErrors().empty());
    }
}

TEST_F(SaveTileset, DuringAJobSavesTheTilesetAsLastRebuilt)
{
    writePicture(tilesetName, *cellPicture(2, 1, 40, cellColour));
    writePicture("a.png", *cellPicture(1, 2, 40, [](int c) { return cellColour(c + 5); }));
    writePicture("b.png", *cellPicture(1, 2, 40, [](int c) { return cellColour(c + 7); }));
    start();
    select({"a.png", "b.png"});
    clickAppend();
    // One frame handles a.png's first row. The shown tileset is still the one loaded from the
    // file, so the save writes that, encoded without a tile size.
    runFrames(1);
    const auto before = shownTileset();
    clickSave();
    EXPECT_EQ(progress(), "Saved optimized tiles");
    EXPECT_EQ(savedBytes(), encoded(*before));

    runFrames(3); // a.png's second row, its rebuild, b.png's first row
    ASSERT_TRUE(running());
    const auto afterFirstImage = shownTileset();
    ASSERT_NE(afterFirstImage, before);
    clickSave();
    // The tileset rebuilt from the job's tiles saves as the encoding with tile size 40.
    EXPECT_EQ(savedBytes(), encoded(*afterFirstImage, 40));
    // The 2 tiles from the file and 2 new ones from each image make 6 at the end.
    runJob();
    EXPECT_EQ(progress(), "Processing Done: 6 tiles.") << "saving did not disturb the job";
}

TEST_F(SaveTileset, AFolderInTheTilesetsPlaceIsNeverReplaced)
{
    std::filesystem::create_directory(dir.path() / tilesetName);
    writeFileText(dir.file(std::string(tilesetName) + "/keep.txt"), "kept");
    writePicture("map.png", *cellPicture(2, 1, 40, cellColour));
    start();
    select({"map.png"});
    clickAppend();
    runJob();
    ASSERT_NE(shownTileset(), nullptr);
    const auto before = entriesOf(dir.path());

    clickSave();
    // A folder at the tileset's name is refused before any write, leaving its contents and the
    // folder's entries as they were.
    EXPECT_EQ(progress(), "Error: optimizedTileset.png could not be loaded; move it away to save a new tileset");
    EXPECT_EQ(entriesOf(dir.path()), before) << "no temporary file is left";
    EXPECT_EQ(readFileText(dir.file(std::string(tilesetName) + "/keep.txt")), "kept");
}

// A small memory file system over the session's folder, so that a write can really fail.
class FullDisk : public SaveTileset {
protected:
    void SetUp() override
    {
        // A 1 MiB tmpfs mounted over the session folder hides what it held. Mounting needs
        // privileges, so without them the test is skipped.
        mounted = ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=1m") == 0;
        if (!mounted)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    void TearDown() override
    {
        SaveTileset::TearDown();
        // The program stops before the mount is detached. MNT_DETACH removes the mount at once and
        // frees it once nothing uses it.
        stop();
        if (mounted)
            ::umount2(dir.path().c_str(), MNT_DETACH);
    }

    // Writes a filler file until not one more byte fits.
    void fillTheDisk()
    {
        int fd = ::open(dir.file("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::vector<char> block(65536, 'x');
        // Writes 64 KiB blocks until one comes up short, then halves the block size down to one
        // byte, so the last free bytes are taken too.
        for (size_t size = block.size(); size > 0; size /= 2) {
            while (::write(fd, block.data(), size) == ssize_t(size)) { }
        }
        ::close(fd);
    }

    bool mounted = false;
};

TEST_F(FullDisk, FailedWriteKeepsTheOldFileWhole)
{
    writePicture(tilesetName, *cellPicture(2, 1, 40, cellColour));
    const Bytes old = savedBytes();
    writePicture("map.png", *mixedTileset());
    start();
    select({"map.png"});
    clickAppend();
    runJob();
    const auto tileset = shownTileset();
    ASSERT_NE(tileset, nullptr);
    // The new tileset must differ from the old file, or keeping the old bytes would prove nothing.
    ASSERT_NE(encoded(*tileset, 40), old);
    fillTheDisk();
    const auto before = entriesOf(dir.path());

    clickSave();
    // The write error reaches the user as ENOSPC's text, and the old file keeps every byte.
    EXPECT_EQ(progress(),
              "Error: Could not write file \"optimizedTileset.png\": " + std::string(std::strerror(ENOSPC)));
    EXPECT_EQ(savedBytes(), old);
    EXPECT_EQ(entriesOf(dir.path()), before) << "no temporary file is left";

    // With room again the same click saves.
    std::filesystem::remove(dir.file("filler"));
    clickSave();
    EXPECT_EQ(progress(), "Saved optimized tiles");
    EXPECT_EQ(savedBytes(), encoded(*tileset, 40));
}

} // namespace
} // namespace pav::test
