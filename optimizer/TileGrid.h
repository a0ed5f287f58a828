#pragma once

#include "platform/core/Geometry.h"
#include "platform/display/BitmapData.h"

#include <cstdint>
#include <memory>

// The whole cells of a picture at a tile size: rows at y = 0, ts, 2·ts, … while y + ts fits the
// height, and within a row columns at x = 0, ts, … while x + ts fits the width. A partial column
// at the right and a partial row at the bottom are no cells.
class TileGrid {
public:
    TileGrid(const pav::BitmapData& picture, int32_t tileSize)
        : m_picture(picture),
          m_tileSize(tileSize),
          m_width(picture.width()),
          m_height(picture.height())
    {
    }

    bool hasCells() const { return m_tileSize >= 1 && m_tileSize <= m_width && m_tileSize <= m_height; }
    bool hasRowAt(int64_t y) const { return y + m_tileSize <= m_height; }
    bool rowHasCells() const { return m_tileSize <= m_width; }
    // Whether every pixel of alpha above 0 lies in a whole cell.
    bool coversEveryVisiblePixel() const;
    int64_t cellCount() const { return hasCells() ? (m_width / m_tileSize) * (m_height / m_tileSize) : 0; }
    // The rows at y and below it.
    int64_t rowsFrom(int64_t y) const { return hasRowAt(y) ? (m_height - y) / m_tileSize : 0; }

    // Calls visit(cut) for each cell of the row at y, left to right; cut lies over the cell.
    template <typename Visit> void forEachCellOfRow(int64_t y, Visit&& visit) const
    {
        pav::Rectangle cut{0, double(y), double(m_tileSize), double(m_tileSize)};
        for (int64_t x = 0; x + m_tileSize <= m_width; x += m_tileSize) {
            cut.x = double(x);
            visit(static_cast<const pav::Rectangle&>(cut));
        }
    }

    // Calls visit(cut) for every cell, row by row from the top left.
    template <typename Visit> void forEachCell(Visit&& visit) const
    {
        if (!hasCells())
            return;
        for (int64_t y = 0; hasRowAt(y); y += m_tileSize)
            forEachCellOfRow(y, visit);
    }

    // Copies the cell under `cut` into `tile`, its pixels replacing the tile's, alpha included.
    void copyCell(const pav::Rectangle& cut, pav::BitmapData& tile) const;

    // A new tile holding the cell under `cut`.
    pav::BitmapDataPtr cutCell(const pav::Rectangle& cut) const;

private:
    const pav::BitmapData& m_picture;
    int32_t m_tileSize;
    int64_t m_width;
    int64_t m_height;
};
