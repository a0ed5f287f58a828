#include "fixtures/AppHarness.h"
#include "fixtures/Pixels.h"
#include "fixtures/WindowFixtures.h"
#include "platform/sys/FileSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pav::test {
namespace {

using Names = std::vector<std::string>;

std::string listingOf(const std::string& folder)
{
    std::string text = "..";
    for (const auto& entry : sys::listFolder(folder))
        text += "\n" + entry;
    return text;
}

// A click in the middle of the ".." line: a list of ".." alone is narrower than the harness's
// usual click position.
void goUp(AppHarness& app)
{
    const TextField& list = *app.main().m_inputFiles;
    Point at = list.localToGlobal({list.width() / 2, list.textHeight() / list.numLines() / 2});
    app.backend().click(at.x, at.y);
}

// A folder with two pictures, a folder and a folder whose name looks like a picture. The
// harness adds assets/ for the font.
class Browser : public ::testing::Test {
protected:
    static bool fill(const TempDir& dir)
    {
        writePicture(dir.file("a.png"), 4, 4);
        writePicture(dir.file("b.png"), 4, 4);
        fs::create_directory(dir.path() / "sub");
        writeFileText((dir.path() / "sub" / "inner.txt").string(), "1,2");
        fs::create_directory(dir.path() / "level.png");
        return true;
    }

    Main& main() { return app.main(); }
    std::string path(const std::string& name = {}) const { return name.empty() ? dir.path().string() : dir.file(name); }

    TempDir dir;
    bool filled = fill(dir);
    AppHarness app{dir.path()};
};

TEST_F(Browser, ListsTheParentLineThenEveryEntry)
{
    EXPECT_EQ(main().m_inputFiles->text(), "..\na.png\nassets\nb.png\nlevel.png\nsub");
    EXPECT_EQ(main().m_inputFiles->numLines(), 6);
    EXPECT_EQ(main().m_currentFilePath, path());
}

// The rows of the screenshot where the selection colour shows in the file list.
std::optional<PixelBox> selectionBars(AppHarness& app)
{
    return extentOf(*app.backend().screenshot(), colorIs(0xF040F0));
}

TEST_F(Browser, AClickSelectsAFileWithAMagentaBarAndASecondDeselectsIt)
{
    EXPECT_FALSE(selectionBars(app));
    app.clickListEntry("b.png");
    EXPECT_EQ(main().m_selectedFiles, Names{"b.png"});

    const TextField& list = *main().m_inputFiles;
    const double lineHeight = list.textHeight() / list.numLines();
    auto bar = selectionBars(app);
    ASSERT_TRUE(bar);
    // Line 3 ("b.png"), across the whole list.
    EXPECT_LE(bar->left, 1);
    EXPECT_NEAR(bar->right, list.width() - 1, 1.0);
    EXPECT_NEAR(bar->top, 3 * lineHeight, 1.0);
    EXPECT_NEAR(bar->bottom, 4 * lineHeight - 1, 1.0);
    // Mostly magenta: the text lies on the bar, nothing else does.
    const int barPixels = countPixels(*app.backend().screenshot(), colorIs(0xF040F0));
    EXPECT_GT(barPixels, 0.6 * list.width() * lineHeight);
    EXPECT_LE(barPixels, (list.width() + 1) * (lineHeight + 1));

    app.clickListEntry("b.png");
    EXPECT_TRUE(main().m_selectedFiles.empty());
    EXPECT_FALSE(selectionBars(app));
    // The list's background is white again where the bar was.
    auto shot = app.backend().screenshot();
    EXPECT_EQ(shot->getPixel(int(list.width()) - 3, int(3.5 * lineHeight)), 0xFFFFFFu);
}

TEST_F(Browser, TheSelectionKeepsTheOrderOfTheClicks)
{
    app.clickListEntry("b.png");
    app.clickListEntry("a.png");
    EXPECT_EQ(main().m_selectedFiles, (Names{"b.png", "a.png"}));
    auto both = selectionBars(app);
    ASSERT_TRUE(both);
    const double lineHeight = main().m_inputFiles->textHeight() / main().m_inputFiles->numLines();
    // From line 1 ("a.png") to line 3 ("b.png"), with the white "assets" line between.
    EXPECT_NEAR(both->top, lineHeight, 1.0);
    EXPECT_NEAR(both->bottom, 4 * lineHeight - 1, 1.0);
    EXPECT_EQ(app.backend().screenshot()->getPixel(int(main().m_inputFiles->width()) - 3, int(2.5 * lineHeight)),
              0xFFFFFFu);

    app.clickListEntry("b.png");
    EXPECT_EQ(main().m_selectedFiles, Names{"a.png"});
    app.clickListEntry("b.png");
    EXPECT_EQ(main().m_selectedFiles, (Names{"a.png", "b.png"}));
}

TEST_F(Browser, EnteringAFolderAndGoingUpEachEmptyTheSelection)
{
    app.clickListEntry("a.png");
    app.clickListEntry("sub");
    EXPECT_EQ(main().m_currentFilePath, path("sub"));
    EXPECT_EQ(main().m_inputFiles->text(), "..\ninner.txt");
    EXPECT_TRUE(main().m_selectedFiles.empty());
    EXPECT_FALSE(selectionBars(app));

    app.clickListEntry("inner.txt");
    EXPECT_EQ(main().m_selectedFiles, Names{"inner.txt"});
    goUp(app);
    EXPECT_EQ(main().m_currentFilePath, path());
    EXPECT_EQ(main().m_inputFiles->text(), "..\na.png\nassets\nb.png\nlevel.png\nsub");
    EXPECT_TRUE(main().m_selectedFiles.empty());
}

TEST_F(Browser, AFolderNamedLikeAPictureIsEnteredNotSelected)
{
    app.clickListEntry("level.png");
    EXPECT_EQ(main().m_currentFilePath, path("level.png"));
    EXPECT_EQ(main().m_inputFiles->text(), "..");
    EXPECT_TRUE(main().m_selectedFiles.empty());
}

TEST_F(Browser, AClickBelowTheLastLineChangesNothingButTheLayout)
{
    app.clickListEntry("a.png");
    const TextField& list = *main().m_inputFiles;
    const std::string text = list.text();
    // A wider progress text is laid out only by the next layout: the click's.
    main().m_progressLabel->setText("A progress text wider than every control of the column, by far");
    const double viewX = main().m_uniqueTiles->x();

    ASSERT_LT(list.textHeight() + 1, list.height());
    Point strip = list.localToGlobal({10, list.textHeight() + 1});
    app.backend().click(strip.x, strip.y);

    EXPECT_EQ(main().m_selectedFiles, Names{"a.png"});
    EXPECT_EQ(main().m_currentFilePath, path());
    EXPECT_EQ(list.text(), text);
    EXPECT_EQ(main().m_uniqueTiles->x(), main().m_progressLabel->x() + main().m_progressLabel->width() + 6);
    EXPECT_GT(main().m_uniqueTiles->x(), viewX);
    EXPECT_TRUE(app.backend().escapedErrors().empty());
}

TEST_F(Browser, GoesUpToTheRootAndNoFurther)
{
    std::string expected = path();
    while (!expected.empty()) {
        expected = expected.substr(0, expected.rfind('/'));
        goUp(app);
        ASSERT_EQ(main().m_currentFilePath, expected);
    }
    // The empty path stands for the root.
    EXPECT_EQ(main().m_inputFiles->text(), listingOf("/"));

    main().m_selectedFiles = {"kept.png"};
    goUp(app);
    EXPECT_EQ(main().m_currentFilePath, "");
    EXPECT_EQ(main().m_inputFiles->text(), listingOf("/"));
    EXPECT_EQ(main().m_selectedFiles, Names{"kept.png"});

    // From the root a folder is entered by its own path, with no doubled separator.
    const std::string top = path().substr(1, path().find('/', 1) - 1);
    app.clickListEntry(top);
    EXPECT_EQ(main().m_currentFilePath, "/" + top);
    EXPECT_EQ(main().m_inputFiles->text(), listingOf("/" + top));
    EXPECT_TRUE(main().m_selectedFiles.empty());
}

TEST_F(Browser, GoingUpTakesTheLaterOfBothSeparators)
{
    // A path that cannot be listed shows ".." alone, and ".." still leads back.
    main().m_currentFilePath = path("sub") + "\\maps";
    main().UpdateInputFiles();
    main().OnResize(nullptr);
    EXPECT_EQ(main().m_inputFiles->text(), "..");
    goUp(app);
    EXPECT_EQ(main().m_currentFilePath, path("sub"));
    EXPECT_EQ(main().m_inputFiles->text(), "..\ninner.txt");
}

TEST_F(Browser, AFolderThatCannotBeListedShowsOnlyTheWayBack)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser from listing a folder";
    fs::create_directory(dir.path() / "locked");
    ASSERT_EQ(::chmod(path("locked").c_str(), 0), 0);
    main().UpdateInputFiles();
    main().OnResize(nullptr);
    app.clickListEntry("locked");
    EXPECT_EQ(main().m_currentFilePath, path("locked"));
    EXPECT_EQ(main().m_inputFiles->text(), "..");
    goUp(app);
    EXPECT_EQ(main().m_currentFilePath, path());
    EXPECT_TRUE(app.backend().escapedErrors().empty());
}

TEST_F(Browser, AFolderThatVanishedShowsOnlyTheWayBack)
{
    app.clickListEntry("sub");
    fs::remove_all(dir.path() / "sub");
    main().UpdateInputFiles();
    main().OnResize(nullptr);
    EXPECT_EQ(main().m_inputFiles->text(), "..");
    goUp(app);
    EXPECT_EQ(main().m_currentFilePath, path());
    EXPECT_TRUE(app.backend().escapedErrors().empty());
}

TEST(BrowserLines, ALineLosesOneFinalSeparatorBeforeItIsUsed)
{
    TempDir dir;
    writeFileText(dir.file("trail\\"), "");
    AppHarness app(dir.path());
    app.clickListEntry("trail\\");
    EXPECT_EQ(app.main().m_selectedFiles, Names{"trail"});
    // The bar is drawn for the line whose cleaned text is selected.
    const TextField& list = *app.main().m_inputFiles;
    const double lineHeight = list.textHeight() / list.numLines();
    auto bar = extentOf(*app.backend().screenshot(), colorIs(0xF040F0));
    ASSERT_TRUE(bar);
    EXPECT_NEAR(bar->top, 2 * lineHeight, 1.0);
}

} // namespace
} // namespace pav::test
