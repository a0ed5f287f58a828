#pragma once

#include "platform/core/Dynamic.h"
#include "platform/display/Sprite.h"

#include <cstdint>
#include <string>
#include <vector>

// The application shell: the program's metadata and main window, and two helpers published
// by name for letterboxed layouts.
class ApplicationMain {
public:
    static pav::SpritePtr barA;
    static pav::SpritePtr barB;
    static pav::SpritePtr container;
    static int32_t forceHeight;
    static int32_t forceWidth;

    // Records the metadata and runs the main window until it closes.
    static void main();
    // Whether the main window was opened during this run.
    static bool windowOpened();
    // Scales and centres the root clip to a design area of forceWidth × forceHeight and
    // draws the two black margin bars. The argument is ignored.
    static void applyScale(const pav::Dynamic& argument);
    // The asset of the manifest with the id, by its kind; throws the text "Asset does not
    // exist: " and the id when the manifest lacks it.
    static pav::Dynamic getAsset(const std::string& id);

    // The statics in the order the class publishes them.
    static const std::vector<std::string>& staticNames();
    // Raises Error for a name the class does not publish.
    static pav::Dynamic getStatic(const std::string& name);
    // Sets a variable with the conversions of a dynamic write; functions cannot be written.
    static void setStatic(const std::string& name, const pav::Dynamic& value);

    // Static initialisation at start-up: every class's statics to their start values.
    static void initializeClasses();
};
