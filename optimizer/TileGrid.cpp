#include "optimizer/TileGrid.h"

#include "platform/core/Error.h"

using namespace pav;

void TileGrid::copyCell(const Rectangle& cut, BitmapData& tile) const
{
    tile.copyPixels(m_picture, cut, Point{0, 0}, nullptr, nullptr, false);
}

bool TileGrid::coversEveryVisiblePixel() const
{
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

BitmapDataPtr layOutTileset(const std::vector<BitmapDataPtr>& tiles, int32_t tileSize, int64_t width)
{
    const int64_t ts = tileSize;
    const int64_t n = int64_t(tiles.size());
    if (n * ts < width)
        width = n * ts;
    const int64_t cols = width / ts;
    const int64_t rows = (n + cols - 1) / cols;
    if (rows * ts > INT32_MAX)
        throw Error("Invalid BitmapData");
    auto tileset = std::make_shared<BitmapData>(int(width), int(rows * ts), true, 0);
    for (int64_t i = 0; i < n; ++i) {
        const BitmapData& tile = *tiles[size_t(i)];
        tileset->copyPixels(tile, tile.rect(), Point{double(i % cols * ts), double(i / cols * ts)}, nullptr, nullptr,
                            false);
    }
    return tileset;
}
