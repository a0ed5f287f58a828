/*
 * Writes a square, 8-bit, non-interlaced RGBA PNG from 0xAARRGGBB pixels with libpng, one row at a
 * time through a single reused row buffer. Any failure to open, start or write becomes a
 * std::runtime_error, and the file is closed on every path.
 */
#include "IconPng.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace pavrelle::icon {

void writeRgbaPng(const std::string& path, int size, const std::vector<uint32_t>& pixels)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        throw std::runtime_error("could not create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("could not start the PNG encoder");
    }
    std::vector<png_byte> row(size_t(size) * 4);
    // A libpng write error jumps back here. The structs are destroyed before throwing, and the
    // file is closed by its deleter.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("could not write " + path);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint32_t argb = pixels[size_t(y) * size_t(size) + size_t(x)];
            // Reorders 0xAARRGGBB into the PNG byte order R, G, B, A.
            row[size_t(x) * 4 + 0] = png_byte(argb >> 16);
            row[size_t(x) * 4 + 1] = png_byte(argb >> 8);
            row[size_t(x) * 4 + 2] = png_byte(argb);
            row[size_t(x) * 4 + 3] = png_byte(argb >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing catches a failed write still held in stdio's buffer before the function reports
    // success.
    if (std::fflush(file.get()) != 0)
        throw std::runtime_error("could not write " + path);
}

} // namespace pavrelle::icon
