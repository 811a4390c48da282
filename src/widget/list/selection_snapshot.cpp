#include "widget/list/selection_snapshot.h"

#include <unordered_map>

namespace Zembra::Widget::List {

std::vector<int64_t> FindKeyRows(const std::vector<KeyAtRow>& wanted, int64_t count,
                                 const std::function<uint64_t(int64_t row)>& keyOfRow) {
    std::vector<int64_t> rows(wanted.size(), -1);
    if (!keyOfRow || count <= 0) return rows;
    // The keys not on their old rows: the first place that wants each, and a chain through the
    // others that want the same key.
    constexpr size_t None = size_t(-1);
    std::unordered_map<uint64_t, size_t> moved;
    std::vector<size_t> next;
    for (size_t i = 0; i < wanted.size(); ++i) {
        const KeyAtRow& w = wanted[i];
        if (w.row >= 0 && w.row < count && keyOfRow(w.row) == w.key) {
            rows[i] = w.row;
            continue;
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
        for (size_t i = found->second; i != None; i = next[i])
            rows[i] = row;
        moved.erase(found);
    }
    return rows;
}

std::vector<KeyAtRow> SnapshotKeys(const ListSelectionSnapshot& snapshot) {
    std::vector<KeyAtRow> keys;
    keys.reserve(snapshot.selectedKeys.size() + 2);
    size_t k = 0;
    for (RowRange r : snapshot.selectedRanges)
        for (int64_t row = r.begin; row < r.end && k < snapshot.selectedKeys.size(); ++row)
            keys.push_back({snapshot.selectedKeys[k++], row});
    // A snapshot made without its rows still finds its keys, by the pass.
    for (; k < snapshot.selectedKeys.size(); ++k)
        keys.push_back({snapshot.selectedKeys[k], -1});
    if (snapshot.hasFocus) keys.push_back({snapshot.focusKey, snapshot.focusRow});
    if (snapshot.hasTop) keys.push_back({snapshot.topKey, snapshot.topRow});
    return keys;
}

} // namespace Zembra::Widget::List
