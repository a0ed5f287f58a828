/*
 * Walks the whole tile-sized cells of a picture it only refers to, so the picture must outlive the
 * grid, and copies cells out as tiles.
 */
#include "optimizer/TileGrid.h"

using namespace pav;

void TileGrid::copyCell(const Rectangle& cut, BitmapData& tile) const
{
    tile.copyPixels(m_picture, cut, Point{0, 0}, nullptr, nullptr, false);
}

bool TileGrid::coversEveryVisiblePixel() const
{
    // With width 10, height 9 and ts 4, rows 0 to 7 are checked only at x 8 and 9, and row 8 in
    // full; without cells every pixel is checked.
    const int64_t coveredWidth = m_tileSize >= 1 ? m_width / m_tileSize * m_tileSize : 0;
    const int64_t coveredHeight = hasCells() ? m_height / m_tileSize * m_tileSize : 0;
    const uint32_t* pixels = m_picture.pixels();
    for (int64_t y = 0; y < m_height; ++y) {
        const uint32_t* row = pixels + y * m_width;
        for (int64_t x = y < coveredHeight ? coveredWidth : 0; x < m_width; ++x) {
            if ((row[x] >> 24) != 0)
                return false;
        }
    }
    return true;
}

BitmapDataPtr TileGrid::cutCell(const Rectangle& cut) const
{
    auto tile = std::make_shared<BitmapData>(m_tileSize, m_tileSize, true, 0);
    copyCell(cut, *tile);
    return tile;
}
