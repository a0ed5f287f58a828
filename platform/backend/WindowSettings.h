#pragma once

#include "platform/display/BitmapData.h"

#include <cstdint>
#include <string>

namespace pav {

// The window flags; Lib publishes them under its own name (Lib::RESIZABLE).
struct WindowFlags {
    static constexpr int FULLSCREEN = 1;
    static constexpr int BORDERLESS = 2;
    static constexpr int RESIZABLE = 4;
    static constexpr int HARDWARE = 8;
    static constexpr int VSYNC = 16;
    static constexpr int HW_AA = 32;
    static constexpr int HW_AA_HIRES = 96;
    static constexpr int ALLOW_SHADERS = 128;
    static constexpr int REQUIRE_SHADERS = 256;
    static constexpr int DEPTH_BUFFER = 512;
    static constexpr int STENCIL_BUFFER = 1024;
};

// The application's metadata; the file name names the window to the desktop.
struct PackageInfo {
    std::string company;
    std::string file;
    std::string packageId;
    std::string version;
};

struct WindowSettings {
    int width = 800;
    int height = 600;
    double frameRate = 30;
    uint32_t background = 0xFFFFFF;
    // WindowFlags, or-ed together.
    int flags = 0;
    std::string title;
    BitmapDataPtr icon;
};

} // namespace pav
