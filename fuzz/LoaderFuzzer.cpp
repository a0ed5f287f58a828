// Picture bytes through the real Loader: the file path, the decoders and the Bitmap it builds.
#include "platform/display/Bitmap.h"
#include "platform/image/PictureLimits.h"
#include "platform/net/Loader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// On tmpfs, so every input costs a write to memory, not to a disk.
std::string inputPath()
{
    static const std::string path = "/dev/shm/pavrelle-fuzz-loader-" + std::to_string(getpid()) + ".png";
    return path;
}

bool writeInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(inputPath().c_str(), "wb");
    if (!file)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

struct Outcome {
    int completes = 0;
    int errors = 0;
    std::string errorText;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!writeInput(data, size))
        std::abort();
    // One loader for every input, as Main reuses its own: each picture must replace the last.
    static auto loader = std::make_shared<pav::Loader>();
    static Outcome outcome;
    static bool watching = false;
    if (!watching) {
        watching = true;
        loader->contentLoaderInfo()->addEventListener(
            pav::Event::COMPLETE, pav::Listener::function([](pav::Event*) { ++outcome.completes; }));
        loader->contentLoaderInfo()->addEventListener(
            pav::IOErrorEvent::IO_ERROR, pav::Listener::function([](pav::Event* event) {
                ++outcome.errors;
                outcome.errorText = static_cast<pav::IOErrorEvent*>(event)->text;
            }));
    }
    outcome = {};
    loader->load(pav::URLRequest(inputPath()));

    if (outcome.completes + outcome.errors != 1)
        std::abort();
    if (outcome.errors == 1) {
        // The file was readable, so the only failure is an undecodable picture, told by an empty text.
        if (!outcome.errorText.empty())
            std::abort();
        return 0;
    }
    auto bitmap = std::dynamic_pointer_cast<pav::Bitmap>(loader->contentLoaderInfo()->content);
    if (!bitmap || !bitmap->bitmapData() || loader->numChildren() != 1 || loader->getChildAt(0) != bitmap)
        std::abort();
    const pav::BitmapData& picture = *bitmap->bitmapData();
    const int64_t pixels = int64_t(picture.width()) * picture.height();
    if (picture.width() < 1 || picture.height() < 1 || picture.width() > pav::image::maxPictureSide
        || picture.height() > pav::image::maxPictureSide || pixels > pav::image::maxDecodedPixels)
        std::abort();
    // The first and last pixels are readable, so a short buffer shows up under ASan. Not every
    // pixel: a few bytes of GIF may rightly give a screen-sized canvas near the pixel limit.
    const uint32_t* argb = picture.pixels();
    volatile uint32_t ends = argb[0] ^ argb[pixels - 1];
    (void)ends;
    return 0;
}
