#pragma once

#include "platform/backend/WindowSettings.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include <cstdint>
#include <functional>
#include <string>

namespace pav {

// The application object: its metadata, its one window and the root clip.
// The window flags are its members (Lib::RESIZABLE).
class Lib : public WindowFlags {
public:
    // Records the metadata; the file name names the application to the desktop.
    static void setPackage(const std::string& company, const std::string& file, const std::string& packageId,
                           const std::string& version);
    static const PackageInfo& package();

    // Opens the main window and runs its event loop; returns when the loop has ended. Once
    // the window and its stage exist it sets the stage's frame rate, background and quit
    // operation, puts the root clip on the stage if it exists, then calls onWindowReady.
    // Raises Error when called a second time, or when no window can be made.
    static void create(const std::function<void()>& onWindowReady, int width, int height, double frameRate,
                       uint32_t color, int flags, const std::string& title, BitmapDataPtr icon = nullptr,
                       std::nullptr_t stageClass = nullptr);

    // The root clip, made at its first request and put on the stage if the stage exists.
    static std::shared_ptr<MovieClip> current();
    // Ends the event loop: the framework's close operation.
    static void close();

    // Forgets the window, the stage and the root clip, so that a test can create anew.
    static void resetForTesting();
};

} // namespace pav
