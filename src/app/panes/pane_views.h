// The pane's two file views over one source, the details list and the icon grid, one of them shown.
// What the pane asks of "the view" goes to the shown one; a reload reaches both, and only the shown
// one gets the selection back (the other one starts afresh when it is shown).
#pragma once

#include "explorer/session_file.h"
#include "widget/list/items_view.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace App {

class FileGridView;
class FileListSource;
class FileListView;

class PaneViews {
public:
    using Snapshot = Zembra::Widget::List::ListSelectionSnapshot;

    PaneViews(FileListView& list, FileGridView& grid, FileListSource& source);

    Zembra::Widget::List::ItemsView* Shown() const { return shown_; }
    std::array<Zembra::Widget::List::ItemsView*, 2> Both() const;
    bool GridShown() const { return gridShown_; }
    // The views are reading their rows again: an edit they hold ends with it, the pane's editor
    // stays.
    bool Reloading() const { return reloading_; }

    // Shows the view the mode asks for (the grid at the mode's icon size).
    void ShowMode(Zembra::Explorer::ViewMode mode);
    // Changes to the mode's view keeping the selection, and the focused item in sight if it was.
    void SwitchMode(Zembra::Explorer::ViewMode mode);

    // The selection, kept by the rows' identities across a change of rows.
    Snapshot Capture() const;
    void Restore(const Snapshot& snapshot);
    // Nothing selected and the top shown; reload: the views read their rows again first.
    void Reset(bool reload = true);
    void SelectAndReveal(int64_t row, bool nearest);

    Zembra::Widget::Models::SelectionModel& Selection() const { return shown_->Selection(); }
    std::vector<std::wstring> SelectedPaths() const;
    int64_t FocusedRow() const { return Selection().Focus(); }
    // The one selected row; -1 unless exactly one is selected.
    int64_t SingleSelectedRow() const;
    void SelectAll();
    void InvertSelection();

private:
    FileListView& list_;
    FileGridView& grid_;
    FileListSource& source_;
    Zembra::Widget::List::ItemsView* shown_;
    bool gridShown_ = false;
    bool reloading_ = false;
};

} // namespace App
