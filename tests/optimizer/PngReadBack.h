/*
 * Decodes PNG bytes held in memory with libpng and keeps only 8-bit RGBA images, returning the
 * header fields and the pixels as 0xAARRGGBB. readBackPng owns the buffers and calls decodeInto.
 * decodeInto feeds libpng from a Source cursor through readFromSource. Each libpng error goes to
 * keepMessage, which stores the text in the result's failure field and jumps back to the setjmp in
 * decodeInto.
 */
#pragma once

// Reads PNG bytes back with libpng's own reader and no transformations, as a check on the
// program's encoder that shares no code with it.

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pav::test {

// ok is false when decoding stopped; failure then holds libpng's message, and argb stays empty.
struct ReadBackPng {
    bool ok = false;
    std::string failure;
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    std::vector<uint32_t> argb;  // row by row, as 0xAARRGGBB
};

namespace readback {

// at is the offset of the next unread byte in bytes.
struct Source {
    const std::vector<unsigned char>* bytes;
    size_t at;
};

inline void readFromSource(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // A read beyond the vector becomes a libpng error, so a truncated file ends in the longjmp
    // path rather than in memcpy.
    if (source->at + count > source->bytes->size())
        png_error(png, "read past the end of the file");
    std::memcpy(out, source->bytes->data() + source->at, count);
    source->at += count;
}

inline void keepMessage(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    // Does not return: control resumes at the setjmp in decodeInto with the value 1.
    png_longjmp(png, 1);
}

// Only trivially destructible locals live here, since libpng leaves by longjmp.
inline bool decodeInto(const std::vector<unsigned char>& bytes, ReadBackPng& out, std::vector<unsigned char>& raw,
                       std::vector<png_bytep>& rows)
{
    Source source{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &out.failure, keepMessage, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null png also leaves info null, so this one branch covers both failed creations.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readFromSource);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    out.colourType = png_get_color_type(png, info);
    out.interlace = png_get_interlace_type(png, info);
    // Nothing is transformed, so a palette, grey or 16-bit file stops here instead of filling the
    // rows with another layout.
    if (out.bitDepth != 8 || out.colourType != PNG_COLOR_TYPE_RGB_ALPHA)
        png_error(png, "not 8-bit RGBA");
    const size_t rowBytes = png_get_rowbytes(png, info);
    // For 8-bit RGBA a row is width times 4 bytes, e.g. 100 pixels give 400. The buffers are the
    // caller's, so a longjmp skips no destructor of theirs.
    raw.assign(rowBytes * out.height, 0);
    rows.assign(out.height, nullptr);
    for (uint32_t y = 0; y < out.height; ++y)
        rows[y] = raw.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace readback

inline ReadBackPng readBackPng(const std::vector<unsigned char>& bytes)
{
    ReadBackPng out;
    std::vector<unsigned char> raw;
    std::vector<png_bytep> rows;
    out.ok = readback::decodeInto(bytes, out, raw, rows);
    if (!out.ok)
        return out;
    // Reorders R, G, B, A bytes, so 33 66 CC FF becomes 0xFF3366CC.
    for (size_t i = 0; i + 3 < raw.size(); i += 4)
        out.argb.push_back(uint32_t(raw[i + 3]) << 24 | uint32_t(raw[i]) << 16 | uint32_t(raw[i + 1]) << 8 | raw[i + 2]);
    return out;
}

} // namespace pav::test
