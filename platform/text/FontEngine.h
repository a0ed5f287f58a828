#pragma once

#include "platform/display/BitmapData.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pav::text {

// The metrics of one font at one size, in whole pixels.
struct FontMetrics {
    int lineHeight;
    int ascent;
};

// Measures and draws single lines of UTF-8 text with a font file at a pixel size. A font
// that cannot be opened is traced once and replaced by a font the machine has; with none at
// all, text is measured with fixed-width boxes and not drawn.
FontMetrics fontMetrics(const std::string& fontName, int size);
int textWidth(const std::string& fontName, int size, const std::string& line);
// The x offset of every character boundary of a line: offsets[i] is where the i-th byte's
// character starts, offsets[line.size()] the line's width.
std::vector<int> characterOffsets(const std::string& fontName, int size, const std::string& line);
// The line drawn in the colour, anti-aliased, on a transparent bitmap one line high; null
// for an empty line or when no font is available.
BitmapDataPtr renderLine(const std::string& fontName, int size, uint32_t color, const std::string& line);

} // namespace pav::text
