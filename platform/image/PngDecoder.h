#pragma once

#include "platform/image/ByteSource.h"
#include "platform/image/Picture.h"

#include <optional>

namespace pav::image {

// Samples as stored: no gamma, 16-bit samples keep their high byte, tRNS becomes alpha.
// A CRC error in any chunk makes the file undecodable. The text chunks, before and after the
// image data, come with the picture. Never throws.
std::optional<Picture> decodePng(const unsigned char* data, size_t size);
std::optional<Picture> decodePng(ByteSource& source);

} // namespace pav::image
