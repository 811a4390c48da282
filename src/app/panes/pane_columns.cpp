/*
 * Shows and sizes the details view's columns for a pane's width, and maps column ids to sort keys
 * and back. Fit does nothing when width and both flags repeat; the Size column's width is set only
 * when the This PC flag changes, and the name column takes what the others leave.
 */
#include "app/panes/pane_columns.h"

#include "app/views/file_list_source.h"
#include "app/views/file_list_view.h"

#include <algorithm>

namespace App {

void PaneColumns::Fit(FileListView& view, float width, bool pc, bool search) {
    if (width <= 0) return;
    // lastKind_ of -1 forces the first call through even at a matching width.
    if (width == lastWidth_ && pc == lastWasPc_ && search == lastWasSearch_ && lastKind_ >= 0) return;
    lastWidth_ = width;
    lastWasPc_ = pc;
    lastWasSearch_ = search;
    const int name = view.ColumnIndexOf(NameColumn);
    const int location = view.ColumnIndexOf(LocationColumn);
    const int date = view.ColumnIndexOf(DateColumn);
    const int type = view.ColumnIndexOf(TypeColumn);
    const int size = view.ColumnIndexOf(SizeColumn);
    if (lastKind_ != int(pc)) {
        lastKind_ = int(pc);
        view.SetColumnWidth(size, pc ? 210.0f : 96.0f);
    }
    const float w = width;
    bool showLocation = false, showDate, showType, showSize;
    if (search) {
        showLocation = w >= 340;
        showDate = w >= 640;
        showType = w >= 780;
        showSize = w >= 460;
    } else if (pc) {
        showDate = false;
        showType = w >= 480;
        showSize = w >= 330;
    } else {
        showDate = w >= 430;
        showType = w >= 580;
        showSize = w >= 300;
    }
    view.SetColumnVisible(location, showLocation);
    view.SetColumnVisible(date, showDate);
    view.SetColumnVisible(type, showType);
    view.SetColumnVisible(size, showSize);
    const auto& columns = view.Columns();
    // The name column gets the width less 14 and the visible date, type and size columns; search's
    // location takes 40% of that, between 120 and 520, so 600 left gives location 240 and name
    // 360. Name never drops below 120, so columns can overrun a narrow pane.
    float rest = w - 14;
    for (int index : {date, type, size})
        if (columns[size_t(index)].visible) rest -= columns[size_t(index)].width;
    if (showLocation) {
        const float locationWidth = std::clamp(rest * 0.4f, 120.0f, 520.0f);
        view.SetColumnWidth(location, locationWidth);
        rest -= locationWidth;
    }
    view.SetColumnWidth(name, std::max(rest, 120.0f));
}

// Any other id, Location among them, sorts by name.
Zembra::Explorer::SortKey SortKeyOfColumn(int32_t columnId) {
    using Zembra::Explorer::SortKey;
    switch (columnId) {
    case DateColumn:
        return SortKey::Modified;
    case TypeColumn:
        return SortKey::Type;
    case SizeColumn:
        return SortKey::Size;
    default:
        return SortKey::Name;
    }
}

int32_t ColumnOfSortKey(Zembra::Explorer::SortKey key) {
    using Zembra::Explorer::SortKey;
    switch (key) {
    case SortKey::Modified:
        return DateColumn;
    case SortKey::Type:
        return TypeColumn;
    case SortKey::Size:
        return SizeColumn;
    default:
        return NameColumn;
    }
}

} // namespace App
