#include "platform/image/GifDecoder.h"

#include "platform/image/PictureAllocation.h"
#include "platform/image/PictureLimits.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace pav::image {

namespace {

struct MemoryReader {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int length)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    if (length <= 0)
        return 0;
    const size_t count = std::min(size_t(length), reader->size - reader->position);
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
    return int(count);
}

struct GifReading {
    GifFileType* gif = nullptr;
    ~GifReading()
    {
        int ignored = 0;
        if (gif)
            DGifCloseFile(gif, &ignored);
    }
};

// Applies a graphics control extension; every other extension is skipped.
bool readExtension(GifFileType* gif, GraphicsControlBlock& control)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return false;
    if (code == GRAPHICS_EXT_FUNC_CODE) {
        if (!block || DGifExtensionToGCB(block[0], block + 1, &control) == GIF_ERROR)
            return false;
    }
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

// The frame's rows in the order they are stored: interlaced frames hold every 8th row
// from 0, every 8th from 4, every 4th from 2, then every 2nd from 1.
std::vector<int> storedRowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    constexpr int starts[] = {0, 4, 2, 1};
    constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass])
            order.push_back(y);
    }
    return order;
}

// Decodes the frame's colour indices, row by row as stored. The buffer grows with the rows
// actually decoded, so a few bytes that claim a large frame cost no frame-sized buffer.
bool readFrameIndices(GifFileType* gif, const GraphicsControlBlock& control, int colourCount,
                      std::vector<unsigned char>& indices)
{
    const GifImageDesc& frame = gif->Image;
    const size_t width = size_t(frame.Width);
    try {
        for (int row = 0; row < frame.Height; ++row) {
            indices.resize(indices.size() + width);
            unsigned char* line = indices.data() + indices.size() - width;
            if (DGifGetLine(gif, line, frame.Width) == GIF_ERROR)
                return false;
            for (size_t x = 0; x < width; ++x) {
                if (line[x] != control.TransparentColor && line[x] >= colourCount)
                    return false;
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Paints the frame onto a transparent canvas of the screen size; whatever of the frame
// lies outside the screen is cut off. The canvas is made only once the frame has decoded.
std::optional<Picture> readFirstFrame(GifFileType* gif, const GraphicsControlBlock& control)
{
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        return std::nullopt;
    const GifImageDesc& frame = gif->Image;
    // The whole frame is decoded even where clipped, so it is held to the same limits.
    if (!fitsPictureLimits(frame.Width, frame.Height) || frame.Left < 0 || frame.Top < 0)
        return std::nullopt;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours || !colours->Colors || colours->ColorCount <= 0)
        return std::nullopt;

    std::vector<unsigned char> indices;
    std::vector<int> rowOrder;
    Picture picture;
    if (!readFrameIndices(gif, control, colours->ColorCount, indices))
        return std::nullopt;
    try {
        rowOrder = storedRowOrder(frame.Height, frame.Interlace);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!allocatePicture(picture, gif->SWidth, gif->SHeight, 0))
        return std::nullopt;

    const int visibleWidth = std::clamp(picture.width - frame.Left, 0, frame.Width);
    for (size_t stored = 0; stored < rowOrder.size(); ++stored) {
        const int y = frame.Top + rowOrder[stored];
        if (y >= picture.height || visibleWidth == 0)
            continue;
        const unsigned char* line = indices.data() + stored * size_t(frame.Width);
        uint32_t* out = picture.argb.data() + size_t(y) * size_t(picture.width) + size_t(frame.Left);
        for (int x = 0; x < visibleWidth; ++x) {
            const int index = line[size_t(x)];
            if (index == control.TransparentColor)
                continue;
            const GifColorType& colour = colours->Colors[index];
            out[x] = packArgb(0xFF, colour.Red, colour.Green, colour.Blue);
        }
    }
    return picture;
}

} // namespace

std::optional<Picture> decodeGif(const unsigned char* data, size_t size)
{
    if (!data || size == 0)
        return std::nullopt;

    // Read record by record rather than slurped: the slurp allocates every frame at the
    // size the frame claims, whatever the screen, and decodes frames never shown.
    MemoryReader reader{data, size, 0};
    GifReading reading;
    int error = 0;
    reading.gif = DGifOpen(&reader, readFromMemory, &error);
    GifFileType* gif = reading.gif;
    if (!gif || !fitsPictureLimits(gif->SWidth, gif->SHeight))
        return std::nullopt;

    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return std::nullopt;
        switch (record) {
        case EXTENSION_RECORD_TYPE:
            if (!readExtension(gif, control))
                return std::nullopt;
            break;
        case IMAGE_DESC_RECORD_TYPE:
            return readFirstFrame(gif, control);
        default:
            return std::nullopt;
        }
    }
}

} // namespace pav::image
