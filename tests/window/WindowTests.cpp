// The real window on an X server: the SDL backend's window is looked at, clicked, resized
// and closed from outside, the way a person and a window manager do. Skipped without DISPLAY.

#include "fixtures/Pixels.h"
#include "fixtures/XSession.h"
#include "platform/app/Lib.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/display/Sprite.h"
#include "platform/image/PngFile.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using pav::Event;
using pav::Listener;
using pav::test::XWindowId;

// background is also the colour passed to Lib::create, so captures compare against it.
constexpr uint32_t background = 0xF0F0F0;
constexpr uint32_t buttonColor = 0x2266CC;
constexpr uint32_t pressedColor = 0xCC6622;

// Steps that run one after another on the window's frames; each is polled once a frame
// until it reports done. A step that does not finish within its frames ends the loop.
class FrameScript {
public:
    struct Step {
        std::string name;
        std::function<bool()> poll;
    };

    // framesPerStep counts polls that return false. The 301st unfinished poll of a step fails it.
    static constexpr int framesPerStep = 300; // ten seconds at 30 frames a second

    explicit FrameScript(std::vector<Step> steps) : m_steps(std::move(steps)) { }

    void onFrame(Event*)
    {
        // After a failure or once every step is done, polls stop. In both tests the last step
        // never reports done, so the loop ends only through the close request.
        if (m_current >= m_steps.size() || !m_failure.empty())
            return;
        try {
            // Exceptions thrown by a poll, such as a failed command in runOnce, become the step's
            // failure instead of escaping the frame handler.
            if (m_steps[m_current].poll()) {
                ++m_current;
                m_frames = 0;
            } else if (++m_frames > framesPerStep) {
                fail("did not finish in " + std::to_string(framesPerStep) + " frames");
            }
        } catch (const std::exception& error) {
            fail(error.what());
        }
    }

    // The name of the step that ran last, or failed.
    std::string currentStep() const { return m_current < m_steps.size() ? m_steps[m_current].name : "(all done)"; }
    size_t stepsDone() const { return m_current; }
    const std::string& failure() const { return m_failure; }

private:
    // onFrame's early return guarantees that m_current is in range here. Lib::close ends the loop
    // so that Lib::create returns to the test.
    void fail(const std::string& why)
    {
        m_failure = m_steps[m_current].name + ": " + why;
        pav::Lib::close();
    }

    std::vector<Step> m_steps;
    size_t m_current = 0;
    int m_frames = 0;
    std::string m_failure;
};

// Runs a command once, on a step's first poll.
bool runOnce(bool& done, const std::string& command)
{
    // Always returns false, so the step keeps polling on later frames for the command's effect.
    // The done flag makes sure the command is sent only once.
    if (done)
        return false;
    done = true;
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("command failed: " + command);
    return false;
}

bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as no display.
    return display && *display;
}

TEST(RealWindow, OpensClicksResizesAndCloses)
{
    if (!hasDisplay())
        GTEST_SKIP() << "no DISPLAY: the real window needs an X server (run under xvfb-run -a)";
    ASSERT_EQ(std::system("command -v xdotool > /dev/null"), 0) << "xdotool is needed to click the window";

    pav::test::XSession x;
    const std::string title = "Pavrelle window test " + std::to_string(getpid());
    // The framework is reset before the SDL backend is installed, so Lib::create starts a fresh
    // application on it.
    pav::Lib::resetForTesting();
    pav::installBackend(std::make_unique<pav::SdlBackend>());
    pav::Lib::setPackage("Pavrelle", "PavrelleWindowTest", "pavrelle.windowtest", "1.0.0");

    pav::SpritePtr button;
    std::optional<XWindowId> window;
    int clicks = 0;
    pav::Point clickedAt;
    std::vector<std::pair<int, int>> resizes;
    bool clickSent = false, resizeSent = false, closeSent = false;
    // The button's middle, where the pointer is put: the label lies over it.
    const int buttonX = 100, buttonY = 80, buttonWidth = 240, buttonHeight = 90;
    // The press point is (220, 125), the button's centre in stage coordinates.
    const int pressX = buttonX + buttonWidth / 2, pressY = buttonY + buttonHeight / 2;

    // The graphics are cleared first, so a repaint replaces the old fill instead of drawing over
    // it.
    auto drawButton = [&](uint32_t color) {
        button->graphics().clear();
        button->graphics().lineStyle(1, 0x000000);
        button->graphics().beginFill(color);
        button->graphics().drawRect(0, 0, buttonWidth, buttonHeight);
        button->graphics().endFill();
    };
    // A lambda is used because Lib::current exists only once Lib::create has started.
    auto stage = [] { return pav::Lib::current()->stage(); };

    FrameScript script({
        {"the window appears with its size, title and class",
         [&] {
             // The title includes the process id, so only this process's window matches. The step
             // waits until the window is mapped.
             window = x.findWindow(title);
             if (!window)
                 return false;
             auto geometry = x.geometry(*window);
             EXPECT_EQ(geometry.width, 800);
             EXPECT_EQ(geometry.height, 600);
             EXPECT_EQ(x.title(*window), title);
             EXPECT_NE(x.windowClass(*window).find("PavrelleWindowTest"), std::string::npos) << x.windowClass(*window);
             EXPECT_EQ(stage()->stageWidth(), 800);
             EXPECT_EQ(stage()->stageHeight(), 600);
             return true;
         }},
        {"the window shows the stage",
         [&] {
             auto shot = x.capture(*window);
             // (120, 155) lies inside the button and below the centred label. The step waits until
             // that pixel shows the button's fill.
             if (shot->getPixel(pressX - 100, pressY + 30) != buttonColor)
                 return false;
             EXPECT_EQ(shot->getPixel(10, 10), background);
             // The button's top-left corner is on its 1-pixel black outline.
             EXPECT_EQ(shot->getPixel(buttonX, buttonY), 0x000000u);
             EXPECT_GT(pav::test::countPixels(*shot, pav::test::isDark), 100) << "no label text";
             pav::image::writePngFile(*shot, (pav::test::screenshotFolder() / "window.png").string());
             return true;
         }},
        {"a real click on the label reaches the button",
         [&] {
             runOnce(clickSent,
                     "xdotool mousemove --window " + std::to_string(*window) + " " + std::to_string(pressX) + " "
                         + std::to_string(pressY) + " click 1");
             if (clicks == 0)
                 return false;
             EXPECT_EQ(clicks, 1);
             // The stage coordinates of the event must equal the window pixel that xdotool moved
             // the pointer to.
             EXPECT_DOUBLE_EQ(clickedAt.x, pressX);
             EXPECT_DOUBLE_EQ(clickedAt.y, pressY);
             return true;
         }},
        {"the window shows the pressed button",
         [&] { return x.capture(*window)->getPixel(pressX - 100, pressY + 30) == pressedColor; }},
        {"resizing the window resizes the stage",
         [&] {
             // resizes is filled by the RESIZE listener. The step waits until the latest entry is
             // 640 x 480.
             runOnce(resizeSent, "xdotool windowsize " + std::to_string(*window) + " 640 480");
             if (resizes.empty() || resizes.back() != std::make_pair(640, 480))
                 return false;
             EXPECT_EQ(stage()->stageWidth(), 640);
             EXPECT_EQ(stage()->stageHeight(), 480);
             return true;
         }},
        {"the resized window shows the whole stage",
         [&] {
             auto geometry = x.geometry(*window);
             if (geometry.width != 640 || geometry.height != 480)
                 return false;
             auto shot = x.capture(*window);
             // (639, 479) is the bottom-right pixel of the smaller window. (220, 155) is still
             // inside the button, which keeps its position after the resize.
             return shot->getPixel(639, 479) == background && shot->getPixel(pressX, pressY + 30) == pressedColor;
         }},
        {"the close request ends the loop",
         [&] {
             // The step returns false every time, so it is never counted. The loop ends only when
             // the close request makes Lib::create return.
             if (!closeSent) {
                 closeSent = true;
                 x.requestClose(*window);
             }
             return false;
         }},
    });

    bool readyRan = false;
    // Lib::create runs the frame loop and returns when it ends, so the checks after it run once
    // the window has closed.
    pav::Lib::create(
        [&] {
            readyRan = true;
            auto root = pav::Lib::current();
            button = std::make_shared<pav::Sprite>();
            button->setX(buttonX);
            button->setY(buttonY);
            button->setButtonMode(true);
            drawButton(buttonColor);
            auto label = std::make_shared<pav::TextField>();
            label->setDefaultTextFormat(pav::TextFormat(PAVRELLE_TEST_FONT, 20, 0x000000));
            label->setAutoSize(pav::TextFieldAutoSize::LEFT);
            label->setText("Press here");
            // Turning off mouse input on the label lets a click on the label reach the button
            // beneath it.
            label->setMouseEnabled(false);
            // The label is centred using its autosized width and height.
            label->setX((buttonWidth - label->width()) / 2);
            label->setY((buttonHeight - label->height()) / 2);
            button->addChild(label);
            root->addChild(button);
            button->addEventListener(pav::MouseEvent::CLICK, Listener::function([&](Event* event) {
                                         ++clicks;
                                         auto* mouse = static_cast<pav::MouseEvent*>(event);
                                         clickedAt = {mouse->stageX, mouse->stageY};
                                         drawButton(pressedColor);
                                     }));
            stage()->addEventListener(Event::RESIZE, Listener::function([&](Event*) {
                                          resizes.emplace_back(stage()->stageWidth(), stage()->stageHeight());
                                      }));
            stage()->addEventListener(Event::ENTER_FRAME, Listener(&script, &FrameScript::onFrame));
        },
        800, 600, 30, background, pav::Lib::RESIZABLE, title);

    EXPECT_TRUE(readyRan);
    EXPECT_EQ(script.failure(), "");
    EXPECT_TRUE(closeSent) << "the loop ended early, at: " << script.currentStep();
    // Six, not seven, because the close step never reports done.
    EXPECT_EQ(script.stepsDone(), 6u) << "stopped at: " << script.currentStep();
    EXPECT_FALSE(x.findWindow(title)) << "the window is still there";
    // The framework is reset again so that the next test starts without this application.
    pav::Lib::resetForTesting();
}

TEST(RealWindow, PresentsOnlyWhatChanged)
{
    if (!hasDisplay())
        GTEST_SKIP() << "no DISPLAY: the real window needs an X server (run under xvfb-run -a)";

    pav::test::XSession x;
    const std::string title = "Pavrelle idle window test " + std::to_string(getpid());
    pav::Lib::resetForTesting();
    auto backend = std::make_unique<pav::SdlBackend>();
    // The reference is taken before ownership moves into installBackend, so the polls can read
    // presents() later.
    const pav::SdlBackend& sdl = *backend;
    pav::installBackend(std::move(backend));
    pav::Lib::setPackage("Pavrelle", "PavrelleWindowTest", "pavrelle.windowtest", "1.0.0");

    constexpr int idleFrames = 100;
    std::shared_ptr<pav::TextField> label;
    std::optional<XWindowId> window;
    int framesSeen = 0;
    uint64_t presentsBefore = 0;
    bool changed = false, closeSent = false;

    FrameScript script({
        {"the window shows its text",
         [&] {
             window = x.findWindow(title);
             // More than 20 dark pixels is taken as the label's text having been drawn.
             return window && pav::test::countPixels(*x.capture(*window), pav::test::isDark) > 20;
         }},
        {"an untouched window presents nothing",
         [&] {
             // The first poll records the present count; after 100 polls the count must be
             // unchanged.
             if (framesSeen == 0)
                 presentsBefore = sdl.presents();
             if (++framesSeen < idleFrames)
                 return false;
             EXPECT_EQ(sdl.presents(), presentsBefore) << "over " << idleFrames << " idle frames";
             return true;
         }},
        {"a changed text is presented in the next frame",
         [&] {
             // The first poll changes the text and returns false. The next frame's poll expects
             // exactly one more present.
             if (!changed) {
                 changed = true;
                 presentsBefore = sdl.presents();
                 label->setText("Changed");
                 return false;
             }
             EXPECT_EQ(sdl.presents(), presentsBefore + 1);
             return true;
         }},
        {"the close request ends the loop",
         [&] {
             if (!closeSent) {
                 closeSent = true;
                 x.requestClose(*window);
             }
             return false;
         }},
    });

    pav::Lib::create(
        [&] {
            label = std::make_shared<pav::TextField>();
            label->setDefaultTextFormat(pav::TextFormat(PAVRELLE_TEST_FONT, 20, 0x000000));
            label->setAutoSize(pav::TextFieldAutoSize::LEFT);
            label->setText("Idle");
            label->setX(20);
            label->setY(20);
            pav::Lib::current()->addChild(label);
            pav::Lib::current()->stage()->addEventListener(Event::ENTER_FRAME,
                                                           Listener(&script, &FrameScript::onFrame));
        },
        320, 200, 30, background, 0, title);

    EXPECT_EQ(script.failure(), "");
    // Three, because the close step never reports done.
    EXPECT_EQ(script.stepsDone(), 3u) << "stopped at: " << script.currentStep();
    pav::Lib::resetForTesting();
}

// In a child: the real window, and on its first frame a message sent to a window that is gone
// already, as SDL's own wake-up message can find the window closing. The child ends with 0
// when the answer to it does not end the program.
void meetAWindowThatIsGone()
{
    pav::Lib::resetForTesting();
    pav::installBackend(std::make_unique<pav::SdlBackend>());
    pav::Lib::create(
        [] {
            pav::Lib::current()->stage()->addEventListener(
                Event::ENTER_FRAME, Listener::function([](Event*) {
                    // This is an X connection of its own, separate from the one SDL uses.
                    Display* display = XOpenDisplay(nullptr);
                    // Exit code 2 differs from the expected 0, so a missing display fails the
                    // death test.
                    if (!display)
                        _exit(2);
                    // The window is destroyed right after it is created, so its id names a window
                    // that is gone.
                    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
                    XDestroyWindow(display, gone);
                    XEvent message{};
                    message.xclient.type = ClientMessage;
                    message.xclient.window = gone;
                    message.xclient.format = 8;
                    XSendEvent(display, gone, False, NoEventMask, &message);
                    // XSync makes the server handle the request before the connection closes and
                    // the loop ends.
                    XSync(display, False);
                    XCloseDisplay(display);
                    pav::Lib::close();
                }));
        },
        200, 100, 30, background, 0, "Pavrelle window test, a window gone");
    std::fflush(nullptr);
    // _exit skips destructors and exit handlers, so open streams are flushed just before it to
    // keep their output.
    _exit(0);
}

TEST(RealWindowDeathTest, AMessageToAWindowThatIsGoneDoesNotEndTheProgram)
{
    if (!hasDisplay())
        GTEST_SKIP() << "no DISPLAY: the real window needs an X server (run under xvfb-run -a)";
    // EXPECT_EXIT runs the function in a child and passes only on exit code 0, so a crash or any
    // other exit fails the test.
    EXPECT_EXIT(meetAWindowThatIsGone(), ::testing::ExitedWithCode(0), "");
}

} // namespace
