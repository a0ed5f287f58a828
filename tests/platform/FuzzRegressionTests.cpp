// Inputs the fuzz targets found, kept in fuzz/regressions/, and the seed pictures the
// decoders must still read after the fixes.
#include "fixtures/TestSupport.h"
#include "platform/image/PictureDecoder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::string fuzzFile(const std::string& name)
{
    return std::string(PAVRELLE_SOURCE_DIR) + "/fuzz/" + name;
}

long residentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct ChildDecoding {
    bool exited = false;
    bool decoded = false;
    long growthMegabytes = 0;
};

// Decodes in a fresh child process, which reports whether a picture came out and how far
// its peak resident memory rose above where it started, in steps of 8 MB.
ChildDecoding decodeInChild(const Bytes& bytes)
{
    const pid_t child = fork();
    if (child == 0) {
        const long before = residentKilobytes();
        const bool decoded = pav::image::decodePicture(bytes).has_value();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long steps = std::clamp((usage.ru_maxrss - before) / (8 * 1024), 0L, 126L);
        _exit(int(steps) * 2 + (decoded ? 1 : 0));
    }
    ChildDecoding result;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return result;
    result.exited = true;
    result.decoded = WEXITSTATUS(status) % 2 == 1;
    result.growthMegabytes = WEXITSTATUS(status) / 2 * 8;
    return result;
}

// A few hundred bytes that claim a picture of a quarter or more of the pixel limit: each
// used to cost a picture-sized buffer (and a progressive JPEG a whole-image coefficient
// buffer too) before its data ran out, seconds and a gigabyte per file. The arithmetic-coded
// JPEG even came back as a whole picture, its missing data made up of zeros.
TEST(FuzzRegressions, ShortFilesClaimingHugePicturesFailWithoutPictureSizedMemory)
{
    const std::vector<std::string> names = {
        "png-huge-claim.png",
        "jpeg-progressive-huge-claim.jpg",
        "gif-huge-screen-truncated-frame.gif",
        "gif-huge-screen-short-frame.gif",
        "jpeg-arithmetic-cut-off.jpg",
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const Bytes bytes = pav::test::readFileBytes(fuzzFile("regressions/loader/" + name));
        ASSERT_FALSE(bytes.empty());
        const ChildDecoding decoding = decodeInChild(bytes);
        ASSERT_TRUE(decoding.exited);
        EXPECT_FALSE(decoding.decoded) << "the file's data runs out long before its picture does";
        EXPECT_LT(decoding.growthMegabytes, 64) << "memory grew as if the claimed picture were there";
    }
}

// The bounds that refuse such files must not refuse real ones: every seed picture decodes
// to its full size.
TEST(FuzzRegressions, EverySeedPictureStillDecodes)
{
    struct Seed {
        std::string name;
        int width;
        int height;
    };
    const std::vector<Seed> seeds = {
        {"png-basn0g01.png", 32, 32},     {"png-basn0g16.png", 32, 32}, {"png-basn2c08.png", 32, 32},
        {"png-basn3p04.png", 32, 32},     {"png-basn4a08.png", 32, 32}, {"png-basn6a16.png", 32, 32},
        {"png-basi6a08.png", 32, 32},     {"png-basi3p02.png", 32, 32}, {"png-tbbn3p08.png", 32, 32},
        {"png-tp0n2c08.png", 32, 32},     {"png-s09i3p02.png", 9, 9},   {"jpeg-baseline.jpg", 16, 12},
        {"jpeg-progressive.jpg", 16, 12}, {"jpeg-gray.jpg", 16, 12},    {"jpeg-420.jpg", 16, 12},
        {"jpeg-cmyk.jpg", 16, 12},        {"jpeg-restart.jpg", 16, 12}, {"gif-transparent.gif", 10, 6},
        {"gif-interlaced.gif", 16, 12},   {"gif-small.gif", 16, 12},
    };
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.name);
        const auto picture
            = pav::image::decodePicture(pav::test::readFileBytes(fuzzFile("corpus/loader/" + seed.name)));
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->width, seed.width);
        EXPECT_EQ(picture->height, seed.height);
        EXPECT_EQ(picture->argb.size(), size_t(seed.width) * size_t(seed.height));
    }
}

} // namespace
