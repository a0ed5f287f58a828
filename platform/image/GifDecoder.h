#pragma once

#include "platform/image/Picture.h"

#include <optional>

namespace pav::image {

// The first frame on a transparent canvas of the screen size, cut off at the screen's
// edges; its transparent colour gives 0x00000000. Never throws.
std::optional<Picture> decodeGif(const unsigned char* data, size_t size);

} // namespace pav::image
