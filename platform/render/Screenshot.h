#pragma once

#include "platform/display/BitmapData.h"

#include <string>

namespace pav::render {

// Writes a bitmap as an 8-bit RGBA PNG file (through libpng); raises Error on failure.
void writePngFile(const BitmapData& bitmap, const std::string& path);

} // namespace pav::render
