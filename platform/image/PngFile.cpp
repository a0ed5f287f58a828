/*
 * Encodes the bitmap to PNG bytes in memory, then gives them whole to sys::replaceFile.
 */
#include "platform/image/PngFile.h"

#include "platform/image/PngWriter.h"
#include "platform/sys/FileSystem.h"

namespace pav::image {

void writePngFile(const BitmapData& bitmap, const std::string& path)
{
    const auto png = encodePng(bitmap);
    sys::replaceFile(path, png->bytes().data(), png->length());
}

} // namespace pav::image
