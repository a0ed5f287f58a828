/*
 * Tests pav::BitmapData, a grid of 32-bit ARGB pixels, through its public calls: single-pixel
 * reads and writes, clipped rectangle fills, copies between bitmaps with and without alpha
 * merging, cloning, disposal and size checks. Most cases build bitmaps with numbered(), whose
 * pixels all differ, so a pixel that lands in the wrong place shows as a mismatch. Copy results
 * are checked against expectedAfterCopy, a separate per-pixel model of the clipping that reads
 * from a second bitmap built the same way and left untouched. Opaque bitmaps must read alpha 0xFF
 * whatever alpha was written. A disposed bitmap or a bad size must throw pav::Error with the
 * message "Invalid BitmapData".
 */
#include "platform/core/Error.h"
#include "platform/display/BitmapData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using pav::BitmapData;
using pav::Point;
using pav::Rectangle;

// A bitmap whose every pixel is different: alpha 0xAA, the tag, x and y in the colour.
BitmapData numbered(int width, int height, uint32_t tag = 0x40, bool transparent = true)
{
    // Pixels are pushed row by row, so pixel (x, y) sits at index y * width + x. For tag 0x40, x 2
    // and y 1 the value is 0xAA400201. x and y get one byte each, so the pixels stay distinct only
    // while both sides are at most 256.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(0xAA000000u | (tag << 16) | (uint32_t(x) << 8) | uint32_t(y));
    // The vector is moved in, and the constructor checks its length against width times height
    // (see GivenPixelsMustMatchTheSize).
    return BitmapData(width, height, transparent, std::move(pixels));
}

// --- Reading and writing pixels ---

TEST(BitmapData, TransparentBitmapsKeepEveryValueExactly)
{
    // The four-argument constructor fills every pixel with the colour. getPixel drops the alpha
    // byte, while getPixel32 keeps it.
    BitmapData bitmap(3, 2, true, 0x80112233);
    EXPECT_EQ(bitmap.getPixel32(0, 0), 0x80112233u);
    EXPECT_EQ(bitmap.getPixel(2, 1), 0x112233u);

    // The values include fully clear pixels with colour bits set and a half alpha, so a
    // transparent bitmap must store the channels exactly as given rather than alter them by alpha.
    const std::vector<uint32_t> values = {0x00000000, 0x00FFFFFF, 0x01020304, 0x7F808182, 0xFFFFFFFF};
    for (uint32_t value : values) {
        SCOPED_TRACE(value);
        bitmap.setPixel32(1, 1, value);
        EXPECT_EQ(bitmap.getPixel32(1, 1), value);
        EXPECT_EQ(bitmap.getPixel(1, 1), value & 0xFFFFFF);
    }
    EXPECT_TRUE(bitmap.transparent());
}

TEST(BitmapData, OpaqueBitmapsReadAlphaFF)
{
    // Alpha 0x00 in the colour still reads back as 0xFF, whether it comes from the constructor,
    // setPixel32, fillRect or the vector constructor.
    BitmapData filled(2, 2, false, 0x00123456);
    EXPECT_FALSE(filled.transparent());
    EXPECT_EQ(filled.getPixel32(1, 1), 0xFF123456u);

    filled.setPixel32(0, 0, 0x00ABCDEF);
    EXPECT_EQ(filled.getPixel32(0, 0), 0xFFABCDEFu);
    filled.fillRect({0, 0, 2, 1}, 0x10FEDCBA);
    EXPECT_EQ(filled.getPixel32(1, 0), 0xFFFEDCBAu);

    BitmapData given(2, 1, false, std::vector<uint32_t>{0x00000001, 0x80000002});
    EXPECT_EQ(given.getPixel32(0, 0), 0xFF000001u);
    EXPECT_EQ(given.getPixel32(1, 0), 0xFF000002u);
}

TEST(BitmapData, PixelsOutsideReadZeroAndIgnoreWrites)
{
    BitmapData bitmap(2, 2, false, 0xFFFFFFFF);
    // Each pair lies outside on one side only, except the last, which uses the integer extremes on
    // both axes.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {INT_MIN, INT_MAX}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(bitmap.getPixel32(x, y), 0u);
        EXPECT_EQ(bitmap.getPixel(x, y), 0u);
        // Writes outside must change nothing; the loop below checks that all four pixels still
        // hold 0xFFFFFFFF.
        bitmap.setPixel32(x, y, 0xFF000000);
    }
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(bitmap.getPixel32(x, y), 0xFFFFFFFFu);
}

TEST(BitmapData, FillRectIsClippedToTheBitmap)
{
    struct Case {
        std::string name;
        Rectangle area;
        int left, top, right, bottom; // the filled pixels, right and bottom excluded
    };
    // Rectangles are x, y, width and height as doubles, and the expected bounds are half-open. For
    // example, {-2, -3, 4, 5} spans x -2 to 2 and y -3 to 2, which clips to pixels 0 and 1 on both
    // axes, giving 0, 0, 2, 2. A NaN coordinate must fill nothing.
    std::vector<Case> cases = {
        {"inside", {1, 1, 2, 2}, 1, 1, 3, 3},
        {"over the left and top", {-2, -3, 4, 5}, 0, 0, 2, 2},
        {"over the right and bottom", {3, 2, 10, 10}, 3, 2, 5, 4},
        {"the whole and more", {-100, -100, 1000, 1000}, 0, 0, 5, 4},
        {"left of the bitmap", {-10, 0, 5, 4}, 0, 0, 0, 0},
        {"right of the bitmap", {5, 0, 3, 4}, 0, 0, 0, 0},
        {"far right of the bitmap", {1000, 0, 3, 4}, 0, 0, 0, 0},
        {"below the bitmap", {0, 4, 5, 4}, 0, 0, 0, 0},
        {"empty", {1, 1, 0, 0}, 0, 0, 0, 0},
        {"huge coordinates", {-1e300, -1e300, 1e301, 1e301}, 0, 0, 5, 4},
        {"not a number", {std::nan(""), 0, 2, 2}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh, fully clear bitmap, so only that case's fill can produce
        // 0xFF00FF00.
        BitmapData bitmap(5, 4, true, 0);
        bitmap.fillRect(c.area, 0xFF00FF00);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                // The expected rectangle is half-open: left and top are included, right and bottom
                // are excluded.
                bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                EXPECT_EQ(bitmap.getPixel32(x, y), inside ? 0xFF00FF00u : 0u) << x << "," << y;
            }
        }
    }
}

// --- copyPixels ---

struct CopyCase {
    // The region read from the source bitmap, in source coordinates.
    std::string name;
    Rectangle sourceRect;
    // Where the top-left corner of sourceRect lands in the destination.
    Point dest;
};

// What copyPixels must leave: each destination pixel that a source pixel inside both the
// source rectangle and the source bitmap lands on takes that pixel; the others keep theirs.
uint32_t expectedAfterCopy(const BitmapData& source, const BitmapData& before, const CopyCase& c, int x, int y)
{
    // Maps a destination pixel back to the source: the rectangle's corner lands on dest, so
    // destination (x, y) reads source (rect.x + x - dest.x, rect.y + y - dest.y). For rect {-2,
    // -1, 4, 3} and dest {3, 3}, destination (5, 4) reads source (0, 0).
    double sx = c.sourceRect.x + (x - c.dest.x);
    double sy = c.sourceRect.y + (y - c.dest.y);
    bool inRect
        = sx >= c.sourceRect.x && sx < c.sourceRect.right() && sy >= c.sourceRect.y && sy < c.sourceRect.bottom();
    // The source pixel must lie both in the rectangle and in the source bitmap; otherwise the
    // destination keeps the value it had before the copy.
    bool inSource = sx >= 0 && sy >= 0 && sx < source.width() && sy < source.height();
    // The conditional calls source.getPixel32 only when both tests pass, so int() is applied only
    // to coordinates inside the source.
    return inRect && inSource ? source.getPixel32(int(sx), int(sy)) : before.getPixel32(x, y);
}

TEST(BitmapDataCopyPixels, ClipsAtEveryEdgeOfBothBitmaps)
{
    std::vector<CopyCase> cases = {
        {"whole source inside", {0, 0, 4, 3}, {2, 1}},
        {"part of the source", {1, 1, 2, 2}, {0, 0}},
        {"negative source position", {-2, -1, 4, 3}, {3, 3}},
        {"source rectangle past the right and bottom", {2, 1, 10, 10}, {0, 0}},
        {"negative destination", {0, 0, 4, 3}, {-2, -1}},
        {"destination past the right and bottom", {0, 0, 4, 3}, {6, 4}},
        {"both negative", {-1, -1, 3, 3}, {-1, -1}},
        {"source rectangle wholly outside the source", {5, 5, 2, 2}, {0, 0}},
        {"destination wholly outside", {0, 0, 4, 3}, {8, 0}},
        {"destination wholly above", {0, 0, 4, 3}, {0, -3}},
        {"empty rectangle", {0, 0, 0, 3}, {0, 0}},
        {"negative width", {3, 0, -2, 3}, {0, 0}},
        {"huge rectangle", {0, 0, 1e30, 1e30}, {1, 1}},
        {"huge negative origin", {-1e30, -1e30, 2e30, 2e30}, {0, 0}},
    };
    // The source uses tag 0x40 and the destination tag 0x99, so a copied pixel can never equal an
    // untouched one.
    const BitmapData source = numbered(4, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapData dest = numbered(8, 6, 0x99);
        // Built the same way as dest, to record what each pixel held before the copy.
        const BitmapData before = numbered(8, 6, 0x99);
        dest.copyPixels(source, c.sourceRect, c.dest);
        // ASSERT_EQ ends the whole test at the first wrong pixel, so a broken clip cannot flood
        // the output with up to 48 failures per case.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(dest.getPixel32(x, y), expectedAfterCopy(source, before, c, x, y)) << x << "," << y;
    }
}

TEST(BitmapDataCopyPixels, WithoutMergeAlphaTheSourceReplacesAlphaToo)
{
    BitmapData dest(2, 1, true, 0xFFFF0000);
    BitmapData source(2, 1, true, std::vector<uint32_t>{0x4000FF00, 0x00000000});
    // Without mergeAlpha the copy is a plain replacement, so even a pixel with alpha 0 overwrites
    // the opaque red.
    dest.copyPixels(source, source.rect(), {0, 0});
    EXPECT_EQ(dest.getPixel32(0, 0), 0x4000FF00u);
    EXPECT_EQ(dest.getPixel32(1, 0), 0x00000000u);
}

TEST(BitmapDataCopyPixels, MergeAlphaBlendsOverTheDestination)
{
    BitmapData dest(3, 1, true, 0xFFFF0000);
    BitmapData source(3, 1, true, std::vector<uint32_t>{0x8000FF00, 0x00000000, 0xFF0000FF});
    // The two nullptr arguments are the alpha bitmap and its point, which must stay null (see
    // AnAlphaBitmapIsRefused). The final true turns on alpha merging.
    dest.copyPixels(source, source.rect(), {0, 0}, nullptr, nullptr, true);
    // Green at alpha 0x80 over opaque red gives roughly half of each: red near 127 and green near
    // 128, with alpha staying 0xFF. The tolerance of one allows either rounding.
    uint32_t half = dest.getPixel32(0, 0);
    EXPECT_EQ(half >> 24, 0xFFu);
    EXPECT_NEAR(double((half >> 16) & 0xFF), 127, 1);
    EXPECT_NEAR(double((half >> 8) & 0xFF), 128, 1);
    EXPECT_EQ(half & 0xFF, 0u);
    EXPECT_EQ(dest.getPixel32(1, 0), 0xFFFF0000u); // a clear pixel leaves the destination
    EXPECT_EQ(dest.getPixel32(2, 0), 0xFF0000FFu); // an opaque one replaces it

    // Over a clear destination the source comes out as it was.
    BitmapData clear(1, 1, true, 0x00000000);
    // Over a destination with alpha 0, the merge must return 0x80336699 exactly, alpha and colour
    // alike.
    BitmapData partial(1, 1, true, 0x80336699);
    clear.copyPixels(partial, partial.rect(), {0, 0}, nullptr, nullptr, true);
    EXPECT_EQ(clear.getPixel32(0, 0), 0x80336699u);
}

TEST(BitmapDataCopyPixels, OpaqueBitmapsStayOpaqueEitherWay)
{
    // An opaque destination keeps alpha 0xFF even when a partly clear pixel is copied in.
    BitmapData opaqueDest(1, 1, false, 0xFF000000);
    BitmapData partial(1, 1, true, 0x20ABCDEF);
    opaqueDest.copyPixels(partial, partial.rect(), {0, 0});
    EXPECT_EQ(opaqueDest.getPixel32(0, 0), 0xFFABCDEFu);

    // An opaque source reads as alpha 0xFF, so it sets alpha 0xFF in a transparent destination.
    BitmapData transparentDest(1, 1, true, 0x00000000);
    BitmapData opaqueSource(1, 1, false, 0x00123456);
    transparentDest.copyPixels(opaqueSource, opaqueSource.rect(), {0, 0});
    EXPECT_EQ(transparentDest.getPixel32(0, 0), 0xFF123456u);
}

TEST(BitmapDataCopyPixels, CopyingOverlappingAreasOfOneBitmapReadsTheOldPixels)
{
    // The same check runs for both transparency modes.
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        BitmapData bitmap = numbered(3, 3, 0x40, transparent);
        const BitmapData before = numbered(3, 3, 0x40, transparent);
        // Down and right by one: each row is read after the row above it was written.
        bitmap.copyPixels(bitmap, {0, 0, 2, 2}, {1, 1});
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                // The 2x2 area starting at (1, 1) takes the old pixel one up and one left. For
                // example, (2, 2) must hold the old (1, 1), not the value the copy already wrote
                // there from (0, 0).
                uint32_t expected = x >= 1 && y >= 1 ? before.getPixel32(x - 1, y - 1) : before.getPixel32(x, y);
                EXPECT_EQ(bitmap.getPixel32(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(BitmapDataCopyPixels, AnAlphaBitmapIsRefused)
{
    // Passing an alpha bitmap and its point must throw pav::Error rather than be ignored.
    BitmapData dest(2, 2), source(2, 2), alpha(2, 2);
    Point origin{0, 0};
    EXPECT_THROW(dest.copyPixels(source, source.rect(), origin, &alpha, &origin), pav::Error);
}

// Counts the pixels that are not `value`.
size_t pixelsOtherThan(const BitmapData& bitmap, uint32_t value)
{
    // Reads the raw buffer as width * height consecutive 32-bit values, with the count computed in
    // size_t.
    const uint32_t* pixels = bitmap.pixels();
    return size_t(std::count_if(pixels, pixels + size_t(bitmap.width()) * size_t(bitmap.height()),
                                [&](uint32_t pixel) { return pixel != value; }));
}

// A new bitmap of fill colour 0 skips its fill only where its memory is freshly mapped; memory
// that comes back from the heap is filled all the same. Each size is first taken and given back
// full of ones, so that an allocator handing the same block out again would show.
TEST(BitmapData, NewBitmapsHoldTheirFillColourOnFreshAndOnUsedMemory)
{
    struct Case {
        const char* name;
        int width;
        int height;
    };
    // 512 x 1024 pixels at four bytes each is exactly 2 MiB. The other sizes sit at 1 KiB, just
    // below 2 MiB, and at 16 MiB.
    const std::vector<Case> cases = {
        {"a tile", 16, 16},
        {"just below a mapped block", 512, 1023},
        {"exactly a mapped block of 2 MiB", 512, 1024},
        {"16 MiB", 2048, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two rounds, so that the second zero bitmap is also allocated after the first one has
        // been freed.
        for (int turn = 0; turn < 2; ++turn) {
            {
                // The inner scope destroys this bitmap at once, leaving its block of ones free for
                // the next allocation.
                BitmapData used(c.width, c.height, true, 0xFFFFFFFF);
            }
            BitmapData zero(c.width, c.height, true, 0);
            EXPECT_EQ(pixelsOtherThan(zero, 0), 0u);
        }
        {
            BitmapData used(c.width, c.height, true, 0xFFFFFFFF);
        }
        // Opaque and non-zero fills are also checked after a block of ones has been freed. Each
        // must fill every pixel whatever the memory held.
        EXPECT_EQ(pixelsOtherThan(BitmapData(c.width, c.height, false, 0), 0xFF000000u), 0u) << "opaque";
        EXPECT_EQ(pixelsOtherThan(BitmapData(c.width, c.height, true, 0x00000001), 0x00000001u), 0u);
        {
            BitmapData used(c.width, c.height, true, 0xFFFFFFFF);
        }
        // zeroPixels is checked on its own, after one more block of ones has been freed; every
        // element must read zero.
        const pav::PixelVector pixels = pav::zeroPixels(size_t(c.width) * size_t(c.height));
        EXPECT_EQ(size_t(std::count(pixels.begin(), pixels.end(), 0u)), pixels.size());
    }
}

// --- Copies, disposal and sizes ---

TEST(BitmapData, CloneIsIndependent)
{
    // clone returns a pointer-like handle. The copy must match the original's width, height,
    // transparency and every pixel.
    BitmapData original = numbered(3, 3);
    auto copy = original.clone();
    ASSERT_EQ(copy->width(), 3);
    ASSERT_EQ(copy->height(), 3);
    EXPECT_TRUE(copy->transparent());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(copy->getPixel32(x, y), original.getPixel32(x, y));

    // A write on either side must not show through on the other, so the two cannot share one pixel
    // buffer.
    copy->setPixel32(0, 0, 0x12345678);
    EXPECT_EQ(original.getPixel32(0, 0), numbered(3, 3).getPixel32(0, 0));
    original.setPixel32(1, 1, 0x87654321);
    EXPECT_NE(copy->getPixel32(1, 1), 0x87654321u);
    // Disposing the original must leave the clone usable.
    original.dispose();
    EXPECT_EQ(copy->getPixel32(0, 0), 0x12345678u);

    // Opacity is carried over too: a clone of an opaque bitmap is opaque.
    BitmapData opaque(1, 1, false, 0x00FFFFFF);
    EXPECT_FALSE(opaque.clone()->transparent());
}

TEST(BitmapData, EveryUseAfterDisposeRaises)
{
    BitmapData other(2, 2);
    // The list covers every public call, including an out-of-bounds getPixel that would otherwise
    // just return 0, and copyPixels in both directions.
    std::vector<std::pair<std::string, std::function<void(BitmapData&)>>> uses = {
        {"width", [](BitmapData& b) { (void)b.width(); }},
        {"height", [](BitmapData& b) { (void)b.height(); }},
        {"rect", [](BitmapData& b) { (void)b.rect(); }},
        {"getPixel32", [](BitmapData& b) { (void)b.getPixel32(0, 0); }},
        {"getPixel outside", [](BitmapData& b) { (void)b.getPixel(-1, -1); }},
        {"setPixel32", [](BitmapData& b) { b.setPixel32(0, 0, 0); }},
        {"fillRect",
         [](BitmapData& b) {
             b.fillRect({0, 0, 1, 1}, 0);
         }},
        {"copyPixels into it",
         [&](BitmapData& b) {
             b.copyPixels(other, other.rect(), {0, 0});
         }},
        {"copyPixels from it",
         [&](BitmapData& b) {
             // Here the disposed bitmap is the source, and the healthy other bitmap is the
             // destination.
             other.copyPixels(b, {0, 0, 1, 1}, {0, 0});
         }},
        {"clone", [](BitmapData& b) { (void)b.clone(); }},
        {"pixels", [](BitmapData& b) { (void)b.pixels(); }},
        {"const pixels", [](BitmapData& b) { (void)static_cast<const BitmapData&>(b).pixels(); }},
    };
    for (const auto& [name, use] : uses) {
        SCOPED_TRACE(name);
        // A fresh bitmap for each use, so each disposal affects only one case.
        BitmapData bitmap(2, 2);
        EXPECT_FALSE(bitmap.disposed());
        bitmap.dispose();
        EXPECT_TRUE(bitmap.disposed());
        // ADD_FAILURE marks the test as failed without leaving the loop. The pav::Error must carry
        // exactly "Invalid BitmapData"; other exception types are not caught here.
        try {
            use(bitmap);
            ADD_FAILURE() << "no error";
        } catch (const pav::Error& error) {
            EXPECT_EQ(error.message, "Invalid BitmapData");
        }
    }
}

TEST(BitmapData, InvalidSizesRaiseInsteadOfCrashing)
{
    // The list has zero and negative sides, then three sizes whose byte count at four bytes per
    // pixel does not fit in a 32-bit int. For example, 32768 x 32768 is 2^30 pixels, or 2^32
    // bytes.
    const std::vector<std::pair<int, int>> sizes = {
        {0, 1}, {1, 0}, {0, 0}, {-1, 5}, {5, -1}, {INT_MIN, 1}, {INT_MAX, INT_MAX}, {1 << 15, 1 << 15}, {1, INT_MAX},
    };
    for (auto [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        try {
            BitmapData bitmap(width, height);
            ADD_FAILURE() << "made a bitmap";
        } catch (const pav::Error& error) {
            EXPECT_EQ(error.message, "Invalid BitmapData");
        }
        // Any pav::Error passes this check, since an empty vector would also fail the length
        // match.
        EXPECT_THROW(BitmapData(width, height, true, std::vector<uint32_t>{}), pav::Error);
    }
}

TEST(BitmapData, GivenPixelsMustMatchTheSize)
{
    // Exactly width * height values are accepted; one fewer or one more throws.
    EXPECT_THROW(BitmapData(2, 2, true, std::vector<uint32_t>(3)), pav::Error);
    EXPECT_THROW(BitmapData(2, 2, true, std::vector<uint32_t>(5)), pav::Error);
    EXPECT_NO_THROW(BitmapData(2, 2, true, std::vector<uint32_t>(4)));
}

} // namespace
