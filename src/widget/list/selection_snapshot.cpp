#include "widget/list/selection_snapshot.h"

#include <algorithm>
#include <unordered_map>

namespace Zembra::Widget::List {

std::vector<int64_t> FindKeyRows(const std::vector<KeyAtRow>& wanted, int64_t count, const RowKeyOf& keyOfRow,
                                 const RowKeyOf& exactOfRow) {
    std::vector<int64_t> rows(wanted.size(), -1);
    if (!keyOfRow || count <= 0) return rows;
    // The keys not found exactly on their old rows: the first place that wants each, and a chain
    // through the others that want the same key. A place whose old row now holds a row with its
    // key but another exact identity (a name that differs only in case took its place) keeps that
    // row until the pass finds its own.
    constexpr size_t None = size_t(-1);
    std::unordered_map<uint64_t, size_t> moved;
    std::vector<size_t> next;
    for (size_t i = 0; i < wanted.size(); ++i) {
        const KeyAtRow& w = wanted[i];
        if (w.row >= 0 && w.row < count && keyOfRow(w.row) == w.key) {
            rows[i] = w.row;
            if (!w.exact || !exactOfRow || exactOfRow(w.row) == w.exact) continue;
        }
        if (next.empty()) next.assign(wanted.size(), None);
        auto [place, added] = moved.emplace(w.key, i);
        if (!added) {
            next[i] = place->second;
            place->second = i;
        }
    }
    for (int64_t row = 0; row < count && !moved.empty(); ++row) {
        auto found = moved.find(keyOfRow(row));
        if (found == moved.end()) continue;
        bool exactKnown = false;
        uint64_t exact = 0;
        // Places that find their exact row leave the chain; the others take the first row with
        // their key unless they kept their old one.
        for (size_t* link = &found->second; *link != None;) {
            const size_t i = *link;
            const KeyAtRow& w = wanted[i];
            if (w.exact && exactOfRow && !exactKnown) {
                exact = exactOfRow(row);
                exactKnown = true;
            }
            if (!w.exact || !exactOfRow || exact == w.exact) {
                rows[i] = row;
                *link = next[i];
            } else {
                if (rows[i] < 0) rows[i] = row;
                link = &next[i];
            }
        }
        if (found->second == None) moved.erase(found);
    }
    return rows;
}

std::vector<KeyAtRow> SnapshotKeys(const ListSelectionSnapshot& snapshot) {
    std::vector<KeyAtRow> keys;
    keys.reserve(snapshot.selectedKeys.size() + 2);
    const bool exact = snapshot.selectedExact.size() == snapshot.selectedKeys.size();
    auto exactOf = [&](size_t k) { return exact ? snapshot.selectedExact[k] : 0; };
    size_t k = 0;
    for (RowRange r : snapshot.selectedRanges)
        for (int64_t row = r.begin; row < r.end && k < snapshot.selectedKeys.size(); ++row, ++k)
            keys.push_back({snapshot.selectedKeys[k], row, exactOf(k)});
    // A snapshot made without its rows still finds its keys, by the pass.
    for (; k < snapshot.selectedKeys.size(); ++k)
        keys.push_back({snapshot.selectedKeys[k], -1, exactOf(k)});
    if (snapshot.hasFocus) keys.push_back({snapshot.focusKey, snapshot.focusRow, snapshot.focusExact});
    if (snapshot.hasTop) keys.push_back({snapshot.topKey, snapshot.topRow, snapshot.topExact});
    return keys;
}

void CaptureSelection(const Models::SelectionModel& selection, const RowKeyOf& keyOfRow,
                      const RowKeyOf& exactOfRow, ListSelectionSnapshot& snapshot) {
    snapshot.selectedRanges = selection.Ranges();
    snapshot.selectedKeys.reserve(size_t(selection.SelectedCount()));
    if (exactOfRow) snapshot.selectedExact.reserve(size_t(selection.SelectedCount()));
    for (RowRange r : snapshot.selectedRanges)
        for (int64_t row = r.begin; row < r.end; ++row) {
            snapshot.selectedKeys.push_back(keyOfRow(row));
            if (exactOfRow) snapshot.selectedExact.push_back(exactOfRow(row));
        }
    if (selection.Focus() >= 0) {
        snapshot.hasFocus = true;
        snapshot.focusRow = selection.Focus();
        snapshot.focusKey = keyOfRow(snapshot.focusRow);
        snapshot.focusExact = exactOfRow ? exactOfRow(snapshot.focusRow) : 0;
    }
}

void CaptureTop(int64_t row, double delta, const RowKeyOf& keyOfRow, const RowKeyOf& exactOfRow,
                ListSelectionSnapshot& snapshot) {
    snapshot.hasTop = true;
    snapshot.topRow = row;
    snapshot.topKey = keyOfRow(row);
    snapshot.topExact = exactOfRow ? exactOfRow(row) : 0;
    snapshot.topDelta = delta;
}

int64_t RestoreSelection(const ListSelectionSnapshot& snapshot, const RowKeyOf& keyOfRow,
                         const RowKeyOf& exactOfRow, Models::SelectionModel& selection) {
    const std::vector<int64_t> found =
        FindKeyRows(SnapshotKeys(snapshot), selection.Count(), keyOfRow, exactOfRow);
    const size_t selectedCount = snapshot.selectedKeys.size();
    std::vector<int64_t> selected;
    selected.reserve(selectedCount);
    for (size_t k = 0; k < selectedCount; ++k)
        if (found[k] >= 0) selected.push_back(found[k]);
    // Rows that kept their order need no sort.
    if (!std::is_sorted(selected.begin(), selected.end())) std::sort(selected.begin(), selected.end());
    std::vector<RowRange> ranges;
    for (int64_t row : selected) {
        if (!ranges.empty() && ranges.back().end >= row)
            ranges.back().end = std::max(ranges.back().end, row + 1);
        else
            ranges.push_back({row, row + 1});
    }
    selection.SetRanges(std::move(ranges));
    size_t next = selectedCount;
    if (snapshot.hasFocus) {
        if (const int64_t row = found[next]; row >= 0) {
            selection.SetFocusRow(row);
            selection.SetAnchorRow(row);
        }
        ++next;
    }
    return snapshot.hasTop ? found[next] : -1;
}

} // namespace Zembra::Widget::List
