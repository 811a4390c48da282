// The icon grid's part of the item keys and the rubber band: keys move across tiles, and a band
// selects the tiles it touches.
#include "app/views/file_grid_view.h"

#include <windows.h>

#include <algorithm>

namespace App {

using namespace Zembra::Widget;

namespace {

GridKey GridKeyOf(uint32_t key) {
    switch (key) {
    case VK_LEFT:
        return GridKey::Left;
    case VK_RIGHT:
        return GridKey::Right;
    case VK_UP:
        return GridKey::Up;
    case VK_DOWN:
        return GridKey::Down;
    case VK_HOME:
        return GridKey::Home;
    case VK_END:
        return GridKey::End;
    case VK_PRIOR:
        return GridKey::PageUp;
    default:
        return GridKey::PageDown;
    }
}

} // namespace

void FileGridView::NavigateKey(uint32_t key, uint8_t modifiers) {
    const int64_t target = GridTarget(GridKeyOf(key), selection.Focus(), itemCount, metrics.columns,
                                      std::max<int64_t>(0, rows.FirstVisibleRow()), rows.RowsPerPage());
    if (target < 0) return;
    Models::ApplyNavigation(selection, target, (modifiers & Modifiers::Ctrl) != 0,
                            (modifiers & Modifiers::Shift) != 0);
    EnsureItemVisible(target, ScrollAlign::Nearest, true);
}

std::vector<FileGridView::RowRange> FileGridView::BandSelection(double left, double top, double right,
                                                                double bottom) const {
    BandRect band;
    band.left = left;
    band.right = right;
    band.top = top;
    band.bottom = bottom;
    return BandItems(metrics, itemCount, band, [this](int64_t index) {
        const Rect box = metrics.ItemBox(index % metrics.columns, 0, LabelWidth(index));
        return double(box.x + box.width);
    });
}

} // namespace App
