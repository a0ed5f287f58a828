#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pavrelle::icon {

// Writes size × size 0xAARRGGBB pixels as an 8-bit RGBA PNG; raises std::runtime_error on
// any failure.
void writeRgbaPng(const std::string& path, int size, const std::vector<uint32_t>& pixels);

} // namespace pavrelle::icon
