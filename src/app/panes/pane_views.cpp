/*
 * Keeps the details list and the icon grid over one source in step: ShowMode picks which is
 * visible, SwitchMode carries the selection across by row keys, and the rest acts on the shown
 * view's selection. While Restore or Reset reload the views, Reloading() is true so their
 * reactions can tell a reload from a user edit.
 */
#include "app/panes/pane_views.h"

#include "app/views/file_grid_view.h"
#include "app/views/file_list_source.h"
#include "app/views/file_list_view.h"

namespace App {

using Zembra::Widget::Rect;
using Zembra::Widget::List::ItemsView;
using Zembra::Widget::List::ScrollAlign;

PaneViews::PaneViews(FileListView& list, FileGridView& grid, FileListSource& source)
    : list_(list), grid_(grid), source_(source), shown_(&list) {}

std::array<ItemsView*, 2> PaneViews::Both() const {
    return {&list_, &grid_};
}

void PaneViews::ShowMode(Zembra::Explorer::ViewMode mode) {
    const bool grid = mode != Zembra::Explorer::ViewMode::Details;
    // The icon size is applied even when the grid already shows, so a change between two icon
    // modes still takes effect.
    if (grid) grid_.SetIconSize(float(Zembra::Explorer::ViewModeIconSize(mode)));
    // Returns only when the wanted view is already the one shown and the list's visibility agrees
    // with it.
    if (grid == GridShown() && list_.VisibleFlag() != grid) return;
    gridShown_ = grid;
    shown_ = grid ? static_cast<ItemsView*>(&grid_) : &list_;
    for (ItemsView* view : Both())
        view->SetVisible(view == shown_);
}

void PaneViews::SwitchMode(Zembra::Explorer::ViewMode mode) {
    const bool toGrid = mode != Zembra::Explorer::ViewMode::Details;
    if (toGrid == GridShown()) {
        ShowMode(mode);
        return;
    }
    // Snapshot and focus are read from the old view before it is hidden.
    const Snapshot snapshot = Capture();
    const int64_t focus = FocusedRow();
    bool focusVisible = false;
    if (focus >= 0) {
        const Rect area = shown_->RowsArea();
        const Rect r = shown_->ItemRect(focus);
        // Vertical overlap with the rows area: with area y=100, height 200 and a row at y=290,
        // height 20, 310>100 and 290<300, so it counts as visible.
        focusVisible = r.y + r.height > area.y && r.y < area.y + area.height;
    }
    ShowMode(mode);
    Restore(snapshot);
    // A focused row that was off screen stays off screen, so the scroll position is not moved for
    // it.
    if (focusVisible) shown_->EnsureItemVisible(focus, ScrollAlign::Nearest, false);
}

PaneViews::Snapshot PaneViews::Capture() const {
    auto key = [this](int64_t row) { return source_.KeyOfRow(row); };
    auto exact = [this](int64_t row) { return source_.ExactKeyOfRow(row); };
    return shown_->CaptureSnapshot(key, exact);
}

void PaneViews::Restore(const Snapshot& snapshot) {
    auto key = [this](int64_t row) { return source_.KeyOfRow(row); };
    auto exact = [this](int64_t row) { return source_.ExactKeyOfRow(row); };
    reloading_ = true;
    for (ItemsView* view : Both()) {
        // Only the shown view restores the selection; the hidden one just rereads its rows.
        if (view == shown_)
            view->RestoreSnapshot(snapshot, key, exact);
        else
            view->Reload();
    }
    reloading_ = false;
}

void PaneViews::Reset(bool reload) {
    if (reload) {
        reloading_ = true;
        for (ItemsView* view : Both())
            view->Reload();
        reloading_ = false;
    }
    for (ItemsView* view : Both()) {
        view->Selection().Clear();
        view->ScrollTo(0, false);
    }
}

void PaneViews::SelectAndReveal(int64_t row, bool nearest) {
    const ScrollAlign align = nearest ? ScrollAlign::Nearest : ScrollAlign::Center;
    for (ItemsView* view : Both())
        view->SelectItem(row, align);
}

std::vector<std::wstring> PaneViews::SelectedPaths() const {
    std::vector<std::wstring> paths;
    for (const auto& range : Selection().Ranges())
        for (int64_t row = range.begin; row < range.end; ++row) {
            std::wstring path = source_.FullPath(row);
            // Rows with no full path are skipped, so the result can be shorter than the selected
            // count.
            if (!path.empty()) paths.push_back(std::move(path));
        }
    return paths;
}

int64_t PaneViews::SingleSelectedRow() const {
    const auto& selection = Selection();
    // With exactly one selected row there is one range, and its begin is that row.
    return selection.SelectedCount() == 1 ? selection.Ranges().front().begin : -1;
}

void PaneViews::SelectAll() {
    // The view hears the model's change: the status line and the host follow from there.
    Selection().SelectAll();
    shown_->Invalidate();
}

void PaneViews::InvertSelection() {
    Selection().InvertSelection();
    shown_->Invalidate();
}

} // namespace App
