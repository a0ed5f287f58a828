#pragma once

#include "platform/display/BitmapData.h"

#include <optional>
#include <string>

struct _XDisplay;

namespace pav::test {

using XWindowId = unsigned long;

struct WindowGeometry {
    int x, y, width, height;
};

// A connection of the test's own to the X server, to look at the program's window from
// outside as a window manager or a person would, and to ask it to close.
class XSession {
public:
    // Opens the display named by DISPLAY; raises std::runtime_error when it cannot.
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // The top-level window whose title is exactly the text, if one is mapped.
    std::optional<XWindowId> findWindow(const std::string& title);
    // The same, of one process only (by the window's _NET_WM_PID), for programs that run
    // side by side with the same title.
    std::optional<XWindowId> findWindow(const std::string& title, long process);
    // The process that made the window, or 0 when the window does not say.
    long processId(XWindowId window);
    std::string title(XWindowId window);
    // The class hint's name and class, joined by a "/".
    std::string windowClass(XWindowId window);
    WindowGeometry geometry(XWindowId window);
    // Sends the window manager's close request (WM_DELETE_WINDOW), as the title bar's close
    // button does.
    void requestClose(XWindowId window);
    // Puts the window above every other and gives it the keyboard, as a click on it under a
    // window manager does; a program that ran before may have left the focus nowhere.
    // Whether the window had to be raised (parts of it may then wait to be drawn anew).
    bool raiseAndFocus(XWindowId window);
    // What the window shows, as an opaque bitmap.
    BitmapDataPtr capture(XWindowId window);

private:
    _XDisplay* m_display;
};

} // namespace pav::test
