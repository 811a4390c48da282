// What a list remembers of its selection and scroll position across a reload, by row keys, and
// finding those keys' rows again afterwards.
#pragma once

#include "widget/list/row_model.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Zembra::Widget::List {

struct ListSelectionSnapshot {
    std::vector<uint64_t> selectedKeys;
    // The rows the selected keys stood on, in the order of selectedKeys: where each key is looked
    // for first.
    std::vector<RowRange> selectedRanges;
    bool hasFocus = false;
    uint64_t focusKey = 0;
    int64_t focusRow = -1;
    bool hasTop = false;
    uint64_t topKey = 0;
    int64_t topRow = -1; // for a grid, the first item of the top tile row
    double topDelta = 0;
    double offset = 0;
};

struct KeyAtRow {
    uint64_t key = 0;
    int64_t row = -1; // where the key stood; -1 when unknown
};

// The row of each wanted key among count rows, -1 for a key no row has. Each key is tried first
// on the row it stood on, so a reload that moved nothing costs one key per wanted row whatever
// the row count; the keys that moved cost one pass over the rows together, which ends once they
// are all found. A key that several rows hold is found on its old row, else on the first.
std::vector<int64_t> FindKeyRows(const std::vector<KeyAtRow>& wanted, int64_t count,
                                 const std::function<uint64_t(int64_t row)>& keyOfRow);

// The snapshot's keys in the order FindKeyRows takes them: the selected keys, then the focus and
// top keys when the snapshot has them.
std::vector<KeyAtRow> SnapshotKeys(const ListSelectionSnapshot& snapshot);

} // namespace Zembra::Widget::List
