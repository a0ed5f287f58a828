#pragma once

#include "platform/display/BitmapData.h"

#include <string>

namespace pav::image {

// Writes a bitmap as a PNG file through encodePng, replacing the file whole; raises the Error
// of sys::replaceFile when it cannot be written.
void writePngFile(const BitmapData& bitmap, const std::string& path);

} // namespace pav::image
