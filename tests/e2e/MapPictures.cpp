/*
 * Draws test map pictures from tiles made of four 8 × 8 blocks, whose colours come from the digits
 * of a kind number, and writes pictures as JPEG or GIF files through the support encoders. drawMap
 * picks each cell's kind from a seeded pseudo-random sequence, so the same plan always gives the
 * same picture.
 */
#include "e2e/MapPictures.h"
#include "support/GifBytes.h"
#include "support/JpegBytes.h"
#include "support/TestSupport.h"


#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace pav::test {

namespace {

constexpr uint32_t palette[] = { 0xFF2E7D32, 0xFF81C784, 0xFF1565C0, 0xFFFFD54F, 0xFF8D6E63, 0xFFECEFF1 };
// Number of palette entries; drawTile reads a kind's digits in this base.
constexpr int paletteSize = int(sizeof palette / sizeof palette[0]);

void fillBlock(BitmapData& picture, int left, int top, uint32_t color)
{
    for (int y = top; y < top + 8; ++y) {
        for (int x = left; x < left + 8; ++x)
            picture.setPixel32(x, y, color);
    }
}

} // namespace

BitmapDataPtr drawTile(int kind)
{
    auto tile = std::make_shared<BitmapData>(mapTileSize, mapTileSize, true, 0);
    for (int block = 0; block < 4; ++block) {
        // Block 0 is top-left, 1 top-right, 2 bottom-left and 3 bottom-right, and each takes the
        // next base-6 digit, lowest first, so kind 7 gives colour indices 1, 1, 0, 0. Digits past
        // the fourth are dropped, so kinds that differ only there draw the same tile.
        fillBlock(*tile, block % 2 * 8, block / 2 * 8, palette[kind % paletteSize]);
        kind /= paletteSize;
    }
    return tile;
}

BitmapDataPtr drawMap(const MapPlan& plan)
{
    const int width = plan.columns * mapTileSize + plan.extraWidth, height = plan.rows * mapTileSize + plan.extraHeight;
    // Whole tiles cover everything else, so this fill shows only in the extra strip.
    auto picture = std::make_shared<BitmapData>(width, height, true, palette[5]);
    unsigned state = plan.seed;
    for (int row = 0; row < plan.rows; ++row) {
        for (int column = 0; column < plan.columns; ++column) {
            // A linear congruential step; the high bits are used below because the low bits of
            // such a generator repeat in short cycles.
            state = state * 1103515245u + 12345u;
            auto tile = drawTile(plan.kinds[(state >> 16) % plan.kinds.size()]);
            picture->copyPixels(*tile, tile->rect(), Point { double(column * mapTileSize), double(row * mapTileSize) },
                nullptr, nullptr, false);
        }
    }
    return picture;
}

void writeJpegFile(const BitmapData& picture, const std::string& path)
{
    writeFileBytes(path, jpegBytes(picture, true));
}

void writeGifFile(const BitmapData& picture, const std::string& path)
{
    writeFileBytes(path, gifBytes(picture));
}

} // namespace pav::test
