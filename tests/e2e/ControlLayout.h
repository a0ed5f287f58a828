#pragma once

#include "platform/display/BitmapData.h"

#include <string>
#include <vector>

namespace pav::test {

struct Box {
    double x = 0, y = 0, width = 0, height = 0;

    int centerX() const { return int(x + width / 2); }
    int centerY() const { return int(y + height / 2); }
};

// What the window's layout depends on at a moment.
struct LayoutInput {
    std::string fontFile;
    // The entries of the folder the file list shows, in the order it lists them.
    std::vector<std::string> listing;
    std::string tileSetWidthText = "1000";
    std::string tileSizeText = "40";
    std::string progressText;
    int stageWidth = 800;
    int stageHeight = 600;
};

// Where the window's controls are, found by laying out controls of the same texts and font
// by the window's own rules: the file list at the left, one column of controls beside it,
// the tileset view filling the rest.
struct ControlLayout {
    Box fileList;
    double lineHeight = 0;
    Box appendButton;
    Box tileSetWidthField;
    Box tileSizeField;
    Box saveButton;
    Box saveCsvButton;
    Box convertButton;
    Box progressLine;
    Box tilesetView;

    // The band of the file list's line that shows the entry; raises when it is not listed.
    Box entryLine(const LayoutInput& input, const std::string& name) const;
};

ControlLayout layOutControls(const LayoutInput& input);

// The progress line as the window draws it, on the window's white.
BitmapDataPtr drawProgressLine(const std::string& fontFile, const std::string& text);
// An input field as the window draws it while it has the keyboard, the caret after the text.
BitmapDataPtr drawFocusedField(const std::string& fontFile, const std::string& text);

} // namespace pav::test
