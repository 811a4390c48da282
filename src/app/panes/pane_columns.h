// The details view's columns as a pane lays them out: they give way as the pane narrows, This PC
// shows a wider Size column for its drives' space, and search results add the Location column.
#pragma once

#include "explorer/name_order.h"

#include <cstdint>

namespace App {

// The sort a click on a column's header asks for, and the column that shows a sort.
Zembra::Explorer::SortKey SortKeyOfColumn(int32_t columnId);
int32_t ColumnOfSortKey(Zembra::Explorer::SortKey key);

class FileListView;

class PaneColumns {
public:
    // Nothing when width, place and kind of rows are what they were last time.
    void Fit(FileListView& view, float width, bool thisPc, bool search);
    // The next Fit lays the columns out again.
    void Forget() { lastWidth_ = -1; }

private:
    float lastWidth_ = -1;
    bool lastWasPc_ = false;
    bool lastWasSearch_ = false;
    int lastKind_ = -1; // 1 This PC, 0 elsewhere, -1 not laid out yet
};

} // namespace App
