/*
 * Tests applyScale on a headless stage. When forceWidth and forceHeight are positive and both bars
 * are set, it scales the root clip uniformly so the design size fits the stage, centres it, and
 * redraws each bar as one black rectangle over a margin. createStage installs a fresh backend and
 * resets the statics before creating the application. configure then writes the design size and
 * the bars by name. When the design size is not positive or a bar is missing, the call changes
 * nothing. The final test renders a screenshot and checks every pixel against the expected bars.
 */
#include "shell/ApplicationMain.h"

#include "fixtures/Headless.h"
#include "platform/app/Lib.h"
#include "platform/image/PngFile.h"
#include "platform/sys/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using pav::Dynamic;
using pav::Graphics;
using pav::Rectangle;

// The size the root clip is fitted from; each stage case below is chosen relative to 800x600.
constexpr int designWidth = 800;
constexpr int designHeight = 600;

// A headless stage of the given size with the shell's statics at their start values.
class Letterbox : public ::testing::Test {
protected:
    void createStage(int width, int height)
    {
        // A new backend on each call, so a test that loops over stage sizes gets a separate stage
        // per case.
        m_backend = &pav::test::installHeadless();
        ApplicationMain::initializeClasses();
        // The callback only touches the root clip, so no document is added. The arguments are
        // frame rate 30, a white background and flags 12, the same flag value that main uses.
        pav::Lib::create([] { pav::Lib::current(); }, width, height, 30, 0xFFFFFF, 12, "Pavrelle");
    }

    pav::HeadlessBackend& backend() { return *m_backend; }

    // The design size and both bars, written by name as a caller of the shell would.
    void configure(const pav::SpritePtr& barA, const pav::SpritePtr& barB)
    {
        ApplicationMain::setStatic("forceWidth", Dynamic(designWidth));
        ApplicationMain::setStatic("forceHeight", Dynamic(designHeight));
        ApplicationMain::setStatic("barA", Dynamic(barA));
        ApplicationMain::setStatic("barB", Dynamic(barB));
    }

    // Passes one null argument. Another test shows the arguments are ignored.
    static void applyScale() { ApplicationMain::getStatic("applyScale").call({Dynamic()}); }

private:
    pav::HeadlessBackend* m_backend = nullptr;
};

void expectOneBlackRect(const pav::Sprite& bar, const Rectangle& expected)
{
    const auto& commands = bar.graphics().commands();
    // Exactly one command, so a bar holds only the latest rectangle and nothing earlier.
    ASSERT_EQ(commands.size(), 1u);
    const Graphics::Command& command = commands[0];
    EXPECT_FALSE(command.stroke.has_value());
    EXPECT_EQ(command.fillColor, 0x000000u);
    EXPECT_DOUBLE_EQ(command.fillAlpha, 1.0);
    EXPECT_DOUBLE_EQ(command.rect.x, expected.x);
    EXPECT_DOUBLE_EQ(command.rect.y, expected.y);
    EXPECT_DOUBLE_EQ(command.rect.width, expected.width);
    EXPECT_DOUBLE_EQ(command.rect.height, expected.height);
}

struct StageCase {
    int stageWidth;
    int stageHeight;
    double scale;
    double x;
    double y;
    Rectangle barA;
    Rectangle barB;
};

// The scale is the smaller of the two stage-to-design ratios. For 1000x600 that is min(1.25, 1) =
// 1, giving x = (1000-800)/2 = 100 and a right bar starting at 900. For 500x600 it is min(0.625,
// 1) = 0.625, so the content is 375 high, y = (600-375)/2 = 112.5, and the bottom bar starts at
// 112.5+375 = 487.5. An exact fit such as 400x300 takes the top-and-bottom layout, with both bars
// of height 0.
const std::vector<StageCase> stageCases = {
    // Wider than the design: margins left and right.
    {1000, 600, 1.0, 100, 0, {0, 0, 100, 600}, {900, 0, 100, 600}},
    // Taller than the design: margins at the top and the bottom.
    {800, 800, 1.0, 0, 100, {0, 0, 800, 100}, {0, 700, 800, 100}},
    // Same proportions: both bars collapse to height 0.
    {400, 300, 0.5, 0, 0, {0, 0, 400, 0}, {0, 300, 400, 0}},
    // A ratio that is no whole number, so the margins fall on half pixels.
    {500, 600, 0.625, 0, 112.5, {0, 0, 500, 112.5}, {0, 487.5, 500, 112.5}},
};

TEST_F(Letterbox, ScalesAndCentresTheRootClipAndDrawsTheMargins)
{
    for (const auto& c : stageCases) {
        SCOPED_TRACE(std::to_string(c.stageWidth) + "x" + std::to_string(c.stageHeight));
        createStage(c.stageWidth, c.stageHeight);
        // Fresh bars for each case, so no case sees rectangles drawn by the one before.
        auto barA = std::make_shared<pav::Sprite>(), barB = std::make_shared<pav::Sprite>();
        configure(barA, barB);
        applyScale();
        auto root = pav::Lib::current();
        EXPECT_DOUBLE_EQ(root->scaleX(), c.scale);
        EXPECT_DOUBLE_EQ(root->scaleY(), c.scale);
        EXPECT_DOUBLE_EQ(root->x(), c.x);
        EXPECT_DOUBLE_EQ(root->y(), c.y);
        expectOneBlackRect(*barA, c.barA);
        expectOneBlackRect(*barB, c.barB);
        // The bars are drawn only, never placed or parented.
        EXPECT_EQ(barA->parent(), nullptr);
        EXPECT_DOUBLE_EQ(barA->x(), 0);
        EXPECT_DOUBLE_EQ(barB->y(), 0);
    }
}

TEST_F(Letterbox, EachCallRedrawsBothBarsForTheCurrentStage)
{
    createStage(1000, 600);
    auto barA = std::make_shared<pav::Sprite>(), barB = std::make_shared<pav::Sprite>();
    configure(barA, barB);
    applyScale();
    // Changes the stage size in place. The second call must recompute everything from the new
    // size, not from the first one.
    backend().resize(800, 800);
    applyScale();
    // Still one rectangle per bar after two calls: each call clears the old drawing instead of
    // appending to it.
    expectOneBlackRect(*barA, {0, 0, 800, 100});
    expectOneBlackRect(*barB, {0, 700, 800, 100});
    EXPECT_DOUBLE_EQ(pav::Lib::current()->x(), 0);
    EXPECT_DOUBLE_EQ(pav::Lib::current()->y(), 100);
}

TEST_F(Letterbox, IgnoresItsArgumentAndLeavesTheContainerAlone)
{
    createStage(1000, 600);
    auto barA = std::make_shared<pav::Sprite>(), barB = std::make_shared<pav::Sprite>();
    auto container = std::make_shared<pav::Sprite>();
    container->setX(3);
    configure(barA, barB);
    ApplicationMain::setStatic("container", Dynamic(container));
    // Extra arguments and no arguments are both accepted.
    ApplicationMain::getStatic("applyScale").call({Dynamic("anything"), Dynamic(42)});
    ApplicationMain::getStatic("applyScale").call({});
    // x = 100 confirms the scaling still ran for the 1000x600 stage.
    EXPECT_DOUBLE_EQ(pav::Lib::current()->x(), 100);
    expectOneBlackRect(*barA, {0, 0, 100, 600});
    // The container static is neither moved nor drawn into.
    EXPECT_DOUBLE_EQ(container->x(), 3);
    EXPECT_TRUE(container->graphics().commands().empty());
}

struct IncompleteSetup {
    const char* name;
    int forceWidth;
    int forceHeight;
    bool withBarA;
    bool withBarB;
};

TEST_F(Letterbox, WithoutADesignSizeOrBothBarsDoesNothing)
{
    // Each setup lacks a positive design size or one of the bars; a height of -1 counts as not
    // positive. In every case applyScale must neither throw nor touch the root clip or the bars.
    const std::vector<IncompleteSetup> setups = {
        {"start values", 0, 0, false, false},     {"width 0", 0, 600, true, true},
        {"height 0", 800, 0, true, true},         {"negative width", -800, 600, true, true},
        {"negative height", 800, -1, true, true}, {"no barA", 800, 600, false, true},
        {"no barB", 800, 600, true, false},
    };
    for (const auto& setup : setups) {
        SCOPED_TRACE(setup.name);
        createStage(1000, 600);
        auto root = pav::Lib::current();
        // Non-default transform values, so any write by applyScale would show.
        root->setScaleX(2);
        root->setScaleY(3);
        root->setX(7);
        root->setY(9);
        auto barA = std::make_shared<pav::Sprite>(), barB = std::make_shared<pav::Sprite>();
        // barA starts with a rectangle of its own, so a clear or a redraw would show.
        barA->graphics().beginFill(0x123456);
        barA->graphics().drawRect(1, 2, 3, 4);
        ApplicationMain::setStatic("forceWidth", Dynamic(setup.forceWidth));
        ApplicationMain::setStatic("forceHeight", Dynamic(setup.forceHeight));
        // When a bar is skipped, its static keeps the null set by initializeClasses in
        // createStage.
        if (setup.withBarA)
            ApplicationMain::setStatic("barA", Dynamic(barA));
        if (setup.withBarB)
            ApplicationMain::setStatic("barB", Dynamic(barB));
        EXPECT_NO_THROW(applyScale());
        EXPECT_DOUBLE_EQ(root->scaleX(), 2);
        EXPECT_DOUBLE_EQ(root->scaleY(), 3);
        EXPECT_DOUBLE_EQ(root->x(), 7);
        EXPECT_DOUBLE_EQ(root->y(), 9);
        ASSERT_EQ(barA->graphics().commands().size(), 1u);
        EXPECT_EQ(barA->graphics().commands()[0].fillColor, 0x123456u);
        EXPECT_TRUE(barB->graphics().commands().empty());
    }
}

struct PictureCase {
    const char* file;
    int stageWidth;
    int stageHeight;
    // The bars as pixel rows and columns: a pixel is in a bar when it lies outside this box.
    int contentLeft;
    int contentTop;
    int contentRight;
    int contentBottom;
};

std::string screenshotPath(const std::string& file)
{
    // Screenshots are saved in a "screenshots" folder next to the test executable, which is
    // created if missing.
    auto folder = std::filesystem::path(pav::sys::folderPart(pav::sys::executablePath())) / "screenshots";
    std::filesystem::create_directories(folder);
    return (folder / file).string();
}

TEST_F(Letterbox, ScreenshotShowsBlackBarsBesideTheScaledContent)
{
    const std::vector<PictureCase> cases = {
        {"letterbox-1000x600.png", 1000, 600, 100, 0, 900, 600},
        {"letterbox-800x800.png", 800, 800, 0, 100, 800, 700},
    };
    // An opaque colour; the fill uses only its low 24 bits, and the screenshot is expected to give
    // back the full value.
    const uint32_t contentColor = 0xFFE0E0E0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        createStage(c.stageWidth, c.stageHeight);
        auto root = pav::Lib::current();
        auto content = std::make_shared<pav::Sprite>();
        content->graphics().beginFill(contentColor & 0xFFFFFF);
        // Drawn at the design size in the root clip's coordinates, so after scaling it fills
        // exactly the box between the bars.
        content->graphics().drawRect(0, 0, designWidth, designHeight);
        root->addChild(content);
        auto stage = backend().stage();
        auto barA = std::make_shared<pav::Sprite>(), barB = std::make_shared<pav::Sprite>();
        // The bars are added to the stage here because applyScale only draws them and never
        // parents them.
        stage->addChild(barA);
        stage->addChild(barB);
        configure(barA, barB);
        applyScale();

        auto shot = backend().screenshot();
        // The PNG is written before the size checks, so a failing shot is still saved for
        // inspection.
        pav::image::writePngFile(*shot, screenshotPath(c.file));
        ASSERT_EQ(shot->width(), c.stageWidth);
        ASSERT_EQ(shot->height(), c.stageHeight);
        int wrong = 0;
        for (int y = 0; y < shot->height(); ++y) {
            for (int x = 0; x < shot->width(); ++x) {
                // For 1000x600, columns 0 to 99 and 900 to 999 lie in a bar.
                const bool inBar = x < c.contentLeft || x >= c.contentRight || y < c.contentTop || y >= c.contentBottom;
                const uint32_t pixel = shot->getPixel32(x, y);
                const bool ok = inBar ? pixel == 0xFF000000 : pixel == contentColor;
                // Every wrong pixel is counted, but only the first one is reported, so a bad shot
                // does not flood the log.
                if (!ok && wrong++ == 0)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixel
                                  << (inBar ? " inside a bar" : " outside the bars");
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
