#include "platform/display/StreamingCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Every count up to a few blocks of four, into memory of every alignment: the copy is exact and
// writes nothing beside it.
TEST(StreamingCopy, CopiesExactlyTheGivenPixelsWhateverTheAlignment)
{
    std::vector<uint32_t> from(40);
    for (size_t i = 0; i < from.size(); ++i)
        from[i] = 0x01020304u * uint32_t(i + 1);
    for (size_t offset = 0; offset < 4; ++offset) {
        for (size_t count = 0; count <= 13; ++count) {
            SCOPED_TRACE("offset " + std::to_string(offset) + ", count " + std::to_string(count));
            alignas(16) uint32_t to[24];
            std::fill(std::begin(to), std::end(to), 0xDEADBEEFu);
            pav::streamPixels(to + offset, from.data() + 1, count);
            pav::finishStreaming();
            for (size_t i = 0; i < 24; ++i) {
                const bool copied = i >= offset && i < offset + count;
                EXPECT_EQ(to[i], copied ? from[i - offset + 1] : 0xDEADBEEFu) << "at " << i;
            }
        }
    }
}

} // namespace
