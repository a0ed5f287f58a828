/*
 * Drives the display layer through HeadlessBackend, whose click, mouseDown, type, pressKey, resize
 * and runFrames calls feed input and frames straight to the stage. Tests build a scene inside
 * Lib::create's ready callback, then check which object each event reached and what it carried.
 * The HeadlessTest fixture installs a fresh backend before each test and resets Lib after it, so
 * every test starts with no application. watchMouse records down, up and click events as they
 * bubble to the stage. clickTarget then takes the single recorded click and clears the record for
 * the next step.
 */
#include "fixtures/Headless.h"
#include "fixtures/StdoutCapture.h"
#include "fixtures/TestSupport.h"
#include "platform/app/Lib.h"
#include "platform/core/Error.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using pav::Event;
using pav::Listener;
using pav::MouseEvent;
using pav::SpritePtr;
using pav::StagePtr;

// Makes a sprite at x, y whose only drawing is a filled width-by-height rectangle starting at its
// own origin, so hits on it depend on that rectangle alone.
SpritePtr box(double x, double y, double width, double height, uint32_t color = 0x808080)
{
    auto sprite = std::make_shared<pav::Sprite>();
    sprite->setX(x);
    sprite->setY(y);
    sprite->graphics().beginFill(color);
    sprite->graphics().drawRect(0, 0, width, height);
    sprite->graphics().endFill();
    return sprite;
}

// Makes a text field that sizes itself to its text from the left, so width() and height() fit the
// text and tests can aim at its middle.
pav::TextFieldPtr label(const std::string& text, double x, double y)
{
    auto field = std::make_shared<pav::TextField>();
    field->setDefaultTextFormat(pav::TextFormat(pav::test::fontPath(), 14, 0x000000));
    field->setAutoSize(pav::TextFieldAutoSize::LEFT);
    field->setText(text);
    field->setX(x);
    field->setY(y);
    return field;
}

// One mouse event as a listener saw it.
struct SeenMouse {
    std::string type;
    const pav::EventDispatcher* target;
    double localX, localY, stageX, stageY;
};

class HeadlessTest : public ::testing::Test {
protected:
    // Reassigned by the test that installs a second backend, since installHeadless hands back the
    // new one.
    pav::HeadlessBackend* backend = nullptr;
    std::vector<SeenMouse> seen;

    void SetUp() override { backend = &pav::test::installHeadless(); }
    // Resetting Lib after each test lets the next test call create again.
    void TearDown() override { pav::Lib::resetForTesting(); }

    // Creates the application with build() as its window-ready work.
    void create(const std::function<void(const StagePtr&)>& build, int width = 400, int height = 300)
    {
        // width and height become the stage size. 30 and 0xFFFFFF go in as frame rate and
        // background colour, in the argument order the first test checks, with no flags. create
        // runs the callback before it returns, so capturing build by reference is enough.
        pav::Lib::create([&] { build(backend->stage()); }, width, height, 30, 0xFFFFFF, 0, "Headless test");
    }

    const StagePtr& stage() const { return backend->stage(); }

    // Records every mouse event that reaches the stage, whichever its target.
    void watchMouse()
    {
        // The listener sits on the stage without capture, so it hears events aimed at the stage
        // and events that bubble up from any other target.
        auto record = Listener::function([this](Event* event) {
            auto* mouse = dynamic_cast<MouseEvent*>(event);
            // An ASSERT inside a lambda only leaves the lambda, so a non-mouse event is reported
            // as a failure and not recorded.
            ASSERT_TRUE(mouse);
            seen.push_back({event->type, event->target, mouse->localX, mouse->localY, mouse->stageX, mouse->stageY});
        });
        // Only these three types are recorded, so seen holds press, release and click in dispatch
        // order.
        for (const char* type : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK})
            stage()->addEventListener(type, record);
    }

    // The target of the one CLICK seen since the last call, or null when there was none.
    const pav::EventDispatcher* clickTarget()
    {
        const pav::EventDispatcher* target = nullptr;
        int clicks = 0;
        for (const auto& event : seen) {
            if (event.type == MouseEvent::CLICK) {
                target = event.target;
                ++clicks;
            }
        }
        // More than one click since the last call fails the test. seen is cleared either way, so
        // each call looks only at events since the one before it.
        EXPECT_LE(clicks, 1);
        seen.clear();
        return target;
    }
};

// --- The application ---

TEST_F(HeadlessTest, CreateBuildsTheStageAndRunsTheReadyCallbackOnce)
{
    // The root clip exists before create. The callback finds it on the stage, and the last check
    // shows create kept that same object.
    auto root = pav::Lib::current();
    int readyCalls = 0;
    pav::Lib::create(
        [&] {
            ++readyCalls;
            // The stage is set up and holds the root clip when the callback runs.
            EXPECT_EQ(backend->stage()->frameRate, 24);
            EXPECT_EQ(backend->stage()->opaqueBackground, 0x336699u);
            EXPECT_EQ(root->stage(), backend->stage());
        },
        320, 200, 24, 0x336699, pav::Lib::RESIZABLE, "Title");
    EXPECT_EQ(readyCalls, 1);
    EXPECT_EQ(stage()->stageWidth(), 320);
    EXPECT_EQ(stage()->stageHeight(), 200);
    EXPECT_EQ(backend->settings().title, "Title");
    EXPECT_EQ(backend->settings().flags, pav::Lib::RESIZABLE);
    EXPECT_EQ(pav::Lib::current(), root);
}

TEST_F(HeadlessTest, TheRootClipMadeAfterCreateGoesOnTheStage)
{
    create([](const StagePtr&) {});
    auto root = pav::Lib::current();
    EXPECT_EQ(root->stage(), stage());
    // A root taken after create has already been added, as the stage's only child.
    EXPECT_EQ(stage()->numChildren(), 1);
}

TEST_F(HeadlessTest, CreatingTwiceRaises)
{
    create([](const StagePtr&) {});
    // The second create raises pav::Error without running its callback.
    EXPECT_THROW(create([](const StagePtr&) { ADD_FAILURE() << "ran a second time"; }), pav::Error);

    // A fresh backend forgets the application, so it can be created again.
    backend = &pav::test::installHeadless();
    bool ran = false;
    create([&](const StagePtr&) { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(HeadlessTest, CloseAsksTheLoopToEnd)
{
    create([](const StagePtr&) {});
    EXPECT_FALSE(backend->quitRequested());
    // create sets the stage's onQuit hook. No quit is pending before it is called, and calling it
    // raises the backend's quit request.
    ASSERT_TRUE(stage()->onQuit);
    stage()->onQuit();
    EXPECT_TRUE(backend->quitRequested());
}

// --- Hit testing ---

TEST_F(HeadlessTest, ClicksGoToTheTopmostObjectUnderThePoint)
{
    SpritePtr bottom, top, hidden;
    create([&](const StagePtr& s) {
        bottom = std::static_pointer_cast<pav::Sprite>(s->addChild(box(0, 0, 100, 100)));
        top = std::static_pointer_cast<pav::Sprite>(s->addChild(box(50, 50, 100, 100)));
        hidden = std::static_pointer_cast<pav::Sprite>(s->addChild(box(0, 0, 400, 300)));
        hidden->setVisible(false);
    });
    watchMouse();
    struct Case {
        double x, y;
        const pav::EventDispatcher* expected;
    };
    // Box edges: top spans 50 to 150, so 149.5 hits it but 150 falls through to the stage, and
    // 50,50 on its top-left corner hits it. 49.5 is left of top, so it goes to bottom. hidden
    // covers the whole stage and is added last, yet takes no click because it is invisible.
    std::vector<Case> cases = {
        {25, 25, bottom.get()}, {75, 75, top.get()},      {149.5, 149.5, top.get()}, {150, 150, stage().get()},
        {50, 50, top.get()},    {49.5, 70, bottom.get()}, {300, 20, stage().get()},  {0, 0, bottom.get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        backend->click(c.x, c.y);
        EXPECT_EQ(clickTarget(), c.expected);
    }
}

TEST_F(HeadlessTest, ALabelThatIgnoresTheMouseLetsItsButtonTakeTheClick)
{
    SpritePtr button;
    pav::TextFieldPtr text;
    create([&](const StagePtr& s) {
        button = box(20, 20, 120, 40);
        text = label("Start", 10, 8);
        text->setMouseEnabled(false);
        button->addChild(text);
        s->addChild(button);
    });
    int buttonClicks = 0;
    Listener onButton = Listener::function([&](Event* event) {
        ++buttonClicks;
        EXPECT_EQ(event->target, button.get());
        EXPECT_EQ(event->currentTarget, button.get());
    });
    button->addEventListener(MouseEvent::CLICK, onButton);
    watchMouse();
    // Example: the label sits 10, 8 inside a button placed at 20, 20. Its middle is therefore 30
    // plus half its width across and 28 plus half its height down.
    const double middleX = 20 + 10 + text->width() / 2, middleY = 20 + 8 + text->height() / 2;
    backend->click(middleX, middleY);
    // With the label ignoring the mouse, the button is both target and currentTarget.
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(clickTarget(), button.get());

    // Taking the mouse, the label becomes the target and the click bubbles through the button.
    text->setMouseEnabled(true);
    // The first listener is removed so its counter and target checks do not run for the second
    // click.
    button->removeEventListener(MouseEvent::CLICK, onButton);
    const pav::EventDispatcher* bubbledTarget = nullptr;
    button->addEventListener(MouseEvent::CLICK,
                             Listener::function([&](Event* event) { bubbledTarget = event->target; }));
    backend->click(middleX, middleY);
    EXPECT_EQ(clickTarget(), text.get());
    EXPECT_EQ(bubbledTarget, text.get());
}

TEST_F(HeadlessTest, ALabelOutsideItsButtonsDrawingIsNotPartOfTheButton)
{
    SpritePtr button;
    create([&](const StagePtr& s) {
        button = box(20, 20, 30, 30);
        auto text = label("A label much wider than the button", 0, 0);
        text->setMouseEnabled(false);
        button->addChild(text);
        s->addChild(button);
    });
    watchMouse();
    // 30, 30 lies inside the 30-by-30 box. 70, 30 is over the wide label but outside the box's
    // drawing, so with the label ignoring the mouse the click reaches only the stage.
    backend->click(30, 30);
    EXPECT_EQ(clickTarget(), button.get());
    backend->click(20 + 30 + 20, 30);
    EXPECT_EQ(clickTarget(), stage().get());
}

TEST_F(HeadlessTest, AClickOnABitmapGoesToItsParent)
{
    SpritePtr holder, under;
    create([&](const StagePtr& s) {
        under = std::static_pointer_cast<pav::Sprite>(s->addChild(box(0, 0, 400, 300)));
        holder = std::make_shared<pav::Sprite>();
        holder->setX(100);
        holder->setY(100);
        // A 10-by-10 bitmap scaled 3 by 2 covers 30 by 20 from holder's 100, 100. 129, 119 is
        // inside and goes to holder, since the bitmap is never the target itself. 131 is past the
        // right edge and falls through to the sprite underneath.
        auto picture = std::make_shared<pav::Bitmap>(std::make_shared<pav::BitmapData>(10, 10));
        picture->setScaleX(3);
        picture->setScaleY(2);
        holder->addChild(picture);
        s->addChild(holder);
    });
    watchMouse();
    backend->click(100 + 29, 100 + 19);
    EXPECT_EQ(clickTarget(), holder.get());
    backend->click(100 + 31, 100 + 5);
    EXPECT_EQ(clickTarget(), under.get());
}

TEST_F(HeadlessTest, ABitmapOnTheStageCoversWhatLiesUnderIt)
{
    SpritePtr under;
    create([&](const StagePtr& s) {
        under = std::static_pointer_cast<pav::Sprite>(s->addChild(box(0, 0, 100, 100)));
        s->addChild(std::make_shared<pav::Bitmap>(std::make_shared<pav::BitmapData>(50, 50)));
    });
    watchMouse();
    // The 50-by-50 bitmap lies over the box's top-left corner. 10, 10 hits the bitmap and goes to
    // its parent, the stage, not to the box under it. 60, 60 is outside the bitmap and reaches the
    // box.
    backend->click(10, 10);
    EXPECT_EQ(clickTarget(), stage().get());
    backend->click(60, 60);
    EXPECT_EQ(clickTarget(), under.get());
}

TEST_F(HeadlessTest, AContainerWithoutMouseChildrenTakesItsChildrensClicks)
{
    SpritePtr group, member;
    create([&](const StagePtr& s) {
        group = std::make_shared<pav::Sprite>();
        member = box(10, 10, 50, 50);
        group->addChild(member);
        s->addChild(group);
    });
    watchMouse();
    backend->click(20, 20);
    EXPECT_EQ(clickTarget(), member.get());
    // With mouseChildren off, a hit on member names group as the target. 80, 80 misses member's
    // 10-to-60 span and reaches the stage, so group has no area beyond its children.
    group->setMouseChildren(false);
    backend->click(20, 20);
    EXPECT_EQ(clickTarget(), group.get());
    backend->click(80, 80);
    EXPECT_EQ(clickTarget(), stage().get());
}

TEST_F(HeadlessTest, AClickNeedsPressAndReleaseOnTheSameObject)
{
    SpritePtr left, right;
    create([&](const StagePtr& s) {
        left = std::static_pointer_cast<pav::Sprite>(s->addChild(box(0, 0, 100, 100)));
        right = std::static_pointer_cast<pav::Sprite>(s->addChild(box(200, 0, 100, 100)));
    });
    watchMouse();
    struct Case {
        std::string name;
        pav::Point down, up;
        const pav::EventDispatcher* downTarget;
        const pav::EventDispatcher* upTarget;
        const pav::EventDispatcher* clicked;
    };
    // A click fires only when the press and release targets match. Moving within one object still
    // clicks, and the stage counts as an object too.
    std::vector<Case> cases = {
        {"same object, same point", {10, 10}, {10, 10}, left.get(), left.get(), left.get()},
        {"same object, moved", {10, 10}, {90, 90}, left.get(), left.get(), left.get()},
        {"pressed on one, released on another", {10, 10}, {210, 10}, left.get(), right.get(), nullptr},
        {"pressed on the stage, released on an object", {150, 150}, {210, 10}, stage().get(), right.get(), nullptr},
        {"pressed and released on the stage", {150, 150}, {160, 160}, stage().get(), stage().get(), stage().get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->mouseDown(c.down.x, c.down.y);
        backend->mouseUp(c.up.x, c.up.y);
        // seen starts each case empty because clickTarget cleared it at the end of the previous
        // case.
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen[0].type, MouseEvent::MOUSE_DOWN);
        EXPECT_EQ(seen[0].target, c.downTarget);
        EXPECT_EQ(seen[1].type, MouseEvent::MOUSE_UP);
        EXPECT_EQ(seen[1].target, c.upTarget);
        EXPECT_EQ(clickTarget(), c.clicked);
    }

    // A release without a press makes no click either.
    backend->mouseUp(10, 10);
    EXPECT_EQ(clickTarget(), nullptr);
}

TEST_F(HeadlessTest, MousePositionsAreRelativeToTheTarget)
{
    SpritePtr button;
    create([&](const StagePtr& s) {
        auto holder = std::make_shared<pav::Sprite>();
        holder->setX(100);
        holder->setY(50);
        button = box(10, 20, 40, 40);
        button->setScaleX(2);
        button->setScaleY(0.5);
        holder->addChild(button);
        s->addChild(holder);
    });
    watchMouse();
    // Example: the button sits at 110, 70 on the stage with scale 2 by 0.5. The stage point 120,
    // 74 therefore maps to local (120-110)/2 = 5 and (74-70)/0.5 = 8, and all three events carry
    // both pairs.
    backend->click(100 + 10 + 2 * 5, 50 + 20 + 0.5 * 8);
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& event : seen) {
        SCOPED_TRACE(event.type);
        EXPECT_EQ(event.target, button.get());
        EXPECT_DOUBLE_EQ(event.localX, 5);
        EXPECT_DOUBLE_EQ(event.localY, 8);
        EXPECT_DOUBLE_EQ(event.stageX, 120);
        EXPECT_DOUBLE_EQ(event.stageY, 74);
    }
}

TEST_F(HeadlessTest, TheCursorShowsButtonsAndInputFields)
{
    SpritePtr button, plain;
    pav::TextFieldPtr input;
    create([&](const StagePtr& s) {
        button = std::static_pointer_cast<pav::Sprite>(s->addChild(box(0, 0, 50, 50)));
        button->setButtonMode(true);
        auto inner = label("in", 5, 5);
        inner->setMouseEnabled(false);
        button->addChild(inner);
        plain = std::static_pointer_cast<pav::Sprite>(s->addChild(box(100, 0, 50, 50)));
        input = label("type", 200, 0);
        input->setType(pav::TextFieldType::INPUT);
        s->addChild(input);
    });
    // The hand shows over a button-mode sprite, the I-beam over an input field and the arrow
    // elsewhere. Turning off useHandCursor gives the arrow back over the button.
    EXPECT_EQ(backend->cursorAt(10, 10), pav::Cursor::Hand);
    EXPECT_EQ(backend->cursorAt(110, 10), pav::Cursor::Arrow);
    EXPECT_EQ(backend->cursorAt(205, 5), pav::Cursor::IBeam);
    EXPECT_EQ(backend->cursorAt(390, 290), pav::Cursor::Arrow);
    button->setUseHandCursor(false);
    EXPECT_EQ(backend->cursorAt(10, 10), pav::Cursor::Arrow);
}

// --- Typing ---

TEST_F(HeadlessTest, TypingGoesIntoTheInputFieldClickedLast)
{
    pav::TextFieldPtr input, dynamicField;
    create([&](const StagePtr& s) {
        input = label("abc", 20, 20);
        input->setType(pav::TextFieldType::INPUT);
        s->addChild(input);
        dynamicField = label("fixed", 20, 100);
        s->addChild(dynamicField);
    });
    // Nothing has the focus yet.
    backend->type("lost");
    EXPECT_EQ(input->text(), "abc");

    const double rowY = 20 + input->height() / 2;
    // Clicking the field's last pixel column puts the caret after the third character, the end of
    // "abc". Clicking at 21, one pixel in, puts it at 0.
    backend->click(20 + input->width() - 1, rowY);
    EXPECT_EQ(stage()->focus(), input);
    EXPECT_EQ(input->caretIndex(), 3u);
    backend->type("d");
    EXPECT_EQ(input->text(), "abcd");

    backend->click(21, rowY);
    EXPECT_EQ(input->caretIndex(), 0u);
    // The typed newline never reaches the text, as "Xabcd" shows.
    backend->type("X\n");
    EXPECT_EQ(input->text(), "Xabcd");
    // End moves the caret past the last character, so Backspace removes the d.
    backend->pressKey(pav::EditKey::End);
    backend->pressKey(pav::EditKey::Backspace);
    EXPECT_EQ(input->text(), "Xabc");

    // A dynamic field takes no typing, and clicking elsewhere ends the focus.
    backend->click(25, 100 + dynamicField->height() / 2);
    EXPECT_EQ(stage()->focus(), nullptr);
    backend->type("z");
    backend->pressKey(pav::EditKey::Backspace);
    EXPECT_EQ(dynamicField->text(), "fixed");
    EXPECT_EQ(input->text(), "Xabc");
}

// --- The loop ---

TEST_F(HeadlessTest, ResizeDispatchesWithTheNewSize)
{
    create([](const StagePtr&) {});
    std::vector<std::pair<int, int>> sizes;
    stage()->addEventListener(Event::RESIZE, Listener::function([&](Event*) {
                                  sizes.emplace_back(stage()->stageWidth(), stage()->stageHeight());
                              }));
    backend->resize(640, 480);
    // Repeating the same size dispatches no second RESIZE, so only real changes are heard. The
    // screenshot follows the new width.
    backend->resize(640, 480);
    backend->resize(300, 480);
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{640, 480}, {300, 480}}));
    EXPECT_EQ(stage()->stageWidth(), 300);
    EXPECT_EQ(stage()->stageHeight(), 480);
    EXPECT_EQ(backend->screenshot()->width(), 300);
}

TEST_F(HeadlessTest, EveryObjectOnTheStageGetsEachFrame)
{
    // offStage is made outside create and never added, so its listener must never fire.
    SpritePtr onStage, nested, offStage = std::make_shared<pav::Sprite>();
    create([&](const StagePtr& s) {
        onStage = std::static_pointer_cast<pav::Sprite>(s->addChild(std::make_shared<pav::Sprite>()));
        nested = std::static_pointer_cast<pav::Sprite>(onStage->addChild(std::make_shared<pav::Sprite>()));
    });
    std::vector<std::string> log;
    auto count = [&](const std::string& name) {
        return Listener::function([&log, name](Event* event) {
            EXPECT_EQ(event->type, Event::ENTER_FRAME);
            log.push_back(name);
        });
    };
    stage()->addEventListener(Event::ENTER_FRAME, count("stage"));
    onStage->addEventListener(Event::ENTER_FRAME, count("sprite"));
    nested->addEventListener(Event::ENTER_FRAME, count("nested"));
    offStage->addEventListener(Event::ENTER_FRAME, count("off stage"));
    // Only the object itself hears its frame; capture listeners of parents do not.
    stage()->addEventListener(Event::ENTER_FRAME, count("stage capture"), true);

    // Three frames reach stage, sprite and nested once each, 9 calls in all. The capture listener
    // on the stage hears none, and running zero frames dispatches nothing.
    backend->runFrames(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "stage"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "sprite"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "nested"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "off stage"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "stage capture"), 0);
    EXPECT_EQ(log.size(), 9u);

    log.clear();
    backend->runFrames(0);
    EXPECT_TRUE(log.empty());
}

TEST_F(HeadlessTest, AFrameListenerMayChangeTheDisplayList)
{
    create([](const StagePtr&) {});
    int frames = 0;
    // Each frame adds a sprite, and once there are more than two it removes the oldest, so the
    // list changes during dispatch. Trace: 1, 2, then 3 cut back to 2 children. After five frames
    // two remain and every frame ran.
    stage()->addEventListener(Event::ENTER_FRAME, Listener::function([&](Event*) {
                                  ++frames;
                                  stage()->addChild(std::make_shared<pav::Sprite>());
                                  if (stage()->numChildren() > 2)
                                      stage()->removeChild(stage()->getChildAt(0));
                              }));
    backend->runFrames(5);
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(stage()->numChildren(), 2);
}

TEST_F(HeadlessTest, ErrorsEscapingListenersAreRecordedAndTheLoopGoesOn)
{
    SpritePtr button;
    create([&](const StagePtr& s) { button = std::static_pointer_cast<pav::Sprite>(s->addChild(box(0, 0, 50, 50))); });
    int frames = 0;
    stage()->addEventListener(Event::ENTER_FRAME, Listener::function([&](Event*) {
                                  if (++frames == 2)
                                      throw pav::Error("frame two failed");
                              }));
    button->addEventListener(MouseEvent::CLICK,
                             Listener::function([](Event*) { throw std::runtime_error("click failed"); }));
    // pav::Error, std::runtime_error and pav::ThrownText are all caught. escapedErrors keeps each
    // message in order, and each is also printed to standard output, which StdoutCapture collects.
    stage()->addEventListener(Event::RESIZE,
                              Listener::function([](Event*) { throw pav::ThrownText("resize failed"); }));

    pav::test::StdoutCapture capture;
    backend->runFrames(3);
    backend->click(10, 10);
    backend->resize(500, 400);
    std::string traced = capture.finish();

    // The third frame runs after the second one threw, and the resize takes effect although its
    // listener failed.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(backend->escapedErrors(),
              (std::vector<std::string>{"frame two failed", "click failed", "resize failed"}));
    EXPECT_EQ(stage()->stageWidth(), 500);
    for (const std::string text : {"frame two failed", "click failed", "resize failed"})
        EXPECT_NE(traced.find(text), std::string::npos) << traced;
}

TEST_F(HeadlessTest, AFailingMouseDownStillLetsTheClickHappen)
{
    SpritePtr button;
    create([&](const StagePtr& s) { button = std::static_pointer_cast<pav::Sprite>(s->addChild(box(0, 0, 50, 50))); });
    int clicks = 0;
    button->addEventListener(MouseEvent::MOUSE_DOWN,
                             Listener::function([](Event*) { throw pav::Error("down failed"); }));
    button->addEventListener(MouseEvent::CLICK, Listener::function([&](Event*) { ++clicks; }));
    pav::test::StdoutCapture capture;
    // The error thrown by the MOUSE_DOWN listener is recorded, but the release still completes the
    // click.
    backend->click(10, 10);
    capture.finish();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(backend->escapedErrors(), (std::vector<std::string>{"down failed"}));
}

TEST_F(HeadlessTest, TheStageDoesNotExistBeforeCreate)
{
    // Before create the backend has no stage, so reading it, clicking and running frames all raise
    // pav::Error.
    EXPECT_THROW(backend->stage(), pav::Error);
    EXPECT_THROW(backend->click(1, 1), pav::Error);
    EXPECT_THROW(backend->runFrames(1), pav::Error);
}

} // namespace
