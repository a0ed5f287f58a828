#pragma once

#include "platform/display/BitmapData.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// Finds a tile in the list of unique tiles without walking the list: a hash of what tile
// equality looks at (the size and every pixel, a pixel of alpha 0 counting as 0) leads to the few list positions that may hold an
// equal tile. The caller confirms each candidate with the real comparison, lowest position
// first, so a hash collision can never change the answer.
class TileIndex {
public:
    static uint64_t hashOf(const pav::BitmapData& tile);

    // Forgets every position.
    void clear();
    // Indexes the tile at the next position of the list (position count()).
    void add(const pav::BitmapData& tile);
    // How many list positions are indexed.
    size_t count() const { return m_hashes.size(); }

    // Brings the index in step with `list`: follows tiles added at or removed from its end,
    // and starts over when the list is another one or holds another tile at the last indexed
    // position. A list emptied and refilled in place must be cleared first.
    void follow(const std::vector<pav::BitmapDataPtr>& list);

    // The lowest position p whose tile may equal `tile` and for which confirm(p) holds.
    template <typename Confirm>
    std::optional<size_t> find(const pav::BitmapData& tile, Confirm&& confirm) const
    {
        const auto bucket = m_positions.find(hashOf(tile));
        if (bucket == m_positions.end())
            return std::nullopt;
        for (const size_t position : bucket->second) {
            if (confirm(position))
                return position;
        }
        return std::nullopt;
    }

private:
    void removeLast();

    // Positions in ascending order, as they were added.
    std::unordered_map<uint64_t, std::vector<size_t>> m_positions;
    // Per position: its hash, and which tile it was (only compared, never read).
    std::vector<uint64_t> m_hashes;
    std::vector<const pav::BitmapData*> m_tiles;
    const std::vector<pav::BitmapDataPtr>* m_list = nullptr;
};
