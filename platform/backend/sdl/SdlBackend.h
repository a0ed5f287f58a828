#pragma once

#include "platform/backend/Backend.h"

#include <atomic>
#include <cstdint>

namespace pav {

// The real window: an SDL window whose event loop runs inside run(), drawing the stage with
// the software renderer and presenting it only when something changed.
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
