#pragma once

#include "platform/display/BitmapData.h"

#include <string>
#include <vector>

namespace pav::test {

constexpr int mapTileSize = 16;

// A map picture of whole tiles, each made of four flat 8 × 8 blocks (so that a JPEG of it
// stays close to its colours), plus an optional strip at the right and bottom that is less
// than a tile.
struct MapPlan {
    int columns;
    int rows;
    // The tile kinds the map draws from; which cell gets which is mixed by the seed.
    std::vector<int> kinds;
    unsigned seed;
    int extraWidth = 0;
    int extraHeight = 0;
};

// One tile of a kind: the kind's digits pick the colours of its four blocks.
BitmapDataPtr drawTile(int kind);
BitmapDataPtr drawMap(const MapPlan& plan);

// Raise std::runtime_error on failure.
void writeJpegFile(const BitmapData& picture, const std::string& path);
// A GIF can hold the picture exactly only with at most 256 colours.
void writeGifFile(const BitmapData& picture, const std::string& path);

} // namespace pav::test
