// What a list remembers of its selection and scroll position across a reload, by row keys, and
// finding those keys' rows again afterwards.
#pragma once

#include "widget/list/row_model.h"
#include "widget/list/selection_model.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Zembra::Widget::List {

// One identity of a row, as a list's owner reads it.
using RowKeyOf = std::function<uint64_t(int64_t row)>;

// A list tells its rows apart by two identities. The key matches loosely: for files it is the name
// with its letter case folded, so a name whose case changed is still found. The exact identity
// tells apart rows that share a key: two names that differ only in case are two items, and a row
// that matches exactly always wins over one that matches by key alone. Without exact identities
// (an owner that gives none, or 0 for one row) the key alone identifies.
struct ListSelectionSnapshot {
    std::vector<uint64_t> selectedKeys;
    // The selected rows' exact identities in the order of selectedKeys; empty when the list's
    // owner gave none.
    std::vector<uint64_t> selectedExact;
    // The rows the selected keys stood on, in the order of selectedKeys: where each key is looked
    // for first.
    std::vector<RowRange> selectedRanges;
    bool hasFocus = false;
    uint64_t focusKey = 0;
    uint64_t focusExact = 0;
    int64_t focusRow = -1;
    bool hasTop = false;
    uint64_t topKey = 0;
    uint64_t topExact = 0;
    int64_t topRow = -1; // for a grid, the first item of the top tile row
    double topDelta = 0;
    double offset = 0;
};

struct KeyAtRow {
    uint64_t key = 0;
    int64_t row = -1;   // where the key stood; -1 when unknown
    uint64_t exact = 0; // 0: the key alone identifies
};

// The row of each wanted key among count rows, -1 for a key no row has. Where exactOfRow is given
// and a wanted key has an exact identity, the row with that identity is found wherever it stands;
// only when no row has it does a row with the key alone stand in (its old row, else the first).
// Each key is tried first on the row it stood on, so a reload that moved nothing costs one key and
// one exact identity per wanted row whatever the row count; the keys that moved cost one pass over
// the rows together, which ends once they are all found exactly. A key that several rows hold,
// without exact identities, is found on its old row, else on the first.
std::vector<int64_t> FindKeyRows(const std::vector<KeyAtRow>& wanted, int64_t count, const RowKeyOf& keyOfRow,
                                 const RowKeyOf& exactOfRow = {});

// The snapshot's keys in the order FindKeyRows takes them: the selected keys, then the focus and
// top keys when the snapshot has them.
std::vector<KeyAtRow> SnapshotKeys(const ListSelectionSnapshot& snapshot);

// Both views remember and restore their selection the same way; only the top row differs.
// The selection's ranges, keys and focus, into snapshot (exact identities when exactOfRow is given).
void CaptureSelection(const Models::SelectionModel& selection, const RowKeyOf& keyOfRow,
                      const RowKeyOf& exactOfRow, ListSelectionSnapshot& snapshot);
void CaptureTop(int64_t row, double delta, const RowKeyOf& keyOfRow, const RowKeyOf& exactOfRow,
                ListSelectionSnapshot& snapshot);
// Finds the snapshot's rows among the selection's rows and puts its selection, focus and anchor
// back on them. Returns the row the top key was found on, -1 for none.
int64_t RestoreSelection(const ListSelectionSnapshot& snapshot, const RowKeyOf& keyOfRow,
                         const RowKeyOf& exactOfRow, Models::SelectionModel& selection);

} // namespace Zembra::Widget::List
