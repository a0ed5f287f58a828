#pragma once

#include "platform/image/ByteSource.h"
#include "platform/image/Picture.h"

#include <optional>
#include <vector>

namespace pav::image {

// Decodes a PNG, JPEG or GIF file from its bytes, recognised by its signature, not its
// name. Gives no picture for anything that cannot be decoded whole: unknown formats,
// truncated or corrupt data, pictures above the size limits. Never throws.
std::optional<Picture> decodePicture(const std::vector<unsigned char>& bytes);
// The same, reading from a source as the picture is decoded (a GIF is read whole first).
std::optional<Picture> decodePicture(ByteSource& source);

} // namespace pav::image
