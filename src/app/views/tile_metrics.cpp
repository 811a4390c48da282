/*
 * Computes the icon view's tile grid once from view width, icon size and font size, and answers
 * every other geometry question from that TileMetrics: the tile, icon, label and rename
 * rectangles, the items a rubber band touches, and where a navigation key moves the focus. Small
 * tiles (24 DIP and less) use a fixed 220 DIP slot per column; large tiles size their slot from
 * the icon.
 */
#include "app/views/tile_metrics.h"

#include <algorithm>
#include <cmath>

namespace App {

using Zembra::Widget::Rect;

namespace {

// The first column's left inset, and the rename editor's least distance from either view edge.
constexpr float SideMargin = 4;
constexpr float SmallSlot = 220;

} // namespace

// For an 800 DIP view, 48 DIP icons and a 14 DIP font: lineHeight ceil(20.3) = 21, usable 784, v
// 96, slot 102, so 7 columns; a cell is floor(784 / 7) = 112, a tile 106 wide and 104 high, a tile
// row 108.
TileMetrics TileMetrics::Compute(float viewWidth, float iconSize, float fontSize) {
    TileMetrics m;
    m.viewWidth = viewWidth;
    m.iconSize = iconSize;
    m.lineHeight = std::ceil(fontSize * 1.45f);
    m.smallTiles = iconSize <= 24;
    const float usable = std::max(0.0f, viewWidth - 16);
    const float v = std::max(iconSize + 24, 96.0f);
    const float slot = m.smallTiles ? SmallSlot : v + 6;
    m.columns = std::max<int64_t>(1, int64_t(std::floor(usable / slot)));
    // Leftover width is shared among the columns, so cells grow past the slot but never shrink
    // below it (or below 80 for small tiles).
    const float cellWidth0 = std::floor(usable / float(m.columns));
    if (m.smallTiles) {
        m.cellWidth = std::max(cellWidth0, 80.0f);
        m.tileRowHeight = std::max(m.lineHeight + 6, 26.0f);
    } else {
        m.cellWidth = std::max(cellWidth0, v + 6);
        m.itemWidth = std::min(v + 20, m.cellWidth - 6);
        m.itemHeight = 2 * m.lineHeight + iconSize + 14;
        m.tileRowHeight = m.itemHeight + 4;
    }
    return m;
}

Rect TileMetrics::ItemBox(int64_t col, float rowTop, float labelWidth) const {
    const float left = float(col) * cellWidth + SideMargin;
    if (smallTiles) {
        // Capped at the cell less 4 so neighbouring small tiles never touch; the 12 and 6 are the
        // gaps LabelBox leaves before and after the label.
        const float width = std::min(cellWidth - 4, std::ceil(labelWidth) + iconSize + 12 + 6);
        return {left + 2, rowTop + 1, width, tileRowHeight - 2};
    }
    return {left + std::floor((cellWidth - itemWidth) / 2), rowTop + 2, itemWidth, itemHeight};
}

Rect TileMetrics::IconBox(Rect item) const {
    // A small icon is centred in the box's height (the row less 1 DIP above and below); a large
    // one is centred across the tile, 6 DIP below its top.
    if (smallTiles) return {item.x + 6, item.y + (tileRowHeight - 2 - iconSize) / 2, iconSize, iconSize};
    return {item.x + (itemWidth - iconSize) / 2, item.y + 6, iconSize, iconSize};
}

Rect TileMetrics::LabelBox(Rect item) const {
    if (smallTiles)
        return {item.x + iconSize + 12, item.y, std::max(0.0f, cellWidth - 4 - iconSize - 12 - 6),
                tileRowHeight - 2};
    return {item.x + 4, item.y + iconSize + 10, std::max(0.0f, itemWidth - 8), 2 * lineHeight + 1};
}

Rect TileMetrics::RenameTextRect(Rect item, float labelWidth) const {
    if (smallTiles) return LabelBox(item);
    // The editor is at least 160 DIP wide and at most the view less 8 (never under 40), centred on
    // the tile and kept within the margins.
    const float width = std::min(std::max(labelWidth, 160.0f), std::max(viewWidth - 8, 40.0f));
    // In a view narrower than the editor's least width the bounds cross: the editor starts at the
    // margin and runs past the right edge.
    const float low = SideMargin, high = viewWidth - SideMargin - width;
    const float x = high < low ? low : std::clamp(item.x + (itemWidth - width) / 2, low, high);
    return {x, item.y + iconSize + 10, width, lineHeight + 4};
}

std::vector<Zembra::Widget::List::RowRange>
BandItems(const TileMetrics& m, int64_t count, BandRect band,
          const std::function<double(int64_t index)>& smallTileRight) {
    std::vector<Zembra::Widget::List::RowRange> ranges;
    const int64_t cols = std::max<int64_t>(1, m.columns);
    const double rowHeight = m.tileRowHeight;
    if (count <= 0 || rowHeight <= 0) return ranges;
    const int64_t rowCount = (count + cols - 1) / cols;
    // A tile's box within its row: small tiles leave 1 DIP above and below, large ones 2 above.
    const double boxTop = m.smallTiles ? 1 : 2;
    const double boxHeight = m.smallTiles ? rowHeight - 2 : m.itemHeight;
    // Row r's box runs from r*h + boxTop for boxHeight. With h 108, boxTop 2, boxHeight 104 and a
    // band from 100 to 220: firstRow floor(-6/108) + 1 = 0, lastRow floor(218/108) = 2, kept
    // because 218 < 220.
    int64_t firstRow = int64_t(std::floor((band.top - boxTop - boxHeight) / rowHeight)) + 1;
    int64_t lastRow = int64_t(std::floor((band.bottom - boxTop) / rowHeight));
    if (double(lastRow) * rowHeight + boxTop >= band.bottom) --lastRow;
    firstRow = std::max<int64_t>(firstRow, 0);
    lastRow = std::min(lastRow, rowCount - 1);
    if (firstRow > lastRow) return ranges;
    // Columns by their widest box; a small tile may be narrower, which is checked per row below.
    const Zembra::Widget::Rect widest = m.ItemBox(0, 0, 1e9f);
    const double boxLeft = widest.x, boxWidth = widest.width;
    int64_t firstCol = -1, lastCol = -1;
    for (int64_t c = 0; c < cols; ++c) {
        const double left = boxLeft + double(c) * m.cellWidth;
        if (firstCol < 0 && left + boxWidth > band.left) firstCol = c;
        if (left < band.right) lastCol = c;
    }
    if (firstCol < 0 || lastCol < firstCol) return ranges;
    const int64_t bandRows = lastRow - firstRow + 1;
    const bool measured = m.smallTiles && bandRows < BandMeasuredRows;
    // A band spanning every column gives one range over all its rows' items, cut at count.
    if (!measured && firstCol == 0 && lastCol == cols - 1) {
        ranges.push_back({firstRow * cols, std::min(count, (lastRow + 1) * cols)});
        return ranges;
    }
    for (int64_t r = firstRow; r <= lastRow; ++r) {
        int64_t begin = r * cols + firstCol;
        const int64_t end = std::min(count, r * cols + lastCol + 1);
        // Only the leftmost touched tile can end left of band.left; when it does, it is left out.
        if (measured && begin < end && smallTileRight && band.left > smallTileRight(begin)) ++begin;
        if (begin < end) ranges.push_back({begin, end});
    }
    return ranges;
}

int64_t GridTarget(GridKey key, int64_t focus, int64_t count, int64_t columns, int64_t firstRow,
                   int64_t rowsPerPage) {
    if (count <= 0) return -1;
    const int64_t last = count - 1;
    const int64_t cols = std::max<int64_t>(1, columns);
    // With no valid focus, forward keys start at the first item and the others at the last.
    if (focus < 0 || focus > last) {
        switch (key) {
        case GridKey::Right:
        case GridKey::Down:
        case GridKey::Home:
        case GridKey::PageDown:
            return 0;
        default:
            return last;
        }
    }
    const int64_t col = focus % cols, row = focus / cols;
    const int64_t lastRow = (count + cols - 1) / cols - 1;
    const int64_t pageStep = std::max<int64_t>(1, rowsPerPage - 1);
    int64_t target = focus;
    switch (key) {
    case GridKey::Left:
        target = focus - 1;
        break;
    case GridKey::Right:
        target = focus + 1;
        break;
    case GridKey::Up:
        target = row > 0 ? focus - cols : focus;
        break;
    case GridKey::Down:
        // With 10 items in 4 columns, Down from 6 goes to 9 (the short last row), and Down from 9
        // stays at 9.
        target = focus + cols <= last ? focus + cols : row == lastRow ? focus : last;
        break;
    case GridKey::Home:
        target = 0;
        break;
    case GridKey::End:
        target = last;
        break;
    case GridKey::PageUp: {
        // PageUp first goes to the top visible row in the same column, and only from there jumps
        // rowsPerPage - 1 rows; PageDown mirrors this with the bottom visible row.
        const int64_t toRow = row > firstRow ? firstRow : std::max<int64_t>(0, row - pageStep);
        target = toRow * cols + col;
        break;
    }
    case GridKey::PageDown: {
        const int64_t lastVisible = std::min(lastRow, firstRow + std::max<int64_t>(rowsPerPage, 1) - 1);
        const int64_t toRow = row < lastVisible ? lastVisible : std::min(lastRow, row + pageStep);
        target = toRow * cols + col;
        break;
    }
    }
    // Clamping stops Left at 0 and Right at the last item, and pulls a page jump into a short last
    // row back to the last item.
    return std::clamp<int64_t>(target, 0, last);
}

} // namespace App
