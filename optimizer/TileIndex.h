#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/LargeAllocation.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Finds a tile in the list of unique tiles without walking the list: a hash of what tile
// equality looks at (the size and every pixel, a pixel of alpha 0 counting as 0) leads to the few list positions that
// may hold an equal tile. The caller confirms each candidate with the real comparison, lowest position first, so a hash
// collision can never change the answer.
class TileIndex {
public:
    static uint64_t hashOf(const pav::BitmapData& tile);

    TileIndex() { clear(); }

    // Forgets every position.
    void clear();
    // Indexes the tile at the next position of the list (position count()). All or nothing:
    // when memory runs out it raises std::bad_alloc and the index stays as it was.
    void add(const pav::BitmapDataPtr& tile);
    // Makes room for `count` positions at once, so that growing to them moves nothing.
    void reserve(size_t count);
    // How many list positions are indexed.
    size_t count() const { return m_hashes.size(); }

    // Brings the index in step with `list`: follows tiles added at or removed from its end,
    // and starts over when the list is another one or holds another tile at the last indexed
    // position. The index holds every tile it indexed, so no tile made since can have the
    // address of one it holds: a list cut back and grown again shows another tile there. A
    // tile taken off the list and put back later counts as the same tile, so only a new tile
    // object may take the place of one cut off.
    void follow(const std::vector<pav::BitmapDataPtr>& list);

    // The lowest position p whose tile may equal `tile` and for which confirm(p) holds.
    template <typename Confirm> std::optional<size_t> find(const pav::BitmapData& tile, Confirm&& confirm) const
    {
        const uint64_t hash = hashOf(tile);
        for (size_t position = m_buckets[bucketOf(hash)].first; position != none; position = m_next[position]) {
            if (m_hashes[position] == hash && confirm(position))
                return position;
        }
        return std::nullopt;
    }

private:
    static constexpr size_t none = SIZE_MAX;
    // The positions of a bucket are chained through m_next in ascending order.
    struct Bucket {
        size_t first = none;
        size_t last = none;
    };
    template <typename T> using Table = std::vector<T, pav::LargeAllocator<T>>;

    size_t bucketOf(uint64_t hash) const;
    void append(Bucket& bucket, size_t position);
    void splitNextBucket();
    // Makes room for one position more (and one bucket more when it splits one), so that the
    // add that follows cannot fail part-way.
    void reserveForAdd();
    void removeLast();

    // Linear hashing: the table grows by one bucket for each position beyond one per bucket,
    // splitting one bucket in two, so adding a tile never rehashes the whole table.
    Table<Bucket> m_buckets;
    // Buckets at the start of this round of splits (a power of two), and the next to split.
    size_t m_roundSize = 0;
    size_t m_nextSplit = 0;
    // Per position: its hash, the next position of its bucket, and the tile (only compared,
    // never read; held so that its address stays its own).
    Table<uint64_t> m_hashes;
    Table<size_t> m_next;
    Table<pav::BitmapDataPtr> m_tiles;
    const std::vector<pav::BitmapDataPtr>* m_list = nullptr;
};
