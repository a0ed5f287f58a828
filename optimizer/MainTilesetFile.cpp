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
    if (m_uniqueTilesArray && m_uniqueTilesCutSize == m_jobTileSize
        && m_uniqueTilesArray->size() == m_uniqueTilesCutCount)
        return;
    if (m_uniqueTilesBmp) {
        LoadUniqueTilesIntoProcessTiles();
        return;
    }
    // Without a tileset the cut is an empty list.
    m_uniqueTilesCutSize = 0;
    EmptyUniqueTiles();
    m_uniqueTilesCutSize = m_jobTileSize;
    m_uniqueTilesCutCount = 0;
}
