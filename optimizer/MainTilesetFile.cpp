#include "optimizer/Main.h"

#include "platform/core/Error.h"

using namespace pav;

void Main::RememberTilesetFile(bool loaded)
{
    m_tileSetFile = sys::fileIdentity(m_tileSetFileName);
    m_tileSetFileLoaded = loaded && m_tileSetFile.has_value();
}

std::optional<std::string> Main::TilesetFileChange() const
{
    // A file that is gone loses nothing when the program works on its own copy or writes it.
    const auto now = sys::fileIdentity(m_tileSetFileName);
    if (!now || now == m_tileSetFile)
        return std::nullopt;
    return m_tileSetFileName + " was changed by another program; restart Pavrelle to load it";
}

std::optional<std::string> Main::TilesetFileRefusal() const
{
    if (m_tileSetFile && !m_tileSetFileLoaded && sys::fileIdentity(m_tileSetFileName))
        return m_tileSetFileName + " could not be loaded; move it away to save a new tileset";
    return TilesetFileChange();
}

void Main::EmptyUniqueTiles()
{
    if (m_uniqueTilesArray) {
        for (const auto& tile : *m_uniqueTilesArray)
            tile->dispose();
        m_uniqueTilesArray->clear();
        m_uniqueTilesIndex.clear();
    } else {
        m_uniqueTilesArray = std::make_shared<std::vector<BitmapDataPtr>>();
    }
}

void Main::CutCurrentTileset()
{
    if (const auto change = TilesetFileChange())
        throw Error(*change);
    const BitmapDataPtr shown = m_uniqueTilesBmp ? m_uniqueTilesBmp->bitmapData() : nullptr;
    if (m_uniqueTilesArray && m_uniqueTilesCutSize == m_jobTileSize
        && m_uniqueTilesArray->size() == m_uniqueTilesCutCount && m_uniqueTilesCutOf.lock() == shown) {
        if (m_uniqueTilesCutHasEmptyCells) {
            // Cut, the cells after the last tile would give one fully transparent tile, unless
            // the list holds one already.
            auto transparent = std::make_shared<BitmapData>(m_jobTileSize, m_jobTileSize, true, 0);
            if (!FindUniqueTile(*transparent, true)) {
                m_uniqueTilesArray->push_back(std::move(transparent));
                m_uniqueTilesIndex.follow(*m_uniqueTilesArray);
                m_uniqueTilesCutCount = m_uniqueTilesArray->size();
            }
            m_uniqueTilesCutHasEmptyCells = false;
        }
        return;
    }
    if (m_uniqueTilesBmp) {
        LoadUniqueTilesIntoProcessTiles();
        return;
    }
    // Without a tileset the cut is an empty list.
    m_uniqueTilesCutSize = 0;
    EmptyUniqueTiles();
    m_uniqueTilesCutSize = m_jobTileSize;
    m_uniqueTilesCutCount = 0;
    m_uniqueTilesCutOf.reset();
    m_uniqueTilesCutHasEmptyCells = false;
}

void Main::RememberTilesetLaidOut(const BitmapDataPtr& tileset)
{
    // Cut again, the tileset gives back the list tile for tile, then its cells after the last
    // tile. The list holds at most one fully transparent tile (the cut keeps only the first, and
    // the append adds no tile equal to one listed), so the cut drops none of the list's; the
    // strip on the right of a tileset wider than its columns is never cut.
    const int32_t ts = m_jobTileSize;
    const size_t tiles = m_uniqueTilesArray->size();
    m_uniqueTilesCutSize = ts;
    m_uniqueTilesCutCount = tiles;
    m_uniqueTilesCutOf = tileset;
    m_uniqueTilesCutHasEmptyCells = size_t(tileset->width() / ts) * size_t(tileset->height() / ts) > tiles;
}
