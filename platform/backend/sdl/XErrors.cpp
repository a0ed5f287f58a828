/*
 * Installs an Xlib error handler once, and only when SDL uses the x11 driver. The handler swallows
 * BadWindow answers to SendEvent and passes every other error to the handler it replaced, if there
 * was one.
 */
#include "platform/backend/sdl/XErrors.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace pav {

namespace {

int (*previousHandler)(Display*, XErrorEvent*) = nullptr;

int onXError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    return previousHandler ? previousHandler(display, error) : 0;
}

} // namespace

void tolerateWakeupsToAClosedWindow()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0 || previousHandler)
        return;
    previousHandler = XSetErrorHandler(&onXError);
}

} // namespace pav
