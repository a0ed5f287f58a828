#include "platform/sys/MessageBox.h"

#include <SDL.h>

#include <cstdio>

namespace pav::sys {

void showMessageBox(const std::string& caption, const std::string& text)
{
    // Without a display SDL cannot show the box; a terminal or a log still gets the text.
    const char* display = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    bool shown = false;
    if ((display && *display) || (wayland && *wayland))
        shown = SDL_ShowSimpleMessageBox(0, caption.c_str(), text.c_str(), nullptr) == 0;
    if (!shown)
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

} // namespace pav::sys
