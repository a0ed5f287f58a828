#pragma once

// Maps for the export and conversion tests: tiles named by number, pictures laid out from a
// grid of such numbers, and the session steps of the two map jobs.

#include "JobSession.h"
#include "TilePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace pav::test {

// Rows of tile numbers; -1 is a fully transparent tile.
using TileGrid = std::vector<std::vector<int>>;

inline uint32_t tileColour(int tile)
{
    return tile < 0 ? 0u : cellColour(tile);
}

// The grid's tiles side by side, plus a margin of extraWidth columns and extraHeight rows in a
// colour that no tile has.
inline BitmapDataPtr gridPicture(const TileGrid& grid, int tileSize, int extraWidth = 0, int extraHeight = 0)
{
    const int rows = int(grid.size());
    const int cols = rows ? int(grid[0].size()) : 0;
    return cellPicture(cols, rows, tileSize, [&](int cell) { return tileColour(grid[cell / cols][cell % cols]); },
                       extraWidth, extraHeight);
}

// One row of tiles, as a tileset picture.
inline BitmapDataPtr tilesetPicture(const std::vector<int>& tiles, int tileSize)
{
    return gridPicture({tiles}, tileSize);
}

// The picture a map stands for: each cell's tile taken from the tileset, whose tiles lie row
// by row, as many to a row as fit.
inline BitmapDataPtr drawMap(const std::string& mapText, const BitmapData& tileset, int tileSize)
{
    std::vector<std::vector<int>> cells;
    for (const auto& line : splitAt(mapText, '\n')) {
        cells.emplace_back();
        // Every line but the last ends in ",".
        for (const auto& cell : splitAt(line, ',')) {
            if (!cell.empty())
                cells.back().push_back(std::stoi(cell));
        }
    }
    const int rows = int(cells.size()), cols = rows ? int(cells[0].size()) : 0;
    auto picture = std::make_shared<BitmapData>(cols * tileSize, rows * tileSize, true, 0);
    const int tilesPerRow = tileset.width() / tileSize;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < int(cells[r].size()); ++c) {
            const int tile = cells[r][c];
            Rectangle from{double(tile % tilesPerRow * tileSize), double(tile / tilesPerRow * tileSize), double(tileSize),
                           double(tileSize)};
            picture->copyPixels(tileset, from, Point{double(c * tileSize), double(r * tileSize)});
        }
    }
    return picture;
}

class MapSession : public JobSession {
public:
    void writeText(const std::string& name, const std::string& text) const { writeFileText(dir.file(name), text); }
    std::string readText(const std::string& name) const { return readFileText(dir.file(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir.path() / name); }

    void writeTileset(const std::vector<int>& tiles, int tileSize = 40) const
    {
        writePicture("optimizedTileset.png", *tilesetPicture(tiles, tileSize));
    }

    void clickExport() { app->click(*main().m_saveCSVButton); }
    void clickConvert() { app->click(*main().m_convertCSVButton); }

    // The names in the folder besides the font and a full folder's filler, sorted.
    std::vector<std::string> folderEntries(const std::string& folder = ".") const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / folder)) {
            const std::string name = entry.path().filename().string();
            if (name != "assets" && name != ".filler")
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A folder kept in memory where a tmpfs can be mounted (as root), so that many small files
// are written without waiting for the disk; a plain folder elsewhere.
class MemoryFolder {
public:
    explicit MemoryFolder(std::filesystem::path path) : m_path(std::move(path))
    {
        std::filesystem::create_directory(m_path);
        if (::geteuid() == 0)
            m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, "size=256m") == 0;
    }
    ~MemoryFolder()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
};

// A folder in which no new file fits, so that a map file there can be read but not written
// anew: a full tmpfs for root (who may write anywhere), a folder without write permission for
// others. usable() is false where neither can be made.
class FullFolder {
public:
    explicit FullFolder(std::filesystem::path path) : m_path(std::move(path))
    {
        std::filesystem::create_directory(m_path);
        if (::geteuid() == 0)
            m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~FullFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    bool usable() const { return m_mounted || ::geteuid() != 0; }

    // Call once the folder holds its files: takes up the room that is left.
    void fill()
    {
        if (!m_mounted) {
            std::filesystem::permissions(m_path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            return;
        }
        const std::string filler = (m_path / ".filler").string();
        FILE* file = std::fopen(filler.c_str(), "wb");
        ASSERT_NE(file, nullptr) << std::strerror(errno);
        const std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {
        }
        std::fclose(file);
    }

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
};

} // namespace pav::test
