// The selection of a list as sorted, disjoint row ranges, so selecting a million rows costs one
// range; with the anchor and focus rows and the change record every list reports.
#pragma once

#include "widget/list/row_model.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Zembra::Widget::Models {

using List::RowRange;

struct SelectionChange {
    std::vector<RowRange> added;
    std::vector<RowRange> removed;
    int64_t oldFocus = -1;
    int64_t newFocus = -1;
    int64_t oldAnchor = -1;
    int64_t newAnchor = -1;
    bool Empty() const {
        return added.empty() && removed.empty() && oldFocus == newFocus && oldAnchor == newAnchor;
    }
};

struct SortState {
    int32_t columnId = -1; // -1: unsorted
    bool descending = false;
    friend bool operator==(const SortState&, const SortState&) = default;
};

enum class SelectionMode : int32_t { None = 0, Single = 1, Multiple = 2 };

// Every operation returns what changed and raises `changed` when anything did. Rows outside
// [0, Count()) leave everything as it is.
class SelectionModel {
public:
    explicit SelectionModel(SelectionMode mode = SelectionMode::Multiple) : mode_(mode) {}

    SelectionChange SetCount(int64_t count);
    SelectionChange SelectOnly(int64_t row);
    SelectionChange Toggle(int64_t row);
    SelectionChange SelectFromAnchor(int64_t row);
    SelectionChange ExtendFromAnchor(int64_t row);
    SelectionChange SetFocusRow(int64_t row);
    SelectionChange SetAnchorRow(int64_t row);
    SelectionChange SelectAll();
    SelectionChange InvertSelection();
    SelectionChange Clear();
    // The selection becomes exactly these ranges (in any order, overlapping or not), clipped to the
    // rows.
    SelectionChange SetRanges(std::vector<RowRange> ranges);

    bool IsSelected(int64_t row) const;
    const std::vector<RowRange>& Ranges() const { return ranges_; }
    int64_t SelectedCount() const { return selectedCount_; }
    int64_t Count() const { return count_; }
    int64_t Anchor() const { return anchor_; }
    int64_t Focus() const { return focus_; }
    SelectionMode Mode() const { return mode_; }

    std::function<void(const SelectionChange&)> changed;

private:
    bool Valid(int64_t row) const { return row >= 0 && row < count_; }
    // Replaces the ranges and the two rows, and reports the difference.
    SelectionChange Commit(std::vector<RowRange> ranges, int64_t focus, int64_t anchor);

    std::vector<RowRange> ranges_;
    int64_t selectedCount_ = 0;
    int64_t count_ = 0;
    int64_t anchor_ = -1;
    int64_t focus_ = -1;
    SelectionMode mode_;
};

// Sorted, merged copies of ranges clipped to [0, count).
std::vector<RowRange> NormalizeRanges(std::vector<RowRange> ranges, int64_t count);

enum class NavigateAction : int32_t { Up, Down, Home, End, PageUp, PageDown };

// The row a navigation key moves the focus to: -1 for an empty list. firstVisible and rowsPerPage
// describe the page on screen.
int64_t NavigateTarget(NavigateAction action, int64_t focus, int64_t count, int64_t firstVisible,
                       int64_t rowsPerPage);

// Applies a navigation key's modifiers for a target row (none: select only; Ctrl: focus only;
// Shift: from the anchor; Ctrl+Shift: extend from the anchor).
void ApplyNavigation(SelectionModel& selection, int64_t target, bool ctrl, bool shift);

// Moves the focus as a navigation key with these modifiers does (none: select only; Ctrl: focus
// only; Shift: from the anchor; Ctrl+Shift: extend from the anchor). Returns the new focus, -1 when
// the list is empty.
int64_t Navigate(SelectionModel& selection, NavigateAction action, bool ctrl, bool shift,
                 int64_t firstVisible, int64_t rowsPerPage);

} // namespace Zembra::Widget::Models
