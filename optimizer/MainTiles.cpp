#include "optimizer/Main.h"

#include "optimizer/TileGrid.h"

using namespace pav;

int32_t Main::CompareBitmapData(const BitmapData& a, const BitmapData& b)
{
    if (b.width() != a.width())
        return -1;
    if (b.height() != a.height())
        return -1;
    // Every pixel counts; two pixels of alpha 0 match whatever their colour. The pixels are
    // walked as they lie in memory: the result does not depend on the order of the visits.
    const size_t count = size_t(a.width()) * size_t(a.height());
    const uint32_t* pa = a.pixels();
    const uint32_t* pb = b.pixels();
    for (size_t i = 0; i < count; ++i) {
        if (pa[i] != pb[i] && ((pa[i] & 0xFF000000) != 0 || (pb[i] & 0xFF000000) != 0))
            return -1;
    }
    return 0;
}

void Main::LoadUniqueTilesIntoProcessTiles()
{
    // A job cuts at the tile size read at its click, whatever the field holds by now.
    const int32_t ts = m_loadingFiles.empty() ? ReadTileSize() : m_jobTileSize;
    // Without a tileset, or with no usable tile size, the list stays as it was.
    if (!m_uniqueTilesBmp || ts < 1)
        return;
    // Until the whole cut is in, the list is no cut of the tileset: a cut that fails part-way
    // leaves it marked for a new one.
    m_uniqueTilesCutSize = 0;
    EmptyUniqueTiles();
    if (const auto& source = m_uniqueTilesBmp->bitmapData())
        CutTileset(*source, ts, [&](BitmapDataPtr tile) { m_uniqueTilesArray->push_back(std::move(tile)); });
    m_uniqueTilesCutSize = ts;
    m_uniqueTilesCutCount = m_uniqueTilesArray->size();
    m_uniqueTilesCutOf = m_uniqueTilesBmp->bitmapData();
    m_uniqueTilesCutHasEmptyCells = false;
    // Indexed now, so the first frame step after the cut does not pay for it.
    m_uniqueTilesIndex.follow(*m_uniqueTilesArray);
}

void Main::CutTileset(const BitmapData& source, int32_t ts, const std::function<void(BitmapDataPtr)>& take)
{
    const TileGrid grid(source, ts);
    // The comparison tile is made only when there is a cell, so a tile size far beyond the
    // tileset costs no giant bitmap.
    if (!grid.hasCells())
        return;
    const BitmapData transparentTile(ts, ts, true, 0);
    bool transparentKept = false;
    grid.forEachCell([&](const Rectangle& cut) {
        auto tile = grid.cutCell(cut);
        if (CompareBitmapData(*tile, transparentTile) == 0) {
            if (transparentKept)
                return;
            transparentKept = true;
        }
        take(std::move(tile));
    });
}

std::optional<size_t> Main::FindUniqueTile(const BitmapData& tile, bool listEntryFirst)
{
    if (!m_uniqueTilesArray)
        return std::nullopt;
    const auto& list = *m_uniqueTilesArray;
    m_uniqueTilesIndex.follow(list);
    return m_uniqueTilesIndex.find(tile, [&](size_t position) {
        const BitmapData& entry = *list[position];
        return (listEntryFirst ? CompareBitmapData(entry, tile) : CompareBitmapData(tile, entry)) == 0;
    });
}
