#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/LargeAllocation.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The tileset the append job lays out from the list of unique tiles: `width` pixels wide, or
// narrowed to the tiles when they fill less; with cols = width / ts, tile i lies at column
// i mod cols and row i / cols, and what no tile covers stays transparent.
//
// Room for the most tiles the job can reach is reserved at the start, so the job can lay each
// tile out as it finds it and growing never moves what is there. The room is freshly mapped
// memory (zero already), and what no tile reaches is never touched.
class TilesetLayout {
public:
    using TileList = std::vector<pav::BitmapDataPtr>;

    // Room for a list of up to `mostTiles` tiles, or for as many as one bitmap can hold; the
    // list's first `earlierTiles` are laid out only as follow() asks for shares of them.
    // Needs tileSize >= 1 and width >= tileSize. Raises Error when the room cannot be had: not
    // one row of it fits a bitmap, or the memory runs out.
    TilesetLayout(int32_t tileSize, int64_t width, size_t mostTiles, size_t earlierTiles);

    // Whether the room holds a list of `count` tiles.
    bool holds(size_t count) const { return count <= m_capacity; }
    // The earlier tiles not laid out yet.
    size_t earlierLeft() const { return m_earlierTiles - m_nextEarlier; }

    // Lays out the tiles that `list` gained since the last call (as many as the room holds),
    // then the next `share` of the earlier ones.
    void follow(const TileList& list, size_t share);
    // Lays out the rest of `list`, which the room must hold (and which is not empty), and hands
    // over the tileset; the room is gone afterwards. Raises Error when the bitmap cannot be made.
    pav::BitmapDataPtr finish(const TileList& list);

private:
    void place(size_t index, const pav::BitmapData& tile);

    int64_t m_tileSize;
    int64_t m_width;
    // The width of the room: the width, or less when even the most tiles fill less.
    int64_t m_stride = 0;
    int64_t m_columns = 0;
    size_t m_capacity = 0;
    size_t m_earlierTiles;
    size_t m_nextEarlier = 0;
    size_t m_nextLater;
    pav::PixelVector m_pixels;
};
