#pragma once

#include <cstdint>
#include <vector>

namespace pavrelle::icon {

// The application icon drawn at a size: size × size pixels, row by row, each an
// unpremultiplied 0xAARRGGBB. The picture is described once, in coordinates of the unit
// square, and sampled many times per pixel, so every size gets smooth edges.
std::vector<uint32_t> drawIcon(int size);

} // namespace pavrelle::icon
