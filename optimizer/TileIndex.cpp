#include "optimizer/TileIndex.h"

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
        hash ^= visible(pixels[i]) | (uint64_t(1) << 63);
        hash *= 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    return mix(hash);
}

void TileIndex::clear()
{
    m_positions.clear();
    m_hashes.clear();
    m_tiles.clear();
    m_list = nullptr;
}

void TileIndex::add(const pav::BitmapData& tile)
{
    const uint64_t hash = hashOf(tile);
    m_positions[hash].push_back(m_hashes.size());
    m_hashes.push_back(hash);
    m_tiles.push_back(&tile);
}

void TileIndex::removeLast()
{
    // The last position is the highest, so it ends its bucket.
    const auto bucket = m_positions.find(m_hashes.back());
    bucket->second.pop_back();
    if (bucket->second.empty())
        m_positions.erase(bucket);
    m_hashes.pop_back();
    m_tiles.pop_back();
}

void TileIndex::follow(const std::vector<pav::BitmapDataPtr>& list)
{
    if (m_list != &list)
        clear();
    while (m_hashes.size() > list.size())
        removeLast();
    if (!m_tiles.empty() && list[m_tiles.size() - 1].get() != m_tiles.back())
        clear();
    m_list = &list;
    for (size_t position = m_hashes.size(); position < list.size(); ++position)
        add(*list[position]);
}
