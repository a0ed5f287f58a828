/*
 * Encodes a BitmapData as GIF bytes in memory with giflib. gifBytes turns the picture into a
 * palette and a row-major index array first. It then writes through EGifOpen with appendGifBytes
 * as the output callback, which appends each chunk to the vector given as user data.
 */
#pragma once

#include "platform/display/BitmapData.h"

#include <algorithm>
#include <cstdint>
#include <gif_lib.h>
#include <stdexcept>
#include <vector>

namespace pav::test {

inline int appendGifBytes(GifFileType* gif, const GifByteType* data, int length)
{
    // UserData is the vector pointer passed to EGifOpen. Returning length tells giflib that every
    // byte was taken.
    auto* out = static_cast<std::vector<unsigned char>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A GIF of an opaque picture of at most 256 colours (the palette is the colours in order of
// first appearance).
inline std::vector<unsigned char> gifBytes(const BitmapData& picture)
{
    std::vector<uint32_t> palette;
    std::vector<GifPixelType> indices;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Alpha is masked off, so 0x80FF0000 and 0xFFFF0000 share one palette entry.
            const uint32_t p = picture.getPixel32(x, y) & 0xFFFFFF;
            auto at = std::find(palette.begin(), palette.end(), p);
            if (at == palette.end())
                at = palette.insert(palette.end(), p);
            indices.push_back(GifPixelType(at - palette.begin()));
        }
    }
    // The size is checked only after the scan. Indices past 255 have already wrapped in the cast,
    // but the throw keeps them from being written.
    if (palette.size() > 256)
        throw std::invalid_argument("a GIF holds at most 256 colours");
    ColorMapObject* colours = GifMakeMapObject(256, nullptr);
    if (!colours)
        throw std::runtime_error("could not make a GIF palette");
    for (size_t i = 0; i < palette.size(); ++i)
        colours->Colors[i] = {GifByteType(palette[i] >> 16), GifByteType(palette[i] >> 8), GifByteType(palette[i])};
    std::vector<unsigned char> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendGifBytes, &error);
    bool written = gif && EGifPutScreenDesc(gif, picture.width(), picture.height(), 8, 0, colours) == GIF_OK
                   && EGifPutImageDesc(gif, 0, 0, picture.width(), picture.height(), false, nullptr) == GIF_OK;
    for (int y = 0; written && y < picture.height(); ++y)
        written = EGifPutLine(gif, indices.data() + size_t(y) * size_t(picture.width()), picture.width()) == GIF_OK;
    // The file is closed even after a failed write, so the handle is released. A failed close also
    // makes the result count as failed.
    if (gif)
        written = EGifCloseFile(gif, &error) == GIF_OK && written;
    GifFreeMapObject(colours);
    if (!written)
        throw std::runtime_error("could not write a GIF");
    return out;
}

} // namespace pav::test
