#pragma once

#include "platform/backend/Backend.h"
#include "platform/backend/StageInput.h"

#include <memory>
#include <string>
#include <vector>

namespace pav {

// The stage without a window, driven by tests: run() makes the stage, calls the window-ready
// callback and returns at once; the test then plays the event loop's part.
//
// Implements: run (the stage at the settings' size; settings kept, flags, title, icon and
// package ignored), quit (only noted). Input and frames come from the test's calls below.
class HeadlessBackend : public Backend {
public:
    // Installs a fresh headless backend, owned by the framework.
    static HeadlessBackend& install();

    void run(const WindowSettings& settings, const PackageInfo& package,
             const std::function<void(const StagePtr&)>& windowReady) override;
    void quit() override { m_quitRequested = true; }

    const StagePtr& stage() const;
    const WindowSettings& settings() const { return m_settings; }
    bool quitRequested() const { return m_quitRequested; }

    // A press and a release at a stage point, as a user's click.
    void click(double x, double y);
    void mouseDown(double x, double y);
    void mouseUp(double x, double y);
    Cursor cursorAt(double x, double y) const;
    // Typed text for the focused input field, and the edit keys.
    void type(const std::string& text);
    void pressKey(EditKey key);
    // The window changing size.
    void resize(int width, int height);
    // Runs frames as the window's event loop does, one ENTER_FRAME each.
    void runFrames(int count);
    // The stage as the window would show it.
    BitmapDataPtr screenshot() const;

    // Texts of the errors that escaped a listener, in order; each was also traced.
    const std::vector<std::string>& escapedErrors() const { return m_escapedErrors; }

private:
    StageInput& input() const;

    WindowSettings m_settings;
    std::unique_ptr<StageInput> m_input;
    std::vector<std::string> m_escapedErrors;
    bool m_quitRequested = false;
};

} // namespace pav
