/*
 * Keeps the geometry of a list's columns. Widths are kept within each column's limits, and a
 * display order separate from definition order decides where each column appears. Hidden columns
 * keep their place in that order but take no space. Every change that can alter the total width
 * re-clamps the horizontal offset through SetOffset. Hit testing, resizing and drag-and-drop
 * positions walk the visible columns in display order, in content x.
 */
#include "widget/list/column_layout.h"

#include <algorithm>
#include <cmath>

namespace Zembra::Widget::List {

double ColumnLayout::Clamped(const ColumnGeometry& c, double width) const {
    // NaN falls back to the minimum.
    if (std::isnan(width)) width = c.minWidth;
    // The upper bound is never below the minimum, so an inverted pair pins the width: min 50, max
    // 30 and a request of 100 give 50. An infinite maximum leaves the width unbounded above.
    return std::clamp(width, c.minWidth, std::max(c.minWidth, c.maxWidth));
}

int ColumnLayout::Add(ColumnGeometry column) {
    // A NaN or infinite minimum becomes 0, and a negative one is raised to 0.
    column.minWidth = std::max(0.0, std::isfinite(column.minWidth) ? column.minWidth : 0.0);
    // A NaN maximum makes the column fixed at its minimum width.
    if (std::isnan(column.maxWidth)) column.maxWidth = column.minWidth;
    column.width = Clamped(column, column.width);
    columns_.push_back(column);
    const int index = int(columns_.size()) - 1;
    displayOrder_.push_back(index);
    // Re-clamps the offset, since the total width changed.
    SetOffset(offset_);
    return index;
}

void ColumnLayout::SetWidth(int index, double width) {
    if (index < 0 || index >= Count()) return;
    ColumnGeometry& c = columns_[size_t(index)];
    c.width = Clamped(c, width);
    SetOffset(offset_);
}

void ColumnLayout::SetVisible(int index, bool visible) {
    if (index < 0 || index >= Count()) return;
    columns_[size_t(index)].visible = visible;
    SetOffset(offset_);
}

void ColumnLayout::SetViewportWidth(double width) {
    // Negative, zero or non-finite widths become 0, which lets the offset reach the full total
    // width.
    viewportWidth_ = width > 0 && std::isfinite(width) ? width : 0;
    SetOffset(offset_);
}

void ColumnLayout::SetOffset(double offset) {
    // Clamped to [0, MaxOffset()]; NaN resets to 0.
    offset_ = std::isnan(offset) ? 0 : std::clamp(offset, 0.0, MaxOffset());
}

int ColumnLayout::VisibleCount() const {
    return int(
        std::count_if(columns_.begin(), columns_.end(), [](const ColumnGeometry& c) { return c.visible; }));
}

double ColumnLayout::TotalWidth() const {
    double total = 0;
    for (const ColumnGeometry& c : columns_)
        if (c.visible) total += c.width;
    return total;
}

double ColumnLayout::MaxOffset() const {
    return std::max(0.0, TotalWidth() - viewportWidth_);
}

double ColumnLayout::ColumnX(int index) const {
    double x = 0;
    for (int i : displayOrder_) {
        const ColumnGeometry& c = columns_[size_t(i)];
        if (!c.visible) continue;
        // Checked only after the visibility test, so a hidden index falls through and gets the
        // total width.
        if (i == index) return x;
        x += c.width;
    }
    return x;
}

ColumnHit ColumnLayout::HitTest(double x, double tolerance) const {
    double left = 0;
    ColumnHit inside;
    for (int i : displayOrder_) {
        const ColumnGeometry& c = columns_[size_t(i)];
        if (!c.visible) continue;
        const double right = left + c.width;
        // An edge hit returns at once, even when x already lay inside an earlier column. With
        // widths 100 and 100 and a tolerance of 4, x = 102 gives an edge hit on column 0, not the
        // inside of column 1.
        if (c.resizable && std::abs(x - right) <= tolerance) return {i, true};
        // Only the first column holding x is kept; a later edge within tolerance still overrides
        // it.
        if (inside.column < 0 && x >= left && x < right) inside = {i, false};
        left = right;
    }
    return inside;
}

void ColumnLayout::BeginResize(int index, double x) {
    if (index < 0 || index >= Count()) return;
    resizingColumn_ = index;
    resizeStartX_ = x;
    resizeStartWidth_ = columns_[size_t(index)].width;
}

void ColumnLayout::ResizeTo(double x) {
    // The new width is the starting width plus the drag distance, clamped by SetWidth: a start at
    // x 300 with width 120, dragged to 340, gives 160.
    if (resizingColumn_ >= 0) SetWidth(resizingColumn_, x - resizeStartX_ + resizeStartWidth_);
}

int ColumnLayout::DropPosition(int index, double x) const {
    int position = 0;
    double left = 0;
    for (int i : displayOrder_) {
        const ColumnGeometry& c = columns_[size_t(i)];
        if (!c.visible) continue;
        // The dragged column's own width still moves left along. With three columns of 100,
        // dragging column 0 to x = 180 counts only column 1 (middle at 150), giving position 1.
        if (i != index && left + c.width / 2 < x) ++position;
        left += c.width;
    }
    return position;
}

bool ColumnLayout::MoveToVisiblePosition(int index, int position) {
    auto at = std::find(displayOrder_.begin(), displayOrder_.end(), index);
    // The find runs first, so columns_ is indexed only with an index that is in the display order.
    if (at == displayOrder_.end() || !columns_[size_t(index)].visible) return false;
    std::vector<int> visible;
    for (int i : displayOrder_)
        if (columns_[size_t(i)].visible) visible.push_back(i);
    const int current = int(std::find(visible.begin(), visible.end(), index) - visible.begin());
    // The position is clamped before the erase, so after removal it can equal visible.size(),
    // which means after the last visible column.
    position = std::clamp(position, 0, int(visible.size()) - 1);
    if (position == current) return false;
    // Hidden columns keep their places; the moved column goes before the visible column now at
    // that position (or after the last one).
    displayOrder_.erase(at);
    visible.erase(visible.begin() + current);
    // Example: order [0,1,2,3] with 1 hidden, moving 0 to position 2: visible becomes [2,3] and
    // order [1,2,3]. Position 2 is not below 2, so 0 goes after 3, giving [1,2,3,0].
    auto insertAt = position < int(visible.size())
                        ? std::find(displayOrder_.begin(), displayOrder_.end(), visible[size_t(position)])
                        : std::find(displayOrder_.begin(), displayOrder_.end(), visible.back()) + 1;
    displayOrder_.insert(insertAt, index);
    return true;
}

} // namespace Zembra::Widget::List
