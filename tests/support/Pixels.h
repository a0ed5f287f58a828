#pragma once

// Picture checks for renderer tests: exact comparison with the pictures left on disk when
// they differ, and the extent of the pixels that match a condition.

#include "platform/display/BitmapData.h"
#include "platform/image/PngFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pav::test {

// Where pictures written by tests go: the build's screenshots folder when the build names
// one, the system's temporary folder otherwise.
inline std::filesystem::path screenshotFolder()
{
#ifdef PAVRELLE_SCREENSHOT_DIR
    std::filesystem::path folder = PAVRELLE_SCREENSHOT_DIR;
#else
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "pavrelle-screenshots";
#endif
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string hexColor(uint32_t color)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", color);
    return text;
}

inline int channelDistance(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        largest = std::max(largest, d);
    }
    return largest;
}

// Equal when every pixel's channels differ by at most tolerance. On a difference both
// pictures are written as NAME-actual.png and NAME-expected.png, and the first wrong pixel
// is named.
inline ::testing::AssertionResult samePixels(const BitmapData& actual, const BitmapData& expected, const std::string& name,
                                             int tolerance = 0)
{
    if (actual.width() != expected.width() || actual.height() != expected.height()) {
        return ::testing::AssertionFailure() << name << ": size " << actual.width() << "x" << actual.height()
                                             << ", expected " << expected.width() << "x" << expected.height();
    }
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            uint32_t got = actual.getPixel32(x, y), wanted = expected.getPixel32(x, y);
            if (channelDistance(got, wanted) <= tolerance)
                continue;
            auto folder = screenshotFolder() / "failures";
            std::filesystem::create_directories(folder);
            auto actualFile = (folder / (name + "-actual.png")).string();
            auto expectedFile = (folder / (name + "-expected.png")).string();
            image::writePngFile(actual, actualFile);
            image::writePngFile(expected, expectedFile);
            return ::testing::AssertionFailure() << name << ": first wrong pixel (" << x << ", " << y << ") is "
                                                 << hexColor(got) << ", expected " << hexColor(wanted) << "; see "
                                                 << actualFile << " and " << expectedFile;
        }
    }
    return ::testing::AssertionSuccess();
}

// An inclusive box of pixel positions.
struct PixelBox {
    int left;
    int top;
    int right;
    int bottom;
    bool operator==(const PixelBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PixelBox& box)
{
    return out << "columns " << box.left << ".." << box.right << ", rows " << box.top << ".." << box.bottom;
}

using PixelTest = std::function<bool(uint32_t)>;

// The smallest box holding every pixel that passes the test, or none when no pixel does.
inline std::optional<PixelBox> extentOf(const BitmapData& bitmap, const PixelTest& test)
{
    std::optional<PixelBox> box;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if (!test(bitmap.getPixel32(x, y)))
                continue;
            if (!box)
                box = PixelBox{x, y, x, y};
            box->left = std::min(box->left, x);
            box->top = std::min(box->top, y);
            box->right = std::max(box->right, x);
            box->bottom = std::max(box->bottom, y);
        }
    }
    return box;
}

inline int countPixels(const BitmapData& bitmap, const PixelTest& test)
{
    int count = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            count += test(bitmap.getPixel32(x, y)) ? 1 : 0;
    return count;
}

inline PixelTest colorIs(uint32_t rgb)
{
    return [rgb](uint32_t pixel) { return (pixel & 0xFFFFFF) == (rgb & 0xFFFFFF); };
}

// Darker than mid grey on every channel, as anti-aliased black text's inner pixels are.
inline bool isDark(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80;
}

} // namespace pav::test
