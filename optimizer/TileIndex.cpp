/*
 * Keeps, for each position of a tile list, a hash of the tile and a chain link, grouped into
 * linearly hashed buckets so that find walks only one chain. follow keeps the positions in step
 * with the list. add and removeLast grow and shrink the index at its end, and splitNextBucket
 * spreads one bucket over two as the count passes the bucket count. Chains stay in ascending
 * position order, which is what lets find return the lowest matching position.
 */
#include "optimizer/TileIndex.h"

#include <algorithm>

namespace {

uint64_t mix(uint64_t value)
{
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDull;
    value ^= value >> 33;
    value *= 0xC4CEB9FE1A85EC53ull;
    value ^= value >> 33;
    return value;
}

// Colour bits under alpha 0 take no part in equality.
inline uint64_t visible(uint32_t pixel)
{
    return (pixel & 0xFF000000u) != 0 ? pixel : 0;
}

} // namespace

uint64_t TileIndex::hashOf(const pav::BitmapData& tile)
{
    const int w = tile.width(), h = tile.height();
    // The size goes in first, so a 2x8 and a 4x4 tile with the same pixels hash apart.
    uint64_t hash = mix((uint64_t(uint32_t(w)) << 32) | uint32_t(h));
    const uint32_t* pixels = tile.pixels();
    const size_t count = size_t(w) * size_t(h);
    size_t i = 0;
    for (; i + 1 < count; i += 2) {
        hash ^= (visible(pixels[i]) << 32) | visible(pixels[i + 1]);
        hash *= 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    if (i < count) {
        // A 3x3 tile runs four pair steps, then this step for its ninth pixel, tagged with bit 63.
        hash ^= visible(pixels[i]) | (uint64_t(1) << 63);
        hash *= 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    return mix(hash);
}

void TileIndex::clear()
{
    constexpr size_t firstBuckets = 64;
    m_buckets.assign(firstBuckets, Bucket{});
    m_roundSize = firstBuckets;
    m_nextSplit = 0;
    m_hashes.clear();
    m_next.clear();
    m_tiles.clear();
    m_list = nullptr;
}

size_t TileIndex::bucketOf(uint64_t hash) const
{
    const size_t bucket = size_t(hash) & (m_roundSize - 1);
    // With m_roundSize 64 and m_nextSplit 3, a hash whose low six bits give 2 goes to bucket 2 or
    // 66 by its next bit, because bucket 2 has been split already; one giving 5 stays in bucket 5.
    return bucket < m_nextSplit ? size_t(hash) & (2 * m_roundSize - 1) : bucket;
}

void TileIndex::append(Bucket& bucket, size_t position)
{
    m_next[position] = none;
    if (bucket.last == none)
        bucket.first = position;
    else
        m_next[bucket.last] = position;
    bucket.last = position;
}

void TileIndex::splitNextBucket()
{
    // m_buckets always holds m_roundSize + m_nextSplit buckets, so the one pushed below gets the
    // index `to`.
    const size_t from = m_nextSplit, to = m_nextSplit + m_roundSize;
    m_buckets.push_back(Bucket{});
    size_t position = m_buckets[from].first;
    m_buckets[from] = Bucket{};
    // Each half keeps the ascending order of the chain it came from.
    while (position != none) {
        const size_t next = m_next[position];
        const bool moves = (size_t(m_hashes[position]) & m_roundSize) != 0;
        append(m_buckets[moves ? to : from], position);
        position = next;
    }
    if (++m_nextSplit == m_roundSize) {
        m_roundSize *= 2;
        m_nextSplit = 0;
    }
}

namespace {

// Capacity for one element more, growing as push_back would.
template <typename Table> void reserveOneMore(Table& table)
{
    if (table.size() == table.capacity())
        table.reserve(std::max<size_t>(2 * table.capacity(), 16));
}

} // namespace

void TileIndex::reserveForAdd()
{
    reserveOneMore(m_hashes);
    reserveOneMore(m_next);
    reserveOneMore(m_tiles);
    if (m_hashes.size() + 1 > m_buckets.size())
        reserveOneMore(m_buckets);
}

void TileIndex::add(const pav::BitmapDataPtr& tile)
{
    const uint64_t hash = hashOf(*tile);
    // Reserving after hashing and before the first push_back keeps add all or nothing: a
    // std::bad_alloc leaves every table as it was.
    reserveForAdd();
    // Nothing below allocates, so nothing below throws.
    const size_t position = m_hashes.size();
    m_hashes.push_back(hash);
    m_next.push_back(none);
    m_tiles.push_back(tile);
    append(m_buckets[bucketOf(hash)], position);
    if (m_hashes.size() > m_buckets.size())
        splitNextBucket();
}

void TileIndex::reserve(size_t count)
{
    m_buckets.reserve(count);
    m_hashes.reserve(count);
    m_next.reserve(count);
    m_tiles.reserve(count);
}

void TileIndex::removeLast()
{
    // The last position is the highest, so it ends its bucket's chain.
    const size_t position = m_hashes.size() - 1;
    Bucket& bucket = m_buckets[bucketOf(m_hashes.back())];
    if (bucket.first == position) {
        bucket = Bucket{};
    } else {
        size_t before = bucket.first;
        while (m_next[before] != position)
            before = m_next[before];
        m_next[before] = none;
        bucket.last = before;
    }
    m_hashes.pop_back();
    m_next.pop_back();
    m_tiles.pop_back();
}

void TileIndex::follow(const std::vector<pav::BitmapDataPtr>& list)
{
    if (m_list != &list)
        clear();
    // Cutting back first lets the check below compare the list with the last position still
    // indexed.
    while (m_hashes.size() > list.size())
        removeLast();
    if (!m_tiles.empty() && list[m_tiles.size() - 1] != m_tiles.back())
        clear();
    m_list = &list;
    for (size_t position = m_hashes.size(); position < list.size(); ++position)
        add(list[position]);
}
