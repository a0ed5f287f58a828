/*
 * Drives one window with real input by running xdotool commands through the shell, and captures
 * the window through the X session. Each input first raises and focuses the window so that the
 * events reach it. showsAt and shareOfColor then inspect captured pictures, comparing colours
 * while ignoring alpha.
 */
#include "e2e/WindowDriver.h"

#include "platform/image/PngFile.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace pav::test {

namespace {

void run(const std::string& command)
{
    // Any non-zero status from the shell, including the status when xdotool cannot be run, becomes
    // an exception.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("command failed: " + command);
}

} // namespace

void WindowDriver::click(int x, int y)
{
    m_session.raiseAndFocus(m_window);
    // --sync waits until the pointer has arrived before clicking, and the coordinates are relative
    // to the window.
    run("xdotool mousemove --sync --window " + std::to_string(m_window) + " " + std::to_string(x) + " "
        + std::to_string(y) + " click 1");
}

void WindowDriver::doubleClick(const Box& control)
{
    m_session.raiseAndFocus(m_window);
    run("xdotool mousemove --sync --window " + std::to_string(m_window) + " " + std::to_string(control.centerX()) + " "
        + std::to_string(control.centerY()) + " click --repeat 2 --delay 60 1");
}

void WindowDriver::pressKeys(const std::string& keys)
{
    m_session.raiseAndFocus(m_window);
    run("xdotool key --delay 30 " + keys);
}

void WindowDriver::type(const std::string& text)
{
    m_session.raiseAndFocus(m_window);
    // The single quotes pass the text to xdotool as one shell argument, spaces included.
    run("xdotool type --delay 30 '" + text + "'");
}

BitmapDataPtr WindowDriver::capture()
{
    // Tests side by side may open windows over this one; once raised, it needs a few frames
    // to draw what was covered.
    if (m_session.raiseAndFocus(m_window)) {
        // A pause of 0.3 s, taken only when raiseAndFocus returns true.
        struct timespec wait {
            0, 300'000'000
        };
        nanosleep(&wait, nullptr);
    }
    return m_session.capture(m_window);
}

BitmapDataPtr WindowDriver::screenshot(const std::filesystem::path& folder, const std::string& name)
{
    auto picture = capture();
    // The picture is written to FOLDER/NAME.png and is also returned for checks.
    image::writePngFile(*picture, (folder / (name + ".png")).string());
    return picture;
}

bool showsAt(const BitmapData& picture, const BitmapData& expected, int left, int top)
{
    constexpr int whiteStrip = 4;
    // The white strip must fit as well: an expected picture 30 wide at left 100 needs a capture at
    // least 134 wide.
    if (left < 0 || top < 0 || left + expected.width() + whiteStrip > picture.width()
        || top + expected.height() > picture.height())
        return false;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width() + whiteStrip; ++x) {
            const uint32_t wanted = x < expected.width() ? expected.getPixel32(x, y) : 0xFFFFFFFF;
            // Setting the alpha byte on both sides makes the comparison look at colour only.
            if ((picture.getPixel32(left + x, top + y) | 0xFF000000) != (wanted | 0xFF000000))
                return false;
        }
    }
    return true;
}

double shareOfColor(const BitmapData& picture, const Box& box, uint32_t color)
{
    int matching = 0, all = 0;
    for (int y = int(box.y); y < int(box.y + box.height); ++y) {
        for (int x = int(box.x); x < int(box.x + box.width); ++x) {
            // Pixels outside the picture are left out of both counts, so a box lying entirely
            // outside gives 0.
            if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
                continue;
            ++all;
            // Alpha is masked off; 25 matches in a 10 × 10 box give 0.25.
            matching += (picture.getPixel32(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
        }
    }
    return all ? double(matching) / all : 0;
}

} // namespace pav::test
