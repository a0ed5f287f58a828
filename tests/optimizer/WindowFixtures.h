#pragma once

// Helpers shared by the tests of the window: picture files and the trace line of a failed load.

#include "platform/display/BitmapData.h"
#include "platform/image/PngFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pav::test {

inline void writePicture(const std::string& path, int width, int height, uint32_t color = 0xFF3366CC)
{
    image::writePngFile(BitmapData(width, height, true, color), path);
}

// Whether the output is the one trace line OnError writes for a failure with this text:
// "Main:", the line of the source that writes it, ": Error: ", the text and a line feed.
inline ::testing::AssertionResult isErrorTrace(const std::string& output, const std::string& failure)
{
    const std::string rest = ": Error: " + failure + "\n";
    const size_t digits = output.starts_with("Main:") ? output.find_first_not_of("0123456789", 5) : 0;
    if (digits > 5 && digits != std::string::npos && output.compare(digits, std::string::npos, rest) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "traced \"" << output << "\", not Main:LINE" << rest;
}

} // namespace pav::test
