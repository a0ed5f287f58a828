#include "fixtures/optimizer/TilePictures.h"

#include "optimizer/TilesetLayout.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pav::test {
namespace {

// Tiles whose every pixel tells tile and place apart; tile 3 is all 0 and tile 5 fully
// transparent with colour bits under its alpha 0, which a layout copies as they are.
std::vector<BitmapDataPtr> tiles(int count, int ts)
{
    std::vector<BitmapDataPtr> list;
    for (int i = 0; i < count; ++i) {
        list.push_back(pictureOf(ts, ts, [&](int x, int y) {
            if (i == 3)
                return 0u;
            const uint32_t colour = uint32_t(i) << 16 | uint32_t(y) << 8 | uint32_t(x);
            return (i == 5 ? 0u : 0xFF000000u) | colour;
        }));
    }
    return list;
}

// The layout as the append makes it: the list grows a few tiles at a time, each step followed
// by a share of the earlier tiles, then the rest at the end.
BitmapDataPtr laidOutInSteps(const std::vector<BitmapDataPtr>& all, int ts, int width, size_t earlier, size_t most,
                             size_t step, size_t share)
{
    TilesetLayout layout(ts, width, most, earlier);
    std::vector<BitmapDataPtr> list(all.begin(), all.begin() + ptrdiff_t(earlier));
    while (list.size() < all.size()) {
        const size_t next = std::min(all.size(), list.size() + step);
        list.insert(list.end(), all.begin() + ptrdiff_t(list.size()), all.begin() + ptrdiff_t(next));
        layout.follow(list, share);
    }
    layout.follow(list, share);
    return layout.finish(list);
}

TEST(TilesetLayout, LaysOutEveryTileWhereTheWholeListAtOnceWouldPutIt)
{
    struct Case {
        const char* name;
        int count;
        int ts;
        int width;
    };
    const std::vector<Case> cases = {
        {"a partial last row", 30, 8, 200},
        {"a strip on the right of every row", 30, 8, 205},
        {"whole rows only", 50, 8, 200},
        {"fewer tiles than a row holds", 10, 8, 200},
        {"as many tiles as a row holds, with a strip", 25, 8, 205},
        {"one tile", 1, 8, 8},
        {"three-pixel tiles", 7, 3, 10},
        // 600 tiles of 40 pixels: room in a mapped block rather than on the heap.
        {"a tileset of 4 MB", 600, 40, 1000},
    };
    for (const auto& c : cases) {
        const auto all = tiles(c.count, c.ts);
        const auto expected = tilesLaidOut(all, c.ts, c.width);
        const size_t count = size_t(c.count);
        struct Way {
            size_t earlier, most, step, share;
        };
        for (const Way& way : {Way{0, count, 1, 0}, Way{0, count + 17, 4, 0}, Way{count / 2, count, 3, 2},
                               Way{count, count, 1, 1}, Way{count, 3 * count, 1, 0}}) {
            SCOPED_TRACE(std::string(c.name) + ": " + std::to_string(way.earlier) + " earlier, room for "
                         + std::to_string(way.most) + ", steps of " + std::to_string(way.step) + ", shares of "
                         + std::to_string(way.share));
            const auto tileset = laidOutInSteps(all, c.ts, c.width, way.earlier, way.most, way.step, way.share);
            ASSERT_EQ(tileset->width(), expected->width());
            ASSERT_EQ(tileset->height(), expected->height());
            EXPECT_TRUE(tileset->transparent());
            EXPECT_EQ(pixelsOf(*tileset), pixelsOf(*expected));
        }
    }
}

TEST(TilesetLayout, TheRoomHoldsTheMostTilesAndNoMore)
{
    const auto all = tiles(31, 8);
    TilesetLayout layout(8, 200, 30, 0);
    EXPECT_TRUE(layout.holds(30));
    EXPECT_FALSE(layout.holds(31));
    // What the room cannot hold is not laid out, and the tileset of it is refused.
    layout.follow(all, 0);
    EXPECT_THROW(layout.finish(all), Error);

    TilesetLayout empty(8, 200, 0, 0);
    EXPECT_FALSE(empty.holds(1));
    EXPECT_THROW(empty.finish({}), Error);
}

TEST(TilesetLayout, SharesOfTheEarlierTilesCountDown)
{
    const auto all = tiles(10, 8);
    TilesetLayout layout(8, 200, 12, 10);
    EXPECT_EQ(layout.earlierLeft(), 10u);
    layout.follow(all, 4);
    EXPECT_EQ(layout.earlierLeft(), 6u);
    layout.follow(all, 100);
    EXPECT_EQ(layout.earlierLeft(), 0u);
    EXPECT_EQ(pixelsOf(*layout.finish(all)), pixelsOf(*tilesLaidOut(all, 8, 200)));
}

} // namespace
} // namespace pav::test
