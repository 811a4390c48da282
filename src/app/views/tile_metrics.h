// The geometry of the icon grid: how many tiles fit a row, where a tile's icon and label go, where
// the rename editor opens, and how the arrow and page keys move across tiles. Pure arithmetic.
#pragma once

#include "widget/graphics/geometry.h"

#include "widget/list/row_model.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace App {

struct TileMetrics {
    float viewWidth = 0;
    float iconSize = 48;
    float lineHeight = 21;
    bool smallTiles = false; // icon left of a one-line label (24 DIP and less); else icon above the label
    int64_t columns = 1;
    float cellWidth = 0;
    float tileRowHeight = 0;
    float itemWidth = 0;  // large tiles
    float itemHeight = 0; // large tiles

    static TileMetrics Compute(float viewWidth, float iconSize, float fontSize);

    // The tile of column col in the tile row whose top is rowTop; a small tile is as wide as its
    // label (labelWidth) needs.
    Zembra::Widget::Rect ItemBox(int64_t col, float rowTop, float labelWidth) const;
    Zembra::Widget::Rect IconBox(Zembra::Widget::Rect item) const;
    Zembra::Widget::Rect LabelBox(Zembra::Widget::Rect item) const;
    // Where the rename editor's text goes for a tile.
    Zembra::Widget::Rect RenameTextRect(Zembra::Widget::Rect item, float labelWidth) const;
    int32_t WheelRows() const { return smallTiles ? 3 : 1; }
};

// A rubber band in content coordinates (y counts from the first tile row's top).
struct BandRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Above this many tile rows a band no longer measures labels row by row.
inline constexpr int64_t BandMeasuredRows = 2000;

// The items whose tiles a band touches, as ranges of item indices. smallTileRight gives the right
// edge of a small tile as wide as its label; it is asked only for bands under BandMeasuredRows rows.
std::vector<Zembra::Widget::List::RowRange>
BandItems(const TileMetrics& metrics, int64_t count, BandRect band,
          const std::function<double(int64_t index)>& smallTileRight);

enum class GridKey : int32_t { Left, Right, Up, Down, Home, End, PageUp, PageDown };

// The item a key moves the focus to among count items in rows of columns, with tile rows
// firstRow .. firstRow + rowsPerPage - 1 on screen; -1 for no items. Nothing wraps.
int64_t GridTarget(GridKey key, int64_t focus, int64_t count, int64_t columns, int64_t firstRow,
                   int64_t rowsPerPage);

} // namespace App
