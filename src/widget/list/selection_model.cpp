/*
 * Keeps a list's selection as sorted, disjoint row ranges plus focus and anchor rows. Every
 * mutator builds the new range list and passes it to Commit, which diffs old against new with
 * Subtract, stores the state and calls `changed` once if anything differs. NormalizeRanges turns
 * arbitrary input into that form. NavigateTarget picks the row a key moves to, ApplyNavigation
 * maps the modifiers onto a mutator, and Navigate chains the two.
 */
#include "widget/list/selection_model.h"

#include <algorithm>

namespace Zembra::Widget::Models {

namespace {

// a minus b, both sorted and disjoint.
std::vector<RowRange> Subtract(const std::vector<RowRange>& a, const std::vector<RowRange>& b) {
    // Example: a {0,10} minus b {2,4},{6,8} gives {0,2},{4,6},{8,10}.
    std::vector<RowRange> out;
    size_t j = 0;
    for (RowRange r : a) {
        int64_t begin = r.begin;
        // Because a is sorted, b ranges ending at or before this begin cannot touch this or any
        // later a range, so j only moves forward.
        while (j < b.size() && b[j].end <= begin)
            ++j;
        size_t k = j;
        while (begin < r.end) {
            // No further b range reaches into r, so the rest of r survives.
            if (k >= b.size() || b[k].begin >= r.end) {
                out.push_back({begin, r.end});
                break;
            }
            if (b[k].begin > begin) out.push_back({begin, b[k].begin});
            begin = std::max(begin, b[k].end);
            ++k;
        }
    }
    return out;
}

int64_t Total(const std::vector<RowRange>& ranges) {
    int64_t total = 0;
    for (RowRange r : ranges)
        total += r.end - r.begin;
    return total;
}

} // namespace

std::vector<RowRange> NormalizeRanges(std::vector<RowRange> ranges, int64_t count) {
    for (RowRange& r : ranges) {
        // A negative count clamps to 0, which empties every range so all are dropped.
        r.begin = std::clamp<int64_t>(r.begin, 0, std::max<int64_t>(0, count));
        r.end = std::clamp<int64_t>(r.end, 0, std::max<int64_t>(0, count));
    }
    std::erase_if(ranges, [](const RowRange& r) { return r.Empty(); });
    std::sort(ranges.begin(), ranges.end(),
              [](const RowRange& a, const RowRange& b) { return a.begin < b.begin; });
    std::vector<RowRange> merged;
    for (RowRange r : ranges) {
        // The `<=` also merges ranges that only touch: {0,3} and {3,5} become {0,5}.
        if (!merged.empty() && r.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, r.end);
        else
            merged.push_back(r);
    }
    return merged;
}

SelectionChange SelectionModel::Commit(std::vector<RowRange> ranges, int64_t focus, int64_t anchor) {
    SelectionChange change;
    // Both sides must already be sorted and disjoint; every caller passes a single range, Subtract
    // output, normalized ranges or the current ranges.
    change.added = Subtract(ranges, ranges_);
    change.removed = Subtract(ranges_, ranges);
    change.oldFocus = focus_;
    change.newFocus = focus;
    change.oldAnchor = anchor_;
    change.newAnchor = anchor;
    ranges_ = std::move(ranges);
    selectedCount_ = Total(ranges_);
    focus_ = focus;
    anchor_ = anchor;
    // A handler may change the selection again; it sees this change first, whole.
    if (!change.Empty() && changed) {
        // The call goes through a copy, so a handler that replaces or clears `changed` does not
        // destroy the function that is running.
        auto handler = changed;
        handler(change);
    }
    return change;
}

SelectionChange SelectionModel::SetCount(int64_t count) {
    count_ = std::max<int64_t>(0, count);
    // Any count, even the same one, clears the ranges and drops focus and anchor to -1.
    return Commit({}, -1, -1);
}

SelectionChange SelectionModel::SelectOnly(int64_t row) {
    if (!Valid(row) || mode_ == SelectionMode::None) return {};
    return Commit({{row, row + 1}}, row, row);
}

SelectionChange SelectionModel::Toggle(int64_t row) {
    if (!Valid(row) || mode_ == SelectionMode::None) return {};
    if (mode_ == SelectionMode::Single) {
        // In Single mode, toggling the selected row deselects it while keeping it as focus and
        // anchor; toggling another row replaces the selection.
        if (IsSelected(row)) return Commit({}, row, row);
        return SelectOnly(row);
    }
    // Removing can split a range: {0,5} toggling 2 gives {0,2},{3,5}. Adding goes through
    // NormalizeRanges so the new row merges with its neighbours.
    std::vector<RowRange> ranges = IsSelected(row) ? Subtract(ranges_, {{row, row + 1}})
                                                   : NormalizeRanges(
                                                         [&] {
                                                             auto copy = ranges_;
                                                             copy.push_back({row, row + 1});
                                                             return copy;
                                                         }(),
                                                         count_);
    return Commit(std::move(ranges), row, row);
}

SelectionChange SelectionModel::SelectFromAnchor(int64_t row) {
    if (!Valid(row) || mode_ == SelectionMode::None) return {};
    if (mode_ != SelectionMode::Multiple || !Valid(anchor_)) return SelectOnly(row);
    // The selection becomes exactly the span between anchor and row, and the anchor stays put:
    // anchor 7, row 3 gives {3,8} with focus 3.
    return Commit({{std::min(anchor_, row), std::max(anchor_, row) + 1}}, row, anchor_);
}

SelectionChange SelectionModel::ExtendFromAnchor(int64_t row) {
    if (!Valid(row) || mode_ == SelectionMode::None) return {};
    if (mode_ != SelectionMode::Multiple) return SelectOnly(row);
    // Without a valid anchor the row anchors itself. The span is added to the existing ranges
    // rather than replacing them.
    const int64_t anchor = Valid(anchor_) ? anchor_ : row;
    auto ranges = ranges_;
    ranges.push_back({std::min(anchor, row), std::max(anchor, row) + 1});
    return Commit(NormalizeRanges(std::move(ranges), count_), row, anchor);
}

SelectionChange SelectionModel::SetFocusRow(int64_t row) {
    if (!Valid(row)) return {};
    return Commit(ranges_, row, anchor_);
}

SelectionChange SelectionModel::SetAnchorRow(int64_t row) {
    if (!Valid(row)) return {};
    return Commit(ranges_, focus_, row);
}

SelectionChange SelectionModel::SelectAll() {
    if (mode_ != SelectionMode::Multiple || count_ == 0) return {};
    return Commit({{0, count_}}, focus_, anchor_);
}

SelectionChange SelectionModel::InvertSelection() {
    if (mode_ != SelectionMode::Multiple) return {};
    std::vector<RowRange> all;
    // An empty list leaves `all` empty, so the result is no selection.
    if (count_ > 0) all.push_back({0, count_});
    return Commit(Subtract(all, ranges_), focus_, anchor_);
}

SelectionChange SelectionModel::Clear() {
    return Commit({}, focus_, anchor_);
}

SelectionChange SelectionModel::SetRanges(std::vector<RowRange> ranges) {
    if (mode_ == SelectionMode::None) return {};
    ranges = NormalizeRanges(std::move(ranges), count_);
    if (mode_ == SelectionMode::Single && !ranges.empty())
        ranges = {{ranges.front().begin, ranges.front().begin + 1}};
    return Commit(std::move(ranges), focus_, anchor_);
}

bool SelectionModel::IsSelected(int64_t row) const {
    // The first range starting after the row is found; only the range before it can contain the
    // row.
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), row,
                               [](int64_t value, const RowRange& r) { return value < r.begin; });
    return it != ranges_.begin() && row < std::prev(it)->end;
}

int64_t NavigateTarget(NavigateAction action, int64_t focus, int64_t count, int64_t firstVisible,
                       int64_t rowsPerPage) {
    if (count <= 0) return -1;
    const int64_t last = count - 1;
    // With no valid focus, Down, Home and PageDown land on the first row, and every other key
    // lands on the last.
    if (focus < 0 || focus > last) {
        switch (action) {
        case NavigateAction::Down:
        case NavigateAction::Home:
        case NavigateAction::PageDown:
            return 0;
        default:
            return last;
        }
    }
    const int64_t pageStep = std::max<int64_t>(1, rowsPerPage - 1);
    const int64_t lastVisible = std::min(last, firstVisible + std::max<int64_t>(rowsPerPage, 1) - 1);
    int64_t target = focus;
    switch (action) {
    case NavigateAction::Up:
        target = focus > 0 ? focus - 1 : 0;
        break;
    case NavigateAction::Down:
        target = focus < last ? focus + 1 : last;
        break;
    case NavigateAction::Home:
        target = 0;
        break;
    case NavigateAction::End:
        target = last;
        break;
    case NavigateAction::PageUp:
        // PageUp first goes to the top visible row, and only from there a page further. With
        // firstVisible 10 and rowsPerPage 11, focus 15 goes to 10, and focus 10 goes to 0.
        target = firstVisible < focus ? firstVisible : focus - pageStep;
        break;
    case NavigateAction::PageDown:
        // With firstVisible 10 and rowsPerPage 11, lastVisible is 20: focus 15 goes to 20, and
        // focus 20 goes to 30, clamped to the last row.
        target = focus < lastVisible ? lastVisible : focus + pageStep;
        break;
    }
    return std::clamp<int64_t>(target, 0, last);
}

int64_t Navigate(SelectionModel& selection, NavigateAction action, bool ctrl, bool shift,
                 int64_t firstVisible, int64_t rowsPerPage) {
    const int64_t target =
        NavigateTarget(action, selection.Focus(), selection.Count(), firstVisible, rowsPerPage);
    // An empty list leaves the selection untouched.
    if (target < 0) return -1;
    ApplyNavigation(selection, target, ctrl, shift);
    return target;
}

void ApplyNavigation(SelectionModel& selection, int64_t target, bool ctrl, bool shift) {
    // Ctrl+Shift is tested first, since Shift alone would otherwise catch it.
    if (ctrl && shift)
        selection.ExtendFromAnchor(target);
    else if (shift)
        selection.SelectFromAnchor(target);
    else if (ctrl)
        selection.SetFocusRow(target);
    else
        selection.SelectOnly(target);
}

} // namespace Zembra::Widget::Models
