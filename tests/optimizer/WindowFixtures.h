#pragma once

// Helpers shared by the tests of the window: picture files and the trace line of a failed load.

#include "platform/display/BitmapData.h"
#include "platform/render/Screenshot.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace pav::test {

inline void writePicture(const std::string& path, int width, int height, uint32_t color = 0xFF3366CC)
{
    render::writePngFile(BitmapData(width, height, true, color), path);
}

// The line of optimizer/Main.cpp where OnError writes its trace, read from the source itself so
// the tests follow the code without hard-coding a number.
inline int onErrorTraceLine()
{
    std::ifstream source(std::string(PAVRELLE_SOURCE_DIR) + "/optimizer/Main.cpp");
    std::string line;
    for (int number = 1; std::getline(source, line); ++number) {
        if (line.find("MAIN_TRACE(\"Error: \"") != std::string::npos)
            return number;
    }
    ADD_FAILURE() << "OnError's trace call not found in optimizer/Main.cpp";
    return -1;
}

// What OnError writes to standard output for a failure with this text.
inline std::string errorTrace(const std::string& failure)
{
    return "Main:" + std::to_string(onErrorTraceLine()) + ": Error: " + failure + "\n";
}

} // namespace pav::test
