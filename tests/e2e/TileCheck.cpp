/*
 * Checks a map file written by the program against the picture it came from. Pictures are decoded
 * and cut into whole square tiles, and tiles are compared pixel by pixel, with fully transparent
 * pixels counting as equal. distinctTiles builds a tileset in order of first appearance.
 * mapMatchesPicture parses the map text as lines of comma-separated tile indices and checks each
 * index against the tile at that cell. Any strip narrower than a tile at the right or bottom is
 * ignored throughout.
 */
#include "e2e/TileCheck.h"

#include "platform/image/PictureDecoder.h"
#include "platform/sys/FileSystem.h"
#include "support/TestSupport.h"

#include <sstream>

namespace pav::test {

namespace {

bool isIndex(const std::string& cell)
{
    // Accepts one to eight decimal digits with no leading zero, except "0" itself, so "07" is
    // rejected. Eight digits keep the value far below what stoul can hold.
    return !cell.empty() && cell.size() < 9 && cell.find_first_not_of("0123456789") == std::string::npos
        && (cell.size() == 1 || cell[0] != '0');
}

} // namespace

BitmapDataPtr decodePictureFile(const std::string& path)
{
    auto picture = image::decodePicture(sys::readFile(path));
    if (!picture)
        return nullptr;
    return std::make_shared<BitmapData>(picture->width, picture->height, true, std::move(picture->argb));
}

std::vector<BitmapDataPtr> cutTiles(const BitmapData& picture, int tileSize)
{
    std::vector<BitmapDataPtr> tiles;
    // Only whole tiles are cut: a 40 × 20 picture with size 16 gives two tiles, at x 0 and 16, and
    // drops the rest.
    for (int y = 0; y + tileSize <= picture.height(); y += tileSize) {
        for (int x = 0; x + tileSize <= picture.width(); x += tileSize) {
            auto tile = std::make_shared<BitmapData>(tileSize, tileSize, true, 0);
            tile->copyPixels(picture, Rectangle { double(x), double(y), double(tileSize), double(tileSize) },
                Point { 0, 0 }, nullptr, nullptr, false);
            tiles.push_back(tile);
        }
    }
    return tiles;
}

bool sameTile(const BitmapData& a, const BitmapData& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t p = a.getPixel32(x, y), q = b.getPixel32(x, y);
            // A difference counts only when either pixel has a non-zero alpha byte; two fully
            // transparent pixels match whatever their colour bits are.
            if (p != q && ((p >> 24) != 0 || (q >> 24) != 0))
                return false;
        }
    }
    return true;
}

std::vector<BitmapDataPtr> distinctTiles(const std::vector<BitmapDataPtr>& pictures, int tileSize)
{
    std::vector<BitmapDataPtr> distinct;
    for (const auto& picture : pictures) {
        for (const auto& tile : cutTiles(*picture, tileSize)) {
            bool known = false;
            // Each new tile is compared with every kept one, so the cost grows with the square of
            // the distinct count; the || stops calling sameTile after the first match.
            for (const auto& seen : distinct)
                known = known || sameTile(*seen, *tile);
            if (!known)
                distinct.push_back(tile);
        }
    }
    return distinct;
}

::testing::AssertionResult mapMatchesPicture(
    const std::string& mapText, const BitmapData& picture, const std::vector<BitmapDataPtr>& tileset, int tileSize)
{
    // Integer division drops the partial strip, which matches what cutTiles keeps.
    const int columns = picture.width() / tileSize, rows = picture.height() / tileSize;
    const auto lines = splitAt(mapText, '\n');
    if (int(lines.size()) != rows)
        return ::testing::AssertionFailure() << lines.size() << " lines for " << rows << " rows of tiles";
    const auto tiles = cutTiles(picture, tileSize);
    for (int row = 0; row < rows; ++row) {
        auto cells = splitAt(lines[size_t(row)], ',');
        // Every line but the last ends with the comma that follows its last cell.
        if (row + 1 < rows) {
            if (cells.empty() || !cells.back().empty())
                return ::testing::AssertionFailure()
                    << "line " << row << " does not end with a comma: " << lines[size_t(row)];
            cells.pop_back();
        }
        // The last line has no trailing comma, so its cells are counted as they are.
        if (int(cells.size()) != columns)
            return ::testing::AssertionFailure() << "line " << row << " has " << cells.size() << " cells for "
                                                 << columns << " columns: " << lines[size_t(row)];
        for (int column = 0; column < columns; ++column) {
            const std::string& cell = cells[size_t(column)];
            if (!isIndex(cell))
                return ::testing::AssertionFailure()
                    << "cell " << column << "," << row << " is no tile index: \"" << cell << "\"";
            // isIndex has already ruled out signs, spaces and numbers that are too long, so stoul
            // cannot throw here.
            const size_t index = std::stoul(cell);
            if (index >= tileset.size())
                return ::testing::AssertionFailure()
                    << "cell " << column << "," << row << " names tile " << index << " of " << tileset.size();
            // cutTiles lists tiles row by row, so with 3 columns the cell at column 2, row 1 is
            // tile 5.
            if (!sameTile(*tileset[index], *tiles[size_t(row * columns + column)]))
                return ::testing::AssertionFailure() << "cell " << column << "," << row << " names tile " << index
                                                     << ", which is not the picture's tile there";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace pav::test
