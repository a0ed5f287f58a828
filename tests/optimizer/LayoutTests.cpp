/*
 * Checks where the main window puts its controls. A column sits 6 pixels right of the file list,
 * with its controls stacked in fixed gaps, and the framed view sits 6 pixels beyond the column's
 * widest member and reaches the stage's right and bottom edges. The tileset bitmap is scaled to
 * fit the view. Running the layout again or on a resize event changes nothing. The column moves
 * when the file list or the progress text grows. Each test builds an AppHarness on a fresh folder,
 * and most then read positions through Main's members.
 */
#include "fixtures/AppHarness.h"
#include "fixtures/Pixels.h"
#include "fixtures/WindowFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

namespace pav::test {
namespace {

// Everything the layout decides, as text, so two layouts compare in one check.
std::string layoutOf(Main& main)
{
    // Writes one line per control box and one per drawing command, so two layouts compare equal
    // only if every position, size and drawn rectangle matches.
    std::ostringstream out;
    auto box = [&](const char* name, const DisplayObject& object) {
        out << name << " " << object.x() << "," << object.y() << " " << object.width() << "x" << object.height()
            << "\n";
    };
    auto drawing = [&](const char* name, const Sprite& sprite) {
        for (const auto& c : sprite.graphics().commands()) {
            out << name << " rect " << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height;
            if (c.stroke)
                out << " line " << c.stroke->thickness << " " << hexColor(c.stroke->color) << " " << c.stroke->alpha;
            else
                out << " fill " << hexColor(c.fillColor) << " " << c.fillAlpha;
            out << "\n";
        }
    };
    box("list", *main.m_inputFiles);
    box("append", *main.m_addUniqueTilesButton);
    box("widthLabel", *main.m_tileWidthLabel);
    box("widthField", *main.m_tileSetWidthField);
    box("sizeLabel", *main.m_tileSizeLabel);
    box("sizeField", *main.m_tileSizeField);
    box("save", *main.m_saveButton);
    box("csv", *main.m_saveCSVButton);
    box("convert", *main.m_convertCSVButton);
    box("progress", *main.m_progressLabel);
    box("view", *main.m_uniqueTiles);
    drawing("selection", *main.m_inputFilesSelection);
    drawing("append", *main.m_addUniqueTilesButton);
    drawing("save", *main.m_saveButton);
    drawing("csv", *main.m_saveCSVButton);
    drawing("convert", *main.m_convertCSVButton);
    drawing("view", *main.m_uniqueTiles);
    // The scale line is written only when a tileset bitmap exists; without a tileset the view
    // holds none.
    if (main.m_uniqueTilesBmp)
        out << "scale " << main.m_uniqueTilesBmp->scaleX() << " " << main.m_uniqueTilesBmp->scaleY() << "\n";
    return out.str();
}

double columnXOf(Main& main)
{
    // For a list at x 0 with width 200, the column starts at 206.
    return main.m_inputFiles->x() + main.m_inputFiles->width() + 6;
}

// Starts with a valid tileset, so the progress line is empty and no wider than the rest.
class Layout : public ::testing::Test {
protected:
    // A 100×50 tileset: the fit factors below are the view's size divided by these numbers.
    Layout() { writePicture(dir.file("optimizedTileset.png"), 100, 50); }

    TempDir dir;
};

TEST_F(Layout, StacksTheColumnRightOfTheFileListWithItsGaps)
{
    AppHarness app(dir.path());
    Main& main = app.main();
    const double columnX = columnXOf(main);
    EXPECT_EQ(main.m_inputFiles->x(), 0);
    EXPECT_EQ(main.m_inputFiles->y(), 0);
    EXPECT_EQ(main.m_inputFilesSelection->x(), 0);
    EXPECT_EQ(main.m_inputFilesSelection->y(), 0);
    // Every control of the column shares one x.
    for (DisplayObject* control :
         {static_cast<DisplayObject*>(main.m_addUniqueTilesButton.get()),
          static_cast<DisplayObject*>(main.m_tileWidthLabel.get()),
          static_cast<DisplayObject*>(main.m_tileSetWidthField.get()),
          static_cast<DisplayObject*>(main.m_tileSizeLabel.get()),
          static_cast<DisplayObject*>(main.m_tileSizeField.get()), static_cast<DisplayObject*>(main.m_saveButton.get()),
          static_cast<DisplayObject*>(main.m_saveCSVButton.get()),
          static_cast<DisplayObject*>(main.m_convertCSVButton.get()),
          static_cast<DisplayObject*>(main.m_progressLabel.get())})
        EXPECT_EQ(control->x(), columnX);

    EXPECT_EQ(main.m_addUniqueTilesButton->y(), 0);
    // Below the append button's label, not the button: its outline makes the button taller.
    ASSERT_NE(main.m_addUniqueTilesButton->height(), main.m_appendTilesLabel->height());
    // The append button sits at y 0, so this is its label's height plus the 6-pixel gap.
    EXPECT_EQ(main.m_tileWidthLabel->y(), main.m_appendTilesLabel->height() + 6);
    // Bottom edge plus gap. Labels sit directly on their fields with gap 0; the other steps use 6.
    auto below = [](const DisplayObject& above, double gap) { return above.y() + above.height() + gap; };
    EXPECT_EQ(main.m_tileSetWidthField->y(), below(*main.m_tileWidthLabel, 0));
    EXPECT_EQ(main.m_tileSizeLabel->y(), below(*main.m_tileSetWidthField, 6));
    EXPECT_EQ(main.m_tileSizeField->y(), below(*main.m_tileSizeLabel, 0));
    EXPECT_EQ(main.m_saveButton->y(), below(*main.m_tileSizeField, 6));
    EXPECT_EQ(main.m_saveCSVButton->y(), below(*main.m_saveButton, 6));
    EXPECT_EQ(main.m_convertCSVButton->y(), below(*main.m_saveCSVButton, 6));
    EXPECT_EQ(main.m_progressLabel->y(), below(*main.m_convertCSVButton, 6));

    // The column's width is its widest member, counting the append label and the progress label.
    double columnWidth = 0;
    for (DisplayObject* control :
         {static_cast<DisplayObject*>(main.m_appendTilesLabel.get()),
          static_cast<DisplayObject*>(main.m_addUniqueTilesButton.get()),
          static_cast<DisplayObject*>(main.m_tileWidthLabel.get()),
          static_cast<DisplayObject*>(main.m_tileSetWidthField.get()),
          static_cast<DisplayObject*>(main.m_tileSizeLabel.get()),
          static_cast<DisplayObject*>(main.m_tileSizeField.get()), static_cast<DisplayObject*>(main.m_saveButton.get()),
          static_cast<DisplayObject*>(main.m_saveCSVButton.get()),
          static_cast<DisplayObject*>(main.m_convertCSVButton.get()),
          static_cast<DisplayObject*>(main.m_progressLabel.get())})
        columnWidth = std::max(columnWidth, control->width());
    EXPECT_EQ(main.m_uniqueTiles->x(), columnX + columnWidth + 6);
    EXPECT_EQ(main.m_uniqueTiles->y(), 0);
    EXPECT_EQ(main.m_uniqueTilesBmp->x(), 0);
    EXPECT_EQ(main.m_uniqueTilesBmp->y(), 0);
}

TEST_F(Layout, DrawsGreenButtonsAndTheFrameOfTheView)
{
    AppHarness app(dir.path());
    Main& main = app.main();
    struct ButtonCase {
        const char* name;
        Sprite* button;
    };
    const ButtonCase buttons[] = {{"append", main.m_addUniqueTilesButton.get()},
                                  {"save", main.m_saveButton.get()},
                                  {"csv", main.m_saveCSVButton.get()},
                                  {"convert", main.m_convertCSVButton.get()}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        // The button's first child is its label, and both drawn rectangles must match the label's
        // size.
        const auto& label = *b.button->getChildAt(0);
        const auto& commands = b.button->graphics().commands();
        ASSERT_EQ(commands.size(), 2u);
        EXPECT_FALSE(commands[0].stroke);
        // First a plain green fill, then a 1-pixel black outline over the same rectangle.
        EXPECT_EQ(commands[0].fillColor, 0x00C000u);
        EXPECT_EQ(commands[0].fillAlpha, 1.0);
        ASSERT_TRUE(commands[1].stroke);
        EXPECT_EQ(commands[1].stroke->thickness, 1);
        EXPECT_EQ(commands[1].stroke->color, 0x000000u);
        EXPECT_EQ(commands[1].stroke->alpha, 1.0);
        for (const auto& c : commands) {
            EXPECT_EQ(c.rect.x, 0);
            EXPECT_EQ(c.rect.y, 0);
            EXPECT_EQ(c.rect.width, label.width());
            EXPECT_EQ(c.rect.height, label.height());
        }
    }
    const double viewX = main.m_uniqueTiles->x();
    const auto& frame = main.m_uniqueTiles->graphics().commands();
    ASSERT_EQ(frame.size(), 1u);
    ASSERT_TRUE(frame[0].stroke);
    EXPECT_EQ(frame[0].stroke->thickness, 1);
    EXPECT_EQ(frame[0].stroke->color, 0x000000u);
    EXPECT_EQ(frame[0].rect.x, 0);
    EXPECT_EQ(frame[0].rect.y, 0);
    // With the default 800×600 stage, the frame runs from the view's x to the right edge and over
    // the full height.
    EXPECT_EQ(frame[0].rect.width, 800 - viewX);
    EXPECT_EQ(frame[0].rect.height, 600);

    // The append button on screen: green inside, black outline.
    auto shot = app.backend().screenshot();
    const auto& append = *main.m_addUniqueTilesButton;
    // A pixel 3 pixels inside the button's right edge at half its height is in the green fill. The
    // pixel at the view's x on row 300 lies on the frame's left line.
    EXPECT_EQ(shot->getPixel(int(append.x() + append.width()) - 3, int(append.height() / 2)), 0x00C000u);
    EXPECT_EQ(shot->getPixel(int(viewX), 300), 0x000000u);
}

TEST_F(Layout, RunningAgainOrOnAResizeEventChangesNothing)
{
    AppHarness app(dir.path());
    Main& main = app.main();
    const std::string first = layoutOf(main);
    // Called twice and once more through a dispatched RESIZE event; the text must not change, so
    // the layout keeps no state that grows with each run.
    main.OnResize(nullptr);
    EXPECT_EQ(layoutOf(main), first);
    main.OnResize(nullptr);
    EXPECT_EQ(layoutOf(main), first);
    Event resize(Event::RESIZE);
    app.stage()->dispatchEvent(resize);
    EXPECT_EQ(layoutOf(main), first);

    // A real resize lays out exactly as a direct call at the new size.
    app.backend().resize(700, 500);
    const std::string afterResize = layoutOf(main);
    EXPECT_NE(afterResize, first);
    main.OnResize(nullptr);
    EXPECT_EQ(layoutOf(main), afterResize);
}

struct FitCase {
    const char* name;
    // Also the frame's expected width. Zero or negative values stand for windows no wider than the
    // column.
    double viewWidthBeyondColumn; // stage width minus view x
    int stageHeight;
    // The expected scale, the same on both axes.
    double factor;
};

TEST_F(Layout, FitsTheTilesetByTheSmallerFactor)
{
    // The factor is the smaller of width/100 and height/50. For 600×400, 6 beats 8; for 900×300, 6
    // beats 9; for 50 wide, 0.5. A zero or negative width carries straight through to the factor
    // and to the frame.
    const FitCase cases[] = {
        {"600x400, the width limits", 600, 400, 6},    {"900x300, the height limits", 900, 300, 6},
        {"exactly the tileset's size", 100, 50, 1},    {"a smaller view reduces", 50, 400, 0.5},
        {"a window as wide as the column", 0, 400, 0}, {"a window narrower than the column", -50, 400, -0.5},
    };
    AppHarness app(dir.path());
    Main& main = app.main();
    const double viewX = main.m_uniqueTiles->x();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stage is sized so the view keeps its x: the column does not depend on the stage
        // size.
        app.backend().resize(int(viewX + c.viewWidthBeyondColumn), c.stageHeight);
        EXPECT_EQ(main.m_uniqueTiles->x(), viewX);
        EXPECT_DOUBLE_EQ(main.m_uniqueTilesBmp->scaleX(), c.factor);
        EXPECT_DOUBLE_EQ(main.m_uniqueTilesBmp->scaleY(), c.factor);
        const auto& frame = main.m_uniqueTiles->graphics().commands();
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_EQ(frame[0].rect.width, c.viewWidthBeyondColumn);
        EXPECT_EQ(frame[0].rect.height, c.stageHeight);
    }
    // Zero and negative widths must not raise errors that escape to the backend.
    EXPECT_TRUE(app.backend().escapedErrors().empty());
}

TEST_F(Layout, TheColumnFollowsTheFileListsWidth)
{
    std::filesystem::create_directory(dir.path() / "sub");
    // The subfolder holds a long file name, so the list grows wider once the subfolder is opened.
    writeFileText((dir.path() / "sub" / "a-file-name-long-enough-to-widen-the-list-by-far.png").string(), "");
    AppHarness app(dir.path());
    Main& main = app.main();
    const std::string narrow = layoutOf(main);
    const double columnX = main.m_addUniqueTilesButton->x(), viewX = main.m_uniqueTiles->x();

    app.clickListEntry("sub");
    ASSERT_EQ(main.m_currentFilePath, (dir.path() / "sub").string());
    // The list's x is 0, so the shift equals the new list width plus the gap minus the old column
    // x. Every control to the right moves by this amount.
    const double wider = main.m_inputFiles->width() + 6 - columnX;
    ASSERT_GT(wider, 0);
    EXPECT_EQ(main.m_addUniqueTilesButton->x(), columnXOf(main));
    EXPECT_EQ(main.m_progressLabel->x(), columnX + wider);
    EXPECT_EQ(main.m_uniqueTiles->x(), viewX + wider);
    // The selection sprite follows the list's new size.
    EXPECT_EQ(main.m_inputFilesSelection->graphics().commands().at(0).rect.width, main.m_inputFiles->width());

    app.clickListLine(0);
    ASSERT_EQ(main.m_currentFilePath, dir.path().string());
    EXPECT_EQ(layoutOf(main), narrow);
}

TEST_F(Layout, AWiderProgressTextWidensTheColumnAtTheNextLayout)
{
    AppHarness app(dir.path());
    Main& main = app.main();
    const double columnX = main.m_addUniqueTilesButton->x(), viewX = main.m_uniqueTiles->x();
    const double buttonX = main.m_convertCSVButton->x();
    // Setting the text alone does not relayout; the view only moves once OnResize runs.
    main.m_progressLabel->setText("Processing Done: a progress text far wider than any control of the column");
    ASSERT_GT(main.m_progressLabel->width(), viewX - columnX - 6);
    // Nothing moves until the layout runs.
    EXPECT_EQ(main.m_uniqueTiles->x(), viewX);

    main.OnResize(nullptr);
    // The widest member is now the progress label, so the view starts 6 pixels beyond it, while
    // the buttons keep the column's x.
    EXPECT_EQ(main.m_uniqueTiles->x(), columnX + main.m_progressLabel->width() + 6);
    EXPECT_EQ(main.m_convertCSVButton->x(), buttonX);
    // The width limits the fit here: the view is less than 800 wide and 600/50 is 12, so the
    // factor is the view width over the tileset's 100.
    EXPECT_DOUBLE_EQ(main.m_uniqueTilesBmp->scaleX(), (800 - main.m_uniqueTiles->x()) / 100);

    main.m_progressLabel->setText("");
    // With the text emptied, the next layout brings the view back to its first x.
    main.OnResize(nullptr);
    EXPECT_EQ(main.m_uniqueTiles->x(), viewX);
}

// A job's error and a save's message are laid out at once: a long one pushes the view aside
// instead of running under its frame.
TEST_F(Layout, ALongErrorMakesRoomForItselfAtOnce)
{
    struct Case {
        const char* what;
        std::function<void(AppHarness&)> act;
        std::string message;
    };
    const Case cases[] = {
        {"a job refused at its click",
         [](AppHarness& app) {
             // Tile size 7 does not divide the 100×50 tileset, so the append is refused at its
             // click.
             app.typeInto(*app.main().m_tileSizeField, "7");
             app.clickListEntry("level.png");
             app.click(*app.main().m_addUniqueTilesButton);
         },
         "Error: optimizedTileset.png does not divide into 7-pixel tiles; set Tile size to the size it was made with"},
        {"a save refused",
         [this](AppHarness& app) {
             // Rewriting the tileset on disk at 100×60 makes the save refuse.
             writePicture(dir.file("optimizedTileset.png"), 100, 60);
             app.click(*app.main().m_saveButton);
         },
         "Error: optimizedTileset.png was changed by another program; restart Pavrelle to load it"},
    };
    // level.png is written once. The tileset is rewritten at 100×50 in every case, because the
    // save case replaces it.
    writePicture(dir.file("level.png"), 10, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writePicture(dir.file("optimizedTileset.png"), 100, 50);
        AppHarness app(dir.path());
        Main& main = app.main();
        const double columnX = main.m_addUniqueTilesButton->x(), viewX = main.m_uniqueTiles->x();
        c.act(app);
        ASSERT_EQ(app.progress(), c.message);
        ASSERT_GT(main.m_progressLabel->width(), viewX - columnX - 6);
        // The view has moved past the long message without any separate OnResize call.
        EXPECT_EQ(main.m_uniqueTiles->x(), columnX + main.m_progressLabel->width() + 6);
        EXPECT_TRUE(app.backend().escapedErrors().empty());
    }
}

TEST(LayoutWithoutTileset, DrawsTheFrameAndScalesNothing)
{
    TempDir dir;
    AppHarness app(dir.path());
    Main& main = app.main();
    // Without a tileset the bitmap stays null, yet the frame still spans the 640×480 stage from
    // the view's x.
    app.backend().resize(640, 480);
    EXPECT_EQ(main.m_uniqueTilesBmp, nullptr);
    const auto& frame = main.m_uniqueTiles->graphics().commands();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].rect.width, 640 - main.m_uniqueTiles->x());
    EXPECT_EQ(frame[0].rect.height, 480);
    EXPECT_TRUE(app.backend().escapedErrors().empty());
}

} // namespace
} // namespace pav::test
