#pragma once

#include "platform/image/ByteSource.h"
#include "platform/image/Picture.h"

#include <optional>

namespace pav::image {

// Opaque RGB; CMYK and YCCK are read as Adobe's inverted inks. Any decoder warning
// (premature end, corrupt data) makes the stream undecodable. Never throws.
std::optional<Picture> decodeJpeg(const unsigned char* data, size_t size);
std::optional<Picture> decodeJpeg(ByteSource& source);

} // namespace pav::image
