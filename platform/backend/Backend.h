#pragma once

#include "platform/backend/WindowSettings.h"
#include "platform/display/Stage.h"

#include <functional>
#include <memory>
#include <string>

namespace pav {

// The native side of the application: a window with its stage and event loop.
class Backend {
public:
    virtual ~Backend() = default;

    // Makes the window and its stage, calls windowReady with the stage, then runs the event
    // loop; returns when the loop has ended. Raises Error when no window can be made.
    virtual void run(const WindowSettings& settings, const PackageInfo& package,
                     const std::function<void(const StagePtr&)>& windowReady)
        = 0;
    // Asks the event loop to end.
    virtual void quit() = 0;
};

// The backend in use, as installed: the program installs the SDL window, tests the headless
// stage. Raises Error "Could not open a window: no backend" when none was installed.
Backend& currentBackend();
void installBackend(std::unique_ptr<Backend> backend);

} // namespace pav
