#pragma once

#include "platform/backend/Backend.h"

#include <atomic>
#include <cstdint>

namespace pav {

// The real window: an SDL window whose event loop runs inside run(), drawing the stage with
// the software renderer and presenting it only when something changed. The program installs
// it at start-up.
//
// Implements: run (window with the settings' size, title and flags RESIZABLE, BORDERLESS,
// FULLSCREEN, HARDWARE and VSYNC; the window class named after the package's file), quit.
// Input: mouse buttons and motion (arrow, hand and text-beam cursors), typed text, edit keys,
// resizing and closing, all through StageInput; frames at the stage's frame rate. No icon.
class SdlBackend : public Backend {
public:
    void run(const WindowSettings& settings, const PackageInfo& package,
             const std::function<void(const StagePtr&)>& windowReady) override;
    void quit() override { m_running = false; }

    // How many pictures the window has been given so far, for telling an idle window from one
    // that redraws; may be read from another thread.
    uint64_t presents() const { return m_presents.load(); }

private:
    bool m_running = false;
    std::atomic<uint64_t> m_presents{0};
};

} // namespace pav
