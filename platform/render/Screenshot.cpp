/*
 * Writes a bitmap to a PNG file through libpng. Pixels are unpacked from 0xAARRGGBB words into
 * RGBA bytes, a pointer to each row is built, and then the file is opened and writeRows does the
 * libpng work. Failing to open the file or to encode it becomes one Error naming the path.
 */
#include "platform/render/Screenshot.h"

#include "platform/core/Error.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace pav::render {

namespace {

// Runs the libpng calls; kept free of objects with destructors because of libpng's longjmp.
bool writeRows(FILE* file, int width, int height, png_bytepp rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any error in the calls below, so both structs are destroyed and
    // false is returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void writePngFile(const BitmapData& bitmap, const std::string& path)
{
    const int width = bitmap.width(), height = bitmap.height();
    // Four bytes per pixel; a 2×3 bitmap needs 24 bytes.
    std::vector<png_byte> data(size_t(width) * size_t(height) * 4);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const uint32_t* pixels = bitmap.pixels();
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        uint32_t p = pixels[i];
        // The word 0x80FF4020 is written as the bytes FF 40 20 80, giving red, green, blue and
        // then alpha.
        data[i * 4] = png_byte(p >> 16);
        data[i * 4 + 1] = png_byte(p >> 8);
        data[i * 4 + 2] = png_byte(p);
        data[i * 4 + 3] = png_byte(p >> 24);
    }
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = &data[size_t(y) * size_t(width) * 4];

    // fclose runs on every exit, including the throw below.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file || !writeRows(file.get(), width, height, rows.data()))
        throw Error("Could not write file \"" + path + "\"");
}

} // namespace pav::render
