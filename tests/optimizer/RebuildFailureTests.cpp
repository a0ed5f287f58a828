#include "fixtures/Sanitizers.h"
#include "fixtures/optimizer/MapFixtures.h"
#include "fixtures/optimizer/PngReadBack.h"

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace pav::test {
namespace {

// In the child of a death test, where a failed assertion would not reach the parent.
void require(bool holds, const std::string& what)
{
    if (!holds) {
        std::fprintf(stderr, "failed: %s\n", what.c_str());
        std::fflush(stderr);
        _exit(1);
    }
}

// Limits the address space to what the process maps now plus `headroom` bytes; returns the
// limit before.
rlimit limitAddressSpace(size_t headroom)
{
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    const rlimit tight{size_t(statusKilobytes("VmSize") * 1024) + headroom, limit.rlim_max};
    require(setrlimit(RLIMIT_AS, &tight) == 0, "the address space can be limited");
    return limit;
}

// The append's first frame under a tight limit of address space, and what follows; exits 0
// when all went as it should.
void appendUntilTheTilesetRunsOutOfMemory(MapSession& session)
{
    session.start();
    const auto shownBefore = pixelsOf(*session.shownTileset());
    session.select({"level.png"});
    session.clickAppend();
    const rlimit before = limitAddressSpace(2u << 20);
    session.runFrames(1);
    setrlimit(RLIMIT_AS, &before);

    require(session.progress() == "Error: Invalid BitmapData", "the stop is reported: " + session.progress());
    require(session.idle(), "the job is over");
    require(session.main().m_uniqueTilesArray->size() == 1250, "the appended tiles are dropped");
    require(pixelsOf(*session.shownTileset()) == shownBefore, "the shown tileset stays");
    session.clickSave();
    require(session.progress() == "Saved optimized tiles", "the shown tileset saves: " + session.progress());
    require(readBackPng(readFileBytes(session.dir.file("optimizedTileset.png"))).argb == shownBefore,
            "the saved tileset is the shown one");
    session.clickExport();
    session.runJob();
    require(session.progress() == "Error: Tile not found: 0,0",
            "the export misses the new tile: " + session.progress());
    require(!session.exists("level.txt"), "no map is written");
    // The level as the old tileset of a map of its two tiles: neither is in the list.
    session.select({"map.txt"});
    session.clickConvert();
    require(session.progress() == "Error: Old CSV tile (0) not found in optimized tileset (\"map.txt\")",
            "the conversion misses the new tiles: " + session.progress());
    require(session.readText("map.txt") == "0,\n1", "the map stays as it was");
    require(session.idle(), "the conversion is over");
    require(session.escapedErrors().empty(), "no error escaped");
    std::fflush(stdout);
    _exit(0);
}

// The room for the new tileset, reserved at the first row, cannot be had: the append stops
// there, the tile that row found leaves the list with it, and neither the next export nor the
// next conversion names tiles the tileset lacks.
TEST(JobStopsDeathTest, ATilesetThatRunsOutOfMemoryDropsTheTilesItWouldHaveShown)
{
    if (underAddressSanitizer)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    // 1,250 distinct tiles in an 8 MB tileset, and a level with two tiles more: the new tileset
    // needs another 8 MB.
    MapSession session;
    session.writePicture("optimizedTileset.png", *cellPicture(25, 50, 40, tileColour));
    session.writePicture("level.png", *gridPicture({{1250}, {1251}}, 40));
    session.writeText("map.txt", "0,\n1");

    EXPECT_EXIT(appendUntilTheTilesetRunsOutOfMemory(session), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace pav::test
