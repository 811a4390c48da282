// The list view's part of the item keys and the rubber band: rows move up and down, Left and Right
// scroll sideways, a band selects the rows it spans, and the check-box column toggles.
#include "widget/list/list_view.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace Zembra::Widget::List {

namespace {

constexpr double HorizontalKeyStep = 48;

Models::NavigateAction ActionOfKey(uint32_t key) {
    switch (key) {
    case VK_UP:
        return Models::NavigateAction::Up;
    case VK_DOWN:
        return Models::NavigateAction::Down;
    case VK_HOME:
        return Models::NavigateAction::Home;
    case VK_END:
        return Models::NavigateAction::End;
    case VK_PRIOR:
        return Models::NavigateAction::PageUp;
    default:
        return Models::NavigateAction::PageDown;
    }
}

} // namespace

void ListView::NavigateKey(uint32_t key, uint8_t modifiers) {
    if (key == VK_LEFT || key == VK_RIGHT) {
        ScrollHorizontallyTo(layout.Offset() + (key == VK_LEFT ? -HorizontalKeyStep : HorizontalKeyStep));
        return;
    }
    const bool ctrl = (modifiers & Modifiers::Ctrl) != 0;
    const bool shift = (modifiers & Modifiers::Shift) != 0;
    const int64_t focus = Models::Navigate(selection, ActionOfKey(key), ctrl, shift,
                                           std::max<int64_t>(0, rows.FirstVisibleRow()), rows.RowsPerPage());
    if (focus >= 0) EnsureRowVisible(focus, ScrollAlign::Nearest, true);
}

bool ListView::IsToggleHit(Point local) const {
    if (checkBoxColumnId < 0 || RowAt(local) < 0) return false;
    const int index = ColumnIndexOf(checkBoxColumnId);
    if (index < 0 || !columns[size_t(index)].visible) return false;
    const float left = ColumnLeft(index);
    const float right = left + columns[size_t(index)].width;
    return local.x >= left + 6 && local.x < std::min(right, left + 36);
}

std::vector<RowRange> ListView::BandSelection(double left, double top, double right, double bottom) const {
    std::vector<RowRange> band;
    if (left < layout.TotalWidth() && right > 0 && RowCount() > 0) {
        const int64_t first = std::clamp<int64_t>(int64_t(std::floor(top / rows.RowHeight())), 0, RowCount());
        const int64_t last =
            std::clamp<int64_t>(int64_t(std::floor(bottom / rows.RowHeight())) + 1, 0, RowCount());
        if (first < last) band.push_back({first, last});
    }
    return band;
}

} // namespace Zembra::Widget::List
