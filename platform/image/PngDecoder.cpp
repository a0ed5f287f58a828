#include "platform/image/PngDecoder.h"

#include "platform/image/PictureAllocation.h"
#include "platform/image/PictureLimits.h"

#include <png.h>

#include <bit>
#include <cstring>
#include <vector>

namespace pav::image {

namespace {

void readFromSource(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<ByteSource*>(png_get_io_ptr(png));
    if (source->read(out, length) != length)
        png_error(png, "unexpected end of data");
}

// libpng's RGBA with red and blue swapped is, on a little-endian machine, 0xAARRGGBB in place.
constexpr bool bgraIsArgb = std::endian::native == std::endian::little;

[[noreturn]] void failQuietly(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp)
{
}

// Everything that outlives a longjmp lives here, owned by the caller of the
// setjmp functions below, so no destructor is ever skipped.
struct PngReading {
    ByteSource* source = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<png_bytep> rows;
    Picture picture;

    ~PngReading() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Deflate turns at most 1032 bytes into one, so image data shorter than the filtered rows
// divided by that cannot fill the picture. Refusing it up front keeps a few bytes from
// costing a picture-sized buffer before the data runs out.
constexpr uint64_t maxDeflateRatio = 1032;

bool canHoldEveryRow(png_structp png, png_infop info, size_t size)
{
    const uint64_t bitsPerPixel = uint64_t(png_get_channels(png, info)) * png_get_bit_depth(png, info);
    const uint64_t rowBytes = 1 + (uint64_t(png_get_image_width(png, info)) * bitsPerPixel + 7) / 8;
    return rowBytes * png_get_image_height(png, info) <= uint64_t(size) * maxDeflateRatio;
}

// Reads the header and sets up the expansion of every colour type to 8-bit RGBA.
bool readHeader(PngReading& reading)
{
    png_structp png = reading.png;
    png_infop info = reading.info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, reading.source, readFromSource);
    png_set_user_limits(png, maxPictureSide, maxPictureSide);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(png, info);
    if (!canHoldEveryRow(png, info, reading.source->size()))
        return false;

    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !hasTransparency)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    if (bgraIsArgb)
        png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    reading.width = png_get_image_width(png, info);
    reading.height = png_get_image_height(png, info);
    return png_get_bit_depth(png, info) == 8 && png_get_channels(png, info) == 4
        && png_get_rowbytes(png, info) == size_t(reading.width) * 4;
}

// Reads the pixels and the rest of the file, so truncation or a bad CRC anywhere fails.
bool readPixels(PngReading& reading)
{
    png_structp png = reading.png;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_read_image(png, reading.rows.data());
    // Text after the image data joins what came before it.
    png_read_end(png, reading.info);
    return true;
}

std::vector<PictureText> textsOf(const PngReading& reading)
{
    png_textp entries = nullptr;
    int count = 0;
    png_get_text(reading.png, reading.info, &entries, &count);
    std::vector<PictureText> texts;
    for (int i = 0; i < count; ++i) {
        const png_text& entry = entries[i];
        texts.push_back({entry.key, entry.text ? entry.text : ""});
    }
    return texts;
}

} // namespace

std::optional<Picture> decodePng(const unsigned char* data, size_t size)
{
    if (!data || size == 0)
        return std::nullopt;
    MemorySource source(data, size);
    return decodePng(source);
}

std::optional<Picture> decodePng(ByteSource& source)
{
    if (source.size() == 0)
        return std::nullopt;

    PngReading reading;
    reading.source = &source;
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
    if (!reading.png)
        return std::nullopt;
    reading.info = png_create_info_struct(reading.png);
    if (!reading.info || !readHeader(reading))
        return std::nullopt;

    if (!fitsPictureLimits(reading.width, reading.height))
        return std::nullopt;
    const int width = int(reading.width);
    const int height = int(reading.height);
    Picture& picture = reading.picture;
    if (!allocateUnfilledPicture(picture, width, height))
        return std::nullopt;
    try {
        reading.rows.resize(size_t(height));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // libpng writes its bytes straight into the pixel storage; where they are not 0xAARRGGBB
    // already, they are packed in place after.
    auto* bytes = reinterpret_cast<unsigned char*>(picture.argb.data());
    for (int y = 0; y < height; ++y)
        reading.rows[size_t(y)] = bytes + size_t(y) * size_t(width) * 4;

    if (!readPixels(reading))
        return std::nullopt;
    try {
        picture.texts = textsOf(reading);
    } catch (const std::exception&) {
        return std::nullopt;
    }

    if (bgraIsArgb)
        return std::move(picture);
    for (size_t i = 0; i < picture.argb.size(); ++i) {
        const unsigned char* rgba = bytes + i * 4;
        picture.argb[i] = packArgb(rgba[3], rgba[0], rgba[1], rgba[2]);
    }
    return std::move(picture);
}

} // namespace pav::image
