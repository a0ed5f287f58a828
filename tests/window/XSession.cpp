/*
 * Gives tests their own X connection to find, inspect, focus, close and capture another program's
 * windows from outside. The constructor opens the display, retrying while the server is busy, and
 * installs an error handler that swallows X errors, so each call reports failure through its own
 * return value or an exception. findWindow walks the window tree through childrenOf and matches
 * with title and processId. capture uses geometry for its size and channel to turn server pixels
 * into 32-bit ARGB.
 */
#include "window/XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pav::test {

namespace {

// The length 1024 is in 32-bit units, so at most 4096 bytes are read and longer names are cut. A
// failed request or absent property gives an empty string.
std::string utf8Property(Display* display, Window window, const char* name)
{
    Atom property = XInternAtom(display, name, False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, utf8, &type, &format, &count, &after, &data) != Success ||
        !data)
        return {};
    std::string text(reinterpret_cast<char*>(data), count);
    XFree(data);
    return text;
}

// Copies Xlib's array and frees it here; a failed query or a leaf window gives an empty vector.
std::vector<Window> childrenOf(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children) {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

// The number of bits to shift a channel mask's lowest bit to bit 0.
int maskShift(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales the masked bits to 0..255, e.g. mask 0xF800 gives shift 11 and largest 31, so a field of
// 16 becomes 16*255/31 = 131. A zero mask returns 0 before any division.
uint32_t channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    unsigned long value = (pixel & mask) >> maskShift(mask);
    unsigned long largest = mask >> maskShift(mask);
    return uint32_t(value * 255 / largest);
}

// A request that fails (a window gone, a picture outside the screen) must not end the
// test program, as Xlib's own handler would; the failing call reports it instead.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

XSession::XSession() : m_display(XOpenDisplay(nullptr))
{
    // A busy server now and then refuses a connection while other tests start programs.
    for (int attempt = 0; !m_display && attempt < 50; ++attempt) {
        // Fifty tries a tenth of a second apart wait about five seconds beyond the first attempt.
        struct timespec tenth{0, 100'000'000};
        nanosleep(&tenth, nullptr);
        m_display = XOpenDisplay(nullptr);
    }
    if (!m_display)
        throw std::runtime_error("could not open the X display");
    // The handler is process-wide in Xlib, so it applies to every connection the test opens.
    XSetErrorHandler(&ignoreError);
}

XSession::~XSession()
{
    XCloseDisplay(m_display);
}

std::optional<XWindowId> XSession::findWindow(const std::string& wanted)
{
    // Process 0 matches windows of any process.
    return findWindow(wanted, 0);
}

std::optional<XWindowId> XSession::findWindow(const std::string& wanted, long process)
{
    Display* display = m_display;
    // Without a window manager the program's windows are the root's children; with one
    // they may sit one or two levels down in its frames.
    std::vector<std::pair<Window, int>> pending{{DefaultRootWindow(display), 0}};
    // Depth-first with a stack; since the root's children come bottom first and are popped last
    // first, the topmost child is searched first.
    while (!pending.empty()) {
        auto [window, depth] = pending.back();
        pending.pop_back();
        // The root itself (depth 0) is never matched; a matching window that is not viewable is
        // skipped but its children are still searched.
        if (depth > 0 && title(window) == wanted && (process == 0 || processId(window) == process)) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
                return window;
        }
        // Windows at depths one to three are examined; children of depth-3 windows are not queued.
        if (depth < 3) {
            for (Window child : childrenOf(display, window))
                pending.emplace_back(child, depth + 1);
        }
    }
    return std::nullopt;
}

std::string XSession::title(XWindowId window)
{
    // The EWMH UTF-8 name wins; WM_NAME is the fallback, and empty means the window has neither.
    std::string text = utf8Property(m_display, window, "_NET_WM_NAME");
    if (!text.empty())
        return text;
    char* name = nullptr;
    if (XFetchName(m_display, window, &name) && name) {
        text = name;
        XFree(name);
    }
    return text;
}

long XSession::processId(XWindowId window)
{
    Atom property = XInternAtom(m_display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Anything other than one 32-bit item, e.g. a wrong type, yields 0.
    if (XGetWindowProperty(m_display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
            Success ||
        !data)
        return 0;
    // Xlib hands 32-bit items to the client as longs.
    long pid = format == 32 && count == 1 ? *reinterpret_cast<long*>(data) : 0;
    XFree(data);
    return pid;
}

std::string XSession::windowClass(XWindowId window)
{
    XClassHint hint{nullptr, nullptr};
    if (!XGetClassHint(m_display, window, &hint))
        return {};
    // A missing part becomes empty, so name "foo" with no class gives "foo/".
    std::string text = std::string(hint.res_name ? hint.res_name : "") + "/" + (hint.res_class ? hint.res_class : "");
    XFree(hint.res_name);
    XFree(hint.res_class);
    return text;
}

WindowGeometry XSession::geometry(XWindowId window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes))
        throw std::runtime_error("could not read the window's attributes");
    int rootX = 0, rootY = 0;
    Window child = 0;
    // Gives the window's origin in root coordinates, so x and y are screen positions even inside a
    // frame.
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &rootX, &rootY, &child);
    return {rootX, rootY, attributes.width, attributes.height};
}

void XSession::requestClose(XWindowId window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the message to the client that created the window.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    // Flushes now because nothing else here would push the request to the server.
    XFlush(m_display);
}

bool XSession::raiseAndFocus(XWindowId window)
{
    // The root's children come bottom first; anything mapped after the window covers it.
    bool covered = false, seen = false;
    // seen turns true only when the window is itself a direct child of the root.
    for (Window child : childrenOf(m_display, DefaultRootWindow(m_display))) {
        XWindowAttributes attributes;
        if (child == window)
            seen = true;
        else if (seen && XGetWindowAttributes(m_display, child, &attributes) && attributes.map_state == IsViewable)
            covered = true;
    }
    if (covered)
        XRaiseWindow(m_display, window);
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    // Waits until the server has handled the raise and focus before the test goes on.
    XSync(m_display, False);
    return covered;
}

BitmapDataPtr XSession::capture(XWindowId window)
{
    WindowGeometry size = geometry(window);
    auto destroy = [](XImage* image) { XDestroyImage(image); };
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(m_display, window, 0, 0, unsigned(size.width), unsigned(size.height), AllPlanes, ZPixmap), destroy);
    if (!image)
        throw std::runtime_error("could not read the window's picture");
    auto picture = std::make_shared<BitmapData>(size.width, size.height, false, 0xFFFFFFFF);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            unsigned long pixel = XGetPixel(image.get(), x, y);
            // Alpha is forced opaque; with 24-bit masks, pixel 0xFF8000 becomes 0xFFFF8000.
            picture->setPixel32(x, y, 0xFF000000 | channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
                                          channel(pixel, image->blue_mask));
        }
    }
    return picture;
}

} // namespace pav::test
