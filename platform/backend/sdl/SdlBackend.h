#pragma once

#include "platform/backend/Backend.h"

namespace pav {

// The real window: an SDL window whose event loop runs inside run(), drawing the stage with
// the software renderer and presenting it only when something changed.
class SdlBackend : public Backend {
public:
    void run(const WindowSettings& settings, const PackageInfo& package,
             const std::function<void(const StagePtr&)>& windowReady) override;
    void quit() override { m_running = false; }

private:
    bool m_running = false;
};

} // namespace pav
