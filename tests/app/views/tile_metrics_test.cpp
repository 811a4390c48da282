// The icon grid's arithmetic: tiles per row and their sizes, the rename editor's place, the keys,
// the rubber band's items and the zoom wheel.
#include "app/views/tile_metrics.h"
#include "widget/list/zoom_wheel.h"

#include <gtest/gtest.h>

#include <vector>

using namespace App;
using Zembra::Widget::Rect;
using Zembra::Widget::List::RowRange;
using Zembra::Widget::List::TakeZoomSteps;

TEST(TileMetrics, FourSizesAtSeveralWidths) {
    struct Case {
        float width, icon;
        int64_t columns;
        float cellWidth, tileRowHeight, itemWidth;
    };
    // The default font (14) gives 21 DIP lines.
    const Case cases[] = {
        {300, 48, 2, 142, 108, 116},  // 284 / 102
        {20, 48, 1, 102, 108, 96},    // narrower than one tile: the tile keeps its least width
        {1200, 96, 9, 131, 156, 125}, // 1184 / 126; the item narrows to the cell
        {300, 256, 1, 286, 316, 280}, // one jumbo tile wider than the view
        {800, 16, 3, 261, 27, 0},     // small tiles: 220 DIP slots
        {30, 16, 1, 80, 27, 0},       // at least 80 wide
        {0, 16, 1, 80, 27, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " / " + std::to_string(c.icon));
        const TileMetrics m = TileMetrics::Compute(c.width, c.icon, 14);
        EXPECT_EQ(m.lineHeight, 21);
        EXPECT_EQ(m.columns, c.columns);
        EXPECT_EQ(m.cellWidth, c.cellWidth);
        EXPECT_EQ(m.tileRowHeight, c.tileRowHeight);
        EXPECT_EQ(m.itemWidth, c.itemWidth);
        EXPECT_EQ(m.WheelRows(), c.icon <= 24 ? 3 : 1);
    }
    // A medium tile: the icon centred at the top, two lines of label under it.
    const TileMetrics m = TileMetrics::Compute(300, 48, 14);
    const Rect item = m.ItemBox(1, 108, 0);
    EXPECT_EQ(item.x, 142 + 4 + 13);
    EXPECT_EQ(item.y, 110);
    EXPECT_EQ(item.height, 104);
    EXPECT_EQ(m.IconBox(item).x, item.x + 34);
    EXPECT_EQ(m.IconBox(item).y, item.y + 6);
    EXPECT_EQ(m.LabelBox(item).y, item.y + 58);
    EXPECT_EQ(m.LabelBox(item).height, 43);
    // A small tile is as wide as its label needs, within its cell.
    const TileMetrics s = TileMetrics::Compute(800, 16, 14);
    EXPECT_EQ(s.ItemBox(0, 0, 40.2f).width, 41 + 16 + 18);
    EXPECT_EQ(s.ItemBox(2, 0, 900).width, 261 - 4);
    EXPECT_EQ(s.ItemBox(2, 0, 900).x, 2 * 261 + 6);
    EXPECT_EQ(s.IconBox(s.ItemBox(0, 0, 10)).y, 1 + 4.5f);
}

TEST(TileMetrics, RenameEditorStaysInTheView) {
    struct Case {
        float width;
        int64_t column;
        float label, x, editorWidth;
    };
    const Case cases[] = {
        {400, 1, 50, 116, 160}, // centred on the tile, at least 160 wide
        {300, 1, 280, 16, 280}, // wider than the tile: kept inside the view
        {200, 0, 300, 4, 192},  // no wider than the view
        // Under 48 DIP the least width (40) no longer fits between the margins: the editor starts at
        // the left margin instead of somewhere past the right one.
        {30, 0, 50, 4, 40},
        {10, 0, 10, 4, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const TileMetrics m = TileMetrics::Compute(c.width, 48, 14);
        const Rect item = m.ItemBox(c.column, 0, 0);
        const Rect text = m.RenameTextRect(item, c.label);
        EXPECT_EQ(text.x, c.x);
        EXPECT_EQ(text.width, c.editorWidth);
        EXPECT_EQ(text.y, item.y + 58);
        EXPECT_EQ(text.height, 25);
    }
    // Small tiles edit in the label's place.
    const TileMetrics s = TileMetrics::Compute(800, 16, 14);
    const Rect item = s.ItemBox(0, 0, 30);
    const Rect text = s.RenameTextRect(item, 30);
    EXPECT_EQ(text.x, item.x + 28);
    EXPECT_EQ(text.width, 261 - 4 - 16 - 18);
}

TEST(GridTarget, ArrowsHomeEndAndPages) {
    struct Case {
        GridKey key;
        int64_t focus, count, columns, firstRow, rowsPerPage, expected;
    };
    const Case cases[] = {
        // Ten items in four columns: rows 0-3, 4-7, 8-9.
        {GridKey::Down, 5, 10, 4, 0, 3, 9},
        {GridKey::Down, 6, 10, 4, 0, 3, 9}, // the row below is shorter: the last item
        {GridKey::Down, 9, 10, 4, 0, 3, 9},
        {GridKey::Down, 8, 10, 4, 0, 3, 8}, // in the last row: stays
        {GridKey::Up, 5, 10, 4, 0, 3, 1},
        {GridKey::Up, 2, 10, 4, 0, 3, 2},
        {GridKey::Right, 3, 10, 4, 0, 3, 4}, // a row's end goes on to the next row
        {GridKey::Right, 9, 10, 4, 0, 3, 9}, // no wrapping at the ends
        {GridKey::Left, 4, 10, 4, 0, 3, 3},
        {GridKey::Left, 0, 10, 4, 0, 3, 0},
        {GridKey::Home, 7, 10, 4, 0, 3, 0},
        {GridKey::End, 1, 10, 4, 0, 3, 9},
        // Without a focus.
        {GridKey::Right, -1, 10, 4, 0, 3, 0},
        {GridKey::Down, -1, 10, 4, 0, 3, 0},
        {GridKey::PageDown, -1, 10, 4, 0, 3, 0},
        {GridKey::Left, -1, 10, 4, 0, 3, 9},
        {GridKey::Up, -1, 10, 4, 0, 3, 9},
        {GridKey::PageUp, -1, 10, 4, 0, 3, 9},
        {GridKey::Down, -1, 0, 4, 0, 3, -1},
        // 100 items in four columns, rows 5 .. 8 on screen.
        {GridKey::PageDown, 22, 100, 4, 5, 4, 34}, // to the last row shown, same column
        {GridKey::PageDown, 34, 100, 4, 5, 4, 46}, // then a page less one row
        {GridKey::PageDown, 90, 100, 4, 5, 4, 98}, // stops in the last row
        {GridKey::PageUp, 46, 100, 4, 5, 4, 22},   // to the first row shown
        {GridKey::PageUp, 22, 100, 4, 5, 4, 10},
        {GridKey::PageUp, 6, 100, 4, 1, 4, 2},
        {GridKey::PageDown, 2, 10, 4, 0, 4, 9}, // the column is missing in the last row: clamped
        {GridKey::PageDown, 3, 5, 1, 0, 1, 4},  // a page of one row still moves one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.key)) + " from " + std::to_string(c.focus));
        EXPECT_EQ(GridTarget(c.key, c.focus, c.count, c.columns, c.firstRow, c.rowsPerPage), c.expected);
    }
}

TEST(BandItems, RowsColumnsAndLongBands) {
    // Medium tiles, two columns of 142 in a 300 DIP view, 108 DIP tile rows; boxes 116 wide.
    const TileMetrics m = TileMetrics::Compute(300, 48, 14);
    int measured = 0;
    auto right = [&](int64_t) {
        ++measured;
        return 0.0;
    };
    using Ranges = std::vector<RowRange>;
    // Within the first column's tiles of rows 1 and 2.
    EXPECT_EQ(BandItems(m, 100, {20, 120, 40, 230}, right), (Ranges{{2, 3}, {4, 5}}));
    // Across both columns: whole rows in one range, also far down.
    EXPECT_EQ(BandItems(m, 100, {0, 120, 300, 230}, right), (Ranges{{2, 6}}));
    EXPECT_EQ(BandItems(m, 10000, {0, 108.0 * 2500 + 50, 300, 108.0 * 4600}, right), (Ranges{{5000, 9200}}));
    // The gap between two tile rows and the margin left of the first tile touch nothing.
    EXPECT_EQ(BandItems(m, 100, {20, 106.5, 40, 107.5}, right), Ranges{});
    EXPECT_EQ(BandItems(m, 100, {0, 10, 4, 50}, right), Ranges{});
    // The last row is short.
    EXPECT_EQ(BandItems(m, 5, {0, 0, 300, 400}, right), (Ranges{{0, 5}}));
    EXPECT_EQ(measured, 0) << "large tiles are not measured";

    // Small tiles, three columns of 261: a band starting right of a short label skips that tile.
    const TileMetrics s = TileMetrics::Compute(800, 16, 14);
    auto shortLabel = [&](int64_t index) {
        ++measured;
        return double(s.ItemBox(index % 3, 0, 20).x + s.ItemBox(index % 3, 0, 20).width);
    };
    EXPECT_EQ(BandItems(s, 30, {100, 5, 600, 60}, shortLabel), (Ranges{{1, 3}, {4, 6}, {7, 9}}));
    EXPECT_EQ(BandItems(s, 30, {40, 5, 600, 60}, shortLabel), (Ranges{{0, 3}, {3, 6}, {6, 9}}));
    EXPECT_EQ(measured, 6);
    // From 2,000 tile rows on, labels are no longer measured and a band over every column takes
    // whole rows.
    measured = 0;
    const Ranges longBand = BandItems(s, 30000, {100, 5, 790, 27.0 * 2100}, shortLabel);
    EXPECT_EQ(measured, 0);
    EXPECT_EQ(longBand, (Ranges{{0, 6300}}));
    const Ranges twoColumns = BandItems(s, 30000, {100, 5, 300, 27.0 * 2100}, shortLabel);
    EXPECT_EQ(twoColumns.size(), 2100u);
    EXPECT_EQ(twoColumns[2099], (RowRange{6297, 6299}));
}

TEST(ZoomWheel, FractionsAddUpToSteps) {
    float remainder = 0;
    EXPECT_EQ(TakeZoomSteps(remainder, 0.5f), 0);
    EXPECT_EQ(TakeZoomSteps(remainder, 0.5f), 1);
    EXPECT_EQ(TakeZoomSteps(remainder, 0.5f), 0);
    EXPECT_EQ(remainder, 0.5f);
    EXPECT_EQ(TakeZoomSteps(remainder, 2.0f), 2);
    EXPECT_EQ(remainder, 0.5f);
    remainder = 0;
    EXPECT_EQ(TakeZoomSteps(remainder, -0.75f), 0);
    EXPECT_EQ(TakeZoomSteps(remainder, -0.75f), -1);
    EXPECT_FLOAT_EQ(remainder, -0.5f);
}
