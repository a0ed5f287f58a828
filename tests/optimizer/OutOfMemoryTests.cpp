#include "fixtures/optimizer/BadFiles.h"
#include "fixtures/optimizer/MapFixtures.h"
#include "fixtures/optimizer/PngReadBack.h"
#include "platform/display/LargeAllocation.h"

namespace pav::test {
namespace {

// Every allocation of pixels and of the tile index's tables goes through allocateLarge, so a
// failure injected there stands for memory running out at that point of a job.
struct InjectedFailure {
    explicit InjectedFailure(int successes) { failLargeAllocationForTests(successes); }
    ~InjectedFailure() { failLargeAllocationForTests(-1); }
    InjectedFailure(const InjectedFailure&) = delete;
    InjectedFailure& operator=(const InjectedFailure&) = delete;
};

// Where the memory runs out: in the click (the load and the cut of the tileset) or in the
// frame steps that follow it.
enum class Phase { Click, Frames };

struct JobCase {
    Action job;
    Phase phase;
    const char* what;
};

const JobCase cases[] = {
    {Action::Append, Phase::Click, "append, in the click"},
    {Action::Append, Phase::Frames, "append, in a frame step or the rebuild"},
    {Action::Export, Phase::Click, "export, in the click"},
    {Action::Export, Phase::Frames, "export, in a frame step"},
    {Action::Convert, Phase::Click, "conversion"},
};

constexpr int tileSize = 8;

// A tileset of twelve tiles, a level with two new tiles (append), a level drawn from the
// tileset's last tiles (export: a list cut only part-way would miss them), an old tileset
// that reverses the tileset and a map against it (conversion).
void writeFiles(MapSession& session)
{
    session.writePicture("optimizedTileset.png", *cellPicture(4, 3, tileSize, tileColour));
    session.writePicture("more.png", *gridPicture({{12, 11}, {13, 0}}, tileSize));
    session.writePicture("level.png", *gridPicture({{11, 10}, {9, 0}}, tileSize));
    session.writePicture("old.png", *tilesetPicture({11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, tileSize));
    session.writeText("map.txt", "0,1,\n2,11");
}

// What the job leaves when it works: its text, and the file it writes with its contents.
std::string doneText(Action job)
{
    switch (job) {
    case Action::Save:
        return "Saved optimized tiles";
    case Action::Append:
        return "Processing Done: 14 tiles.";
    case Action::Export:
        return "Done writing CSV Files.";
    case Action::Convert:
        return "Done converting CSV files: 1 converted";
    }
    return {};
}

void expectTheJobsResult(MapSession& session, Action job)
{
    EXPECT_EQ(session.progress(), doneText(job));
    EXPECT_TRUE(session.idle());
    switch (job) {
    case Action::Save:
        break;
    case Action::Append:
        EXPECT_EQ(session.main().m_uniqueTilesArray->size(), 14u);
        session.clickSave();
        ASSERT_EQ(session.progress(), "Saved optimized tiles");
        EXPECT_EQ(readBackPng(readFileBytes(session.dir.file("optimizedTileset.png"))).argb,
                  pixelsOf(*tilesetPicture({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, tileSize)))
            << "the saved tileset holds every tile";
        break;
    case Action::Export:
        EXPECT_EQ(session.readText("level.txt"), "11,10,\n9,0");
        break;
    case Action::Convert:
        EXPECT_EQ(session.readText("map.txt"), "11,10,\n9,0");
        break;
    }
}

// Memory runs out at each allocation of the job in turn. Whatever runs out, the job ends
// with an error on the progress line, the files, the tileset shown and the list cut from it
// stay as they were, and the same job works at the next click.
TEST(OutOfMemory, EveryJobStopsCleanlyWhereverMemoryRunsOutAndTheNextClickWorks)
{
    for (const auto& c : cases) {
        int failures = 0;
        for (int successes = 0;; ++successes) {
            SCOPED_TRACE(std::string(c.what) + ", after " + std::to_string(successes) + " allocations");
            ASSERT_LT(successes, 2000) << "the job never finished";
            MapSession session;
            writeFiles(session);
            session.start();
            session.setTileSize(std::to_string(tileSize));
            const auto shown = pixelsOf(*session.shownTileset());
            const auto before = contentsOf(session.dir.path());
            bool finished = false;
            {
                std::optional<InjectedFailure> failure;
                if (c.phase == Phase::Click)
                    failure.emplace(successes);
                session.act(c.job, [&] {
                    if (c.phase == Phase::Frames)
                        failure.emplace(successes);
                });
                finished = session.progress() == doneText(c.job);
            }
            EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{}) << "a failure escaped the job";
            if (finished) {
                // The failure came after the last allocation: the job worked.
                expectTheJobsResult(session, c.job);
                break;
            }
            ++failures;
            EXPECT_TRUE(session.progress().starts_with("Error: ")) << session.progress();
            EXPECT_TRUE(session.idle());
            EXPECT_TRUE(contentsOf(session.dir.path()) == before) << "a file on disk changed";
            EXPECT_EQ(pixelsOf(*session.shownTileset()), shown);
            if (const auto& list = session.main().m_uniqueTilesArray) {
                EXPECT_LE(list->size(), 12u) << "tiles found by the stopped job stay in the list";
            }

            session.act(c.job);
            expectTheJobsResult(session, c.job);
            EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
            if (::testing::Test::HasFailure())
                return;
        }
        EXPECT_GT(failures, 2) << c.what << ": memory ran out at too few places to tell";
    }
}

} // namespace
} // namespace pav::test
