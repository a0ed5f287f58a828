/*
 * Lays the unique tiles into one reserved pixel room, row by row as the job finds them, then cuts
 * that room down to the finished tileset. The constructor sizes and zeroes the room. follow places
 * the new tiles at the list's end and shares of the earlier ones. finish places what remains and
 * hands the pixels to a bitmap, after which the room holds nothing.
 */
#include "optimizer/TilesetLayout.h"

#include "platform/core/Error.h"
#include "platform/display/StreamingCopy.h"
#include "platform/image/PictureLimits.h"

#include <algorithm>
#include <new>

using namespace pav;

TilesetLayout::TilesetLayout(int32_t tileSize, int64_t width, size_t mostTiles, size_t earlierTiles)
    : m_tileSize(tileSize),
      m_width(width),
      m_earlierTiles(0),
      m_nextLater(earlierTiles)
{
    const int64_t ts = m_tileSize;
    if (ts < 1 || width < ts)
        throw Error("Invalid BitmapData");
    // No bitmap holds more tiles than it has pixels.
    const int64_t most = int64_t(std::min(mostTiles, size_t(image::maxPicturePixels)));
    if (most == 0)
        return;
    // With width 256, ts 16 and at most 5 tiles, the room is 80 wide with 5 columns and one row;
    // rows are also capped so that the room stays within one bitmap's pixels.
    m_stride = std::min(width, most * ts);
    m_columns = m_stride / ts;
    const int64_t rows = std::min((most + m_columns - 1) / m_columns, image::maxPicturePixels / (m_stride * ts));
    if (rows < 1)
        throw Error("Invalid BitmapData");
    try {
        m_pixels = zeroPixels(size_t(m_stride * rows * ts));
    } catch (const std::bad_alloc&) {
        throw Error("Invalid BitmapData");
    }
    m_capacity = size_t(std::min(most, rows * m_columns));
    // Later tiles are placed from position earlierTiles on and earlier ones from 0, so the two
    // counters never cross.
    m_earlierTiles = std::min(earlierTiles, m_capacity);
}

void TilesetLayout::follow(const TileList& list, size_t share)
{
    for (const size_t end = std::min(list.size(), m_capacity); m_nextLater < end; ++m_nextLater)
        place(m_nextLater, *list[m_nextLater]);
    for (const size_t end = m_nextEarlier + std::min(share, earlierLeft()); m_nextEarlier < end; ++m_nextEarlier)
        place(m_nextEarlier, *list[m_nextEarlier]);
    finishStreaming();
}

BitmapDataPtr TilesetLayout::finish(const TileList& list)
{
    const size_t count = list.size();
    if (count == 0 || !holds(count))
        throw Error("Invalid BitmapData");
    follow(list, earlierLeft());
    const int64_t ts = m_tileSize;
    // Three tiles of 16 at width 256 give a bitmap 48 wide and 16 high.
    const int64_t width = std::min(m_width, int64_t(count) * ts);
    PixelVector pixels = std::move(m_pixels);
    // With the capacity at 0, holds() answers false for any later list that is not empty.
    m_capacity = 0;
    try {
        if (width < m_stride) {
            // Fewer tiles than the room's first row holds: they all lie in that row.
            PixelVector narrowed;
            narrowed.reserve(size_t(width * ts));
            for (int64_t y = 0; y < ts; ++y) {
                const uint32_t* row = pixels.data() + size_t(y * m_stride);
                narrowed.insert(narrowed.end(), row, row + width);
            }
            return std::make_shared<BitmapData>(int(width), int(ts), true, std::move(narrowed));
        }
        const int64_t rows = (int64_t(count) + m_columns - 1) / m_columns;
        pixels.resize(size_t(m_stride * rows * ts));
        return std::make_shared<BitmapData>(int(m_stride), int(rows * ts), true, std::move(pixels));
    } catch (const std::bad_alloc&) {
        throw Error("Invalid BitmapData");
    }
}

void TilesetLayout::place(size_t index, const BitmapData& tile)
{
    const int64_t ts = m_tileSize;
    // With 5 columns, index 7 lies at column 2 of row 1, starting ts rows and 2·ts pixels into the
    // room.
    const int64_t column = int64_t(index) % m_columns, row = int64_t(index) / m_columns;
    // The tiles of the list are ts x ts; anything larger would be clipped to its cell.
    const int64_t tileWidth = tile.width();
    const int64_t width = std::min(tileWidth, ts), height = std::min(int64_t(tile.height()), ts);
    const uint32_t* from = tile.pixels();
    uint32_t* to = m_pixels.data() + size_t(row * ts * m_stride + column * ts);
    // The room is read only when the tileset is done, if ever by then still in a cache.
    for (int64_t y = 0; y < height; ++y)
        streamPixels(to + y * m_stride, from + y * tileWidth, size_t(width));
}
