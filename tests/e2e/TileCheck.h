#pragma once

#include "platform/display/BitmapData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pav::test {

// A picture file as the program's own decoder reads it; null when it does not decode.
BitmapDataPtr decodePictureFile(const std::string& path);

// The whole tiles of a picture, row by row, left to right.
std::vector<BitmapDataPtr> cutTiles(const BitmapData& picture, int tileSize);
// Tiles are the same when every pixel is the same value or transparent in both.
bool sameTile(const BitmapData& a, const BitmapData& b);
// The tiles of the pictures, each kept once, in order of first appearance.
std::vector<BitmapDataPtr> distinctTiles(const std::vector<BitmapDataPtr>& pictures, int tileSize);

// Whether a map file's text names, cell by cell, a tileset tile equal to the picture's tile
// there, with one line per row and one cell per column of whole tiles.
::testing::AssertionResult mapMatchesPicture(
    const std::string& mapText, const BitmapData& picture, const std::vector<BitmapDataPtr>& tileset, int tileSize);

} // namespace pav::test
