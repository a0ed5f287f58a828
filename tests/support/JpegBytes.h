/*
 * Encodes a BitmapData as a JPEG in memory with libjpeg. It sets up a compressor writing to a
 * library-allocated buffer, applies defaults and then the quality, and optionally forces 1 x 1
 * sampling. It writes one RGB row at a time, then copies the buffer into a vector and frees it.
 */
#pragma once

#include "platform/display/BitmapData.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace pav::test {

// A baseline JPEG of the picture's colours (alpha dropped) at the best quality. With full
// chroma every 8 x 8 block is coded on its own, so flat blocks stay flat.
inline std::vector<unsigned char> jpegBytes(const BitmapData& picture, bool fullChroma = false)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must follow it. The sampling factors below
    // must come after it, or the defaults would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (fullChroma) {
        for (int i = 0; i < info.num_components; ++i)
            info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(picture.width()) * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < picture.width(); ++x) {
            // next_scanline gives the row being written. The shifts into JSAMPLE keep only the low
            // byte of each channel, dropping alpha.
            const uint32_t p = picture.getPixel32(x, int(info.next_scanline));
            row[size_t(x) * 3 + 0] = JSAMPLE(p >> 16);
            row[size_t(x) * 3 + 1] = JSAMPLE(p >> 8);
            row[size_t(x) * 3 + 2] = JSAMPLE(p);
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<unsigned char> jpeg(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated the buffer with malloc. It is freed only after it is copied and the
    // compressor is destroyed.
    std::free(buffer);
    return jpeg;
}

} // namespace pav::test
