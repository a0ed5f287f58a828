#include "platform/image/JpegDecoder.h"

#include "platform/image/PictureAllocation.h"
#include "platform/image/PictureLimits.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace pav::image {

namespace {

// A progressive stream can repeat scans without end, each one walking the whole picture.
constexpr int maxJpegScans = 500;
constexpr long maxJpegWorkingMemory = 1L << 30;

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void failDecoding(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

// A warning means the library is patching over damage (premature end, corrupt data),
// which would hand back a partly invented picture.
void failOnWarning(j_common_ptr cinfo, int messageLevel)
{
    if (messageLevel < 0)
        failDecoding(cinfo);
}

void outputNothing(j_common_ptr)
{
}

void limitScans(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > maxJpegScans)
        failDecoding(cinfo);
}

// libjpeg's source manager over a ByteSource, a buffer at a time. At the end the library is
// handed a fake end marker and warns, which fails the stream.
struct SourceReader {
    jpeg_source_mgr manager;
    ByteSource* source;
    unsigned char buffer[1 << 16];
};

void initSource(j_decompress_ptr)
{
}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    static const JOCTET fakeEnd[] = {0xFF, JPEG_EOI};
    auto* reader = reinterpret_cast<SourceReader*>(cinfo->src);
    const size_t got = reader->source->read(reader->buffer, sizeof reader->buffer);
    if (got == 0) {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        reader->manager.next_input_byte = fakeEnd;
        reader->manager.bytes_in_buffer = sizeof fakeEnd;
        return TRUE;
    }
    reader->manager.next_input_byte = reader->buffer;
    reader->manager.bytes_in_buffer = got;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* manager = cinfo->src;
    while (count > long(manager->bytes_in_buffer)) {
        count -= long(manager->bytes_in_buffer);
        fillInputBuffer(cinfo);
    }
    if (count > 0) {
        manager->next_input_byte += count;
        manager->bytes_in_buffer -= size_t(count);
    }
}

void termSource(j_decompress_ptr)
{
}

// Everything that outlives a longjmp lives here, owned by the caller of the setjmp
// functions below, so no destructor is ever skipped.
struct JpegReading {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    std::vector<unsigned char> row;
    Picture picture;
    std::unique_ptr<SourceReader> reader = std::make_unique<SourceReader>();

    JpegReading()
    {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&errors, 0, sizeof errors);
        std::memset(&progress, 0, sizeof progress);
    }
    // Safe on a half-created decompressor: it only frees what its memory manager holds.
    ~JpegReading() { jpeg_destroy_decompress(&cinfo); }
};

// Huffman coding spends at least one bit on every block of every component, so a stream
// shorter than that cannot hold the picture it claims. Refusing it up front keeps a few bytes
// from costing a picture-sized buffer (or, progressive, a whole-image coefficient buffer)
// before the data runs out.
bool canHoldEveryBlock(const jpeg_decompress_struct& cinfo, size_t size)
{
    uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i)
        blocks += uint64_t(cinfo.comp_info[i].width_in_blocks) * cinfo.comp_info[i].height_in_blocks;
    return blocks <= uint64_t(size) * 8;
}

bool isCmyk(J_COLOR_SPACE space)
{
    return space == JCS_CMYK || space == JCS_YCCK;
}

bool readHeader(JpegReading& reading, ByteSource& source)
{
    j_decompress_ptr cinfo = &reading.cinfo;
    cinfo->err = jpeg_std_error(&reading.errors.base);
    reading.errors.base.error_exit = failDecoding;
    reading.errors.base.emit_message = failOnWarning;
    reading.errors.base.output_message = outputNothing;
    if (setjmp(reading.errors.jump))
        return false;

    jpeg_create_decompress(cinfo);
    // The library's own buffers (a progressive picture's coefficients above all) stay within
    // this; a stream that needs more fails instead of paging out the machine.
    cinfo->mem->max_memory_to_use = maxJpegWorkingMemory;
    reading.progress.progress_monitor = limitScans;
    cinfo->progress = &reading.progress;
    SourceReader& reader = *reading.reader;
    reader.source = &source;
    reader.manager.init_source = initSource;
    reader.manager.fill_input_buffer = fillInputBuffer;
    reader.manager.skip_input_data = skipInputData;
    reader.manager.resync_to_restart = jpeg_resync_to_restart;
    reader.manager.term_source = termSource;
    reader.manager.bytes_in_buffer = 0;
    reader.manager.next_input_byte = nullptr;
    cinfo->src = &reader.manager;
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return false;

    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo->out_color_space = JCS_RGB;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo->out_color_space = JCS_CMYK;
        break;
    default:
        return false;
    }
    jpeg_calc_output_dimensions(cinfo);
    return true;
}

// Adobe's CMYK JPEGs store inverted inks, so a stored value is already the share of
// light let through.
uint32_t cmykToArgb(const unsigned char* cmyk)
{
    const uint32_t black = cmyk[3];
    auto channel = [black](uint32_t value) { return (value * black + 127) / 255; };
    return packArgb(0xFF, channel(cmyk[0]), channel(cmyk[1]), channel(cmyk[2]));
}

bool readPixels(JpegReading& reading)
{
    j_decompress_ptr cinfo = &reading.cinfo;
    if (setjmp(reading.errors.jump))
        return false;

    jpeg_start_decompress(cinfo);
    const bool cmyk = isCmyk(cinfo->jpeg_color_space);
    const int components = cmyk ? 4 : 3;
    Picture& picture = reading.picture;
    if (int(cinfo->output_width) != picture.width || int(cinfo->output_height) != picture.height
        || cinfo->output_components != components || reading.row.size() != size_t(picture.width) * size_t(components))
        return false;

    JSAMPROW rowPointer = reading.row.data();
    while (cinfo->output_scanline < cinfo->output_height) {
        const size_t y = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, &rowPointer, 1) != 1)
            return false;
        uint32_t* out = picture.argb.data() + y * size_t(picture.width);
        const unsigned char* in = reading.row.data();
        for (int x = 0; x < picture.width; ++x, in += components) {
            out[x] = cmyk ? cmykToArgb(in) : packArgb(0xFF, in[0], in[1], in[2]);
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

} // namespace

std::optional<Picture> decodeJpeg(const unsigned char* data, size_t size)
{
    if (!data || size == 0)
        return std::nullopt;
    MemorySource source(data, size);
    return decodeJpeg(source);
}

std::optional<Picture> decodeJpeg(ByteSource& source)
{
    const size_t size = source.size();
    if (size == 0)
        return std::nullopt;

    JpegReading reading;
    if (!readHeader(reading, source))
        return std::nullopt;

    // Checked before jpeg_start_decompress allocates anything picture-sized.
    const jpeg_decompress_struct& cinfo = reading.cinfo;
    // The arithmetic decoder fills in zeros once its data runs out, without a warning, so a
    // cut-off stream would come back as a whole picture; such streams are refused.
    if (cinfo.arith_code)
        return std::nullopt;
    if (!fitsPictureLimits(cinfo.output_width, cinfo.output_height) || !canHoldEveryBlock(cinfo, size))
        return std::nullopt;
    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    const size_t components = isCmyk(cinfo.jpeg_color_space) ? 4 : 3;
    if (!allocateUnfilledPicture(reading.picture, width, height)
        || !allocateBytes(reading.row, size_t(width) * components))
        return std::nullopt;

    if (!readPixels(reading))
        return std::nullopt;
    return std::move(reading.picture);
}

} // namespace pav::image
