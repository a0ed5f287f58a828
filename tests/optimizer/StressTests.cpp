#include "fixtures/Sanitizers.h"
#include "fixtures/optimizer/MapFixtures.h"

#include <malloc.h>
#include <sstream>

namespace pav::test {
namespace {

// Fifty map images in one queue. Image i holds tiles i and i + 1 over tiles 0 and 100 + i, so
// each adds tile i + 1 and tile 100 + i to a tileset that starts with tile 0 alone.
TEST(Stress, AnAppendJobOverFiftyImagesInOneQueue)
{
    constexpr int count = 50, perRow = 25;
    MapSession session;
    session.writeTileset({0});
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("map" + std::to_string(100 + i) + ".png");
        session.writePicture(names.back(), *gridPicture({{i, i + 1}, {0, 100 + i}}, 40));
    }
    session.start();
    session.select(names);
    session.clickAppend();
    ASSERT_TRUE(session.running());
    const auto texts = session.runJob();
    // Two rows and the rebuild per image; the row texts count the files left.
    ASSERT_EQ(texts.size(), size_t(3 * count));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(names[size_t(i)]);
        const std::string left = std::to_string(count - i);
        EXPECT_EQ(texts[size_t(3 * i)], "Processing " + left + " 33%");
        EXPECT_EQ(texts[size_t(3 * i + 1)], "Processing " + left + " 66%");
        if (i + 1 < count) {
            EXPECT_EQ(texts[size_t(3 * i + 2)], "Processing 0%");
        }
    }

    // The list as the job builds it: once the rebuilt tileset has empty cells, the cut before
    // the next image finds one fully transparent tile (-1) there, which stays in the list.
    std::vector<int> list{0};
    for (int i = 0; i < count; ++i) {
        const size_t cells = list.size() <= perRow ? list.size() : (list.size() + perRow - 1) / perRow * perRow;
        if (cells > list.size() && std::find(list.begin(), list.end(), -1) == list.end())
            list.push_back(-1);
        list.insert(list.end(), {i + 1, 100 + i});
    }
    const auto indexOf
        = [&](int tile) { return std::to_string(std::find(list.begin(), list.end(), tile) - list.begin()); };
    EXPECT_EQ(session.progress(), "Processing Done: " + std::to_string(list.size()) + " tiles.");
    EXPECT_TRUE(session.idle());

    const auto tileset = session.shownTileset();
    ASSERT_NE(tileset, nullptr);
    ASSERT_EQ(tileset->width(), perRow * 40);
    ASSERT_EQ(tileset->height(), int(list.size() + perRow - 1) / perRow * 40);
    for (size_t k = 0; k < list.size(); ++k) {
        SCOPED_TRACE("tile " + std::to_string(k));
        EXPECT_EQ(squareOf(*tileset, int(k) % perRow * 40, int(k) / perRow * 40, 40), solid(40, tileColour(list[k])));
    }

    // The export then maps every image in one queue as well.
    session.clickExport();
    session.runJob();
    EXPECT_EQ(session.progress(), "Done writing CSV Files.");
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(names[size_t(i)]);
        EXPECT_EQ(session.readText("map" + std::to_string(100 + i) + ".txt"),
                  indexOf(i) + "," + indexOf(i + 1) + ",\n" + indexOf(0) + "," + indexOf(100 + i));
    }
    EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
}

// Where the layout puts everything, as one text.
std::string layoutOf(Main& main)
{
    std::ostringstream out;
    for (const DisplayObject* control : std::initializer_list<const DisplayObject*>{
             main.m_inputFiles.get(), main.m_addUniqueTilesButton.get(), main.m_tileWidthLabel.get(),
             main.m_tileSetWidthField.get(), main.m_tileSizeLabel.get(), main.m_tileSizeField.get(),
             main.m_saveButton.get(), main.m_saveCSVButton.get(), main.m_convertCSVButton.get(),
             main.m_progressLabel.get(), main.m_uniqueTiles.get()})
        out << control->x() << "," << control->y() << " " << control->width() << "x" << control->height() << "\n";
    for (const Sprite* drawn : {main.m_inputFilesSelection.get(), main.m_addUniqueTilesButton.get(),
                                main.m_saveButton.get(), main.m_uniqueTiles.get()}) {
        for (const auto& c : drawn->graphics().commands())
            out << "rect " << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height << "\n";
    }
    out << "scale " << main.m_uniqueTilesBmp->scaleX() << " " << main.m_uniqueTilesBmp->scaleY() << "\n";
    out << "children " << main.numChildren() << " " << main.m_uniqueTiles->numChildren() << "\n";
    return out.str();
}

// A thousand resize events in a row, down to a window of one pixel and up to a huge one: the
// layout afterwards is the one a program started at that size makes.
TEST(Stress, AThousandResizeEventsInARow)
{
    MapSession session;
    session.writeTileset({0, 1, 2});
    session.start();
    const auto stage = session.app->stage();
    int width = 0, height = 0;
    for (int i = 0; i < 1000; ++i) {
        width = i % 100 == 50 ? 1 : i % 250 == 125 ? 8000 : 300 + i * 37 % 1300;
        height = i % 100 == 50 ? 1 : i % 250 == 125 ? 6000 : 200 + i * 53 % 900;
        session.app->backend().resize(width, height);
        ASSERT_EQ(stage->stageWidth(), width);
    }
    ASSERT_EQ(stage->stageHeight(), height);
    const std::string resized = layoutOf(session.main());
    const auto scale = session.main().m_uniqueTilesBmp->scaleX();
    session.stop();

    session.app = std::make_unique<AppHarness>(session.dir.path(), width, height);
    EXPECT_EQ(resized, layoutOf(session.main()));
    // The tileset of 120 x 40 fills the view's width or its height.
    const double viewWidth = width - session.main().m_uniqueTiles->x();
    EXPECT_DOUBLE_EQ(scale, std::min(viewWidth / 120.0, height / 40.0));
    EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
}

// The window left idle for 100,000 frames (about an hour at 30 a second) with a tileset shown
// and a file selected: nothing changes and the heap does not grow.
TEST(Stress, AHundredThousandIdleFramesWithoutMemoryGrowth)
{
    MapSession session;
    session.writeTileset({0, 1, 2});
    session.writePicture("map.png", *gridPicture({{3}}, 40));
    session.start();
    session.select({"map.png"});
    const std::string layout = layoutOf(session.main());
    const std::string progress = session.progress();

    session.app->backend().runFrames(1000);
    const size_t warm = mallinfo2().uordblks;
    session.app->backend().runFrames(99000);
    const size_t after = mallinfo2().uordblks;

    EXPECT_EQ(layoutOf(session.main()), layout);
    EXPECT_EQ(session.progress(), progress);
    EXPECT_FALSE(session.frameStepRegistered());
    EXPECT_EQ(session.main().m_selectedFiles, std::vector<std::string>{"map.png"});
    if (!underAddressSanitizer) {
        // A leak of one byte a frame would show as 99,000 bytes.
        EXPECT_LE(after, warm + 16 * 1024) << "the heap in use grew from " << warm << " to " << after << " bytes";
    }
    // And the job still runs after the long wait.
    session.clickAppend();
    session.runJob();
    EXPECT_EQ(session.progress(), "Processing Done: 4 tiles.");
    EXPECT_EQ(session.escapedErrors(), std::vector<std::string>{});
}

} // namespace
} // namespace pav::test
