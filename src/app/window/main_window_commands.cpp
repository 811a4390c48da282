// The main window's commands: availability and command states around the command table, and the
// menus and pop-ups the commands open.
#include "app/window/main_window.h"

#include "app/commands/command_ids.h"
#include "app/commands/command_menus.h"
#include "app/panes/layout_picker.h"
#include "app/panes/pane_grid.h"
#include "app/panes/pane_layouts.h"
#include "app/panes/pane_view.h"
#include "app/shell/clipboard.h"
#include "app/shell/error_text.h"
#include "app/shell/file_operations.h"
#include "app/shell/new_folder.h"
#include "app/shell/shell_services.h"
#include "app/window/item_actions.h"
#include "app/window/window_commands.h"
#include "app/window/window_undo.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"
#include "usage/usage_stats.h"
#include "widget/core/kit.h"
#include "widget/input/button.h"
#include "widget/input/context_menu.h"
#include "widget/input/menu_bar.h"
#include "widget/input/toolbar.h"

namespace App {

using namespace Zembra::Widget;
using Zembra::Explorer::ThisPcLocation;

// Gathers one snapshot of the window's flags, the theme, the clipboard, the pane grid, the active
// pane's state, the favorites and the undo labels. The command table judges availability and
// states from it. It is built afresh on each call. Fields it has no source for keep their
// defaults: the grid fields when there is no pane grid, the pane fields when there is no active
// pane.
CommandState MainWindow::CurrentCommandState() {
    CommandState s;
    PaneView* a = ActivePane();
    s.showHidden = showHidden;
    s.folderSizes = folderSizes;
    s.treeShown = treeShown;
    s.favoritesBarShown = favoritesBarShown;
    s.treeFocused = treeFocused;
    s.themeChoice = Kit::ThemeChoice();
    s.clipboardHasFiles = Shell::CanPaste();
    if (paneGrid) {
        // The count is capped by the panes that exist: a layout showing 4 with only 2 panes gives
        // 2.
        s.visiblePaneCount = std::min(paneGrid->VisibleCount(), paneGrid->PaneCount());
        const auto& layouts = AllLayouts();
        // The loop runs over every layout, so the last one with the grid's id wins; with no match,
        // layoutIndex keeps its default.
        for (size_t i = 0; i < layouts.size(); ++i)
            if (layouts[i].id == paneGrid->Layout().id) s.layoutIndex = int(i);
        // Left unset when NextVisiblePane finds no other visible pane.
        if (PaneView* next = NextVisiblePane(true)) s.nextPaneLocation = next->Location();
    }
    if (a) {
        const PaneState t = a->State();
        s.tabCount = t.tabCount;
        s.closedTabCount = t.closedTabCount;
        s.location = t.location;
        s.shownLocation = t.shownLocation;
        // A listing error counts only while search results are not shown, so an error behind the
        // results is not reported.
        s.shownError = !t.searchShown && t.listingError;
        // Counted in the shown view's selection: making every selected path after each change of a
        // large selection would cost more than the change itself.
        s.selectedCount = int(a->ShownSelection().SelectedCount());
        s.searchResultsShown = t.searchShown;
        s.canGoBack = t.canGoBack;
        s.canGoForward = t.canGoForward;
        s.viewMode = int(t.viewMode);
        s.sortKey = int(t.sortKey);
        s.ascending = t.ascending;
    }
    TakeFavorites(s, favoritesState.list);
    WindowUndo::FillLabels(*this, s);
    return s;
}

// Builds a whole command state for every single question.
bool MainWindow::CanExecute(int32_t command) {
    return App::CanExecute(CurrentCommandState(), command);
}

void MainWindow::UpdateCommandStates() {
    // Does nothing before the menu bar and the grid exist, or while the grid has no panes.
    if (!menuBar || !paneGrid || paneGrid->PaneCount() == 0) return;
    const CommandStates states = App::UpdateCommandStates(CurrentCommandState());
    ApplyCommandStates(menuBar->Menus(), states);
    menuBar->Invalidate();
    if (toolbar) {
        // The toolbar is changed on a copy and compared item by item (count, enabled, checked,
        // icon). SetToolbarItems runs only when something differs, so the frequent updates do not
        // reset an unchanged toolbar.
        std::vector<Input::ToolbarItem> items = toolbar->Items();
        ApplyCommandStates(items, states);
        bool changed = items.size() != toolbar->Items().size();
        for (size_t i = 0; !changed && i < items.size(); ++i)
            changed = items[i].enabled != toolbar->Items()[i].enabled ||
                      items[i].checked != toolbar->Items()[i].checked ||
                      items[i].icon != toolbar->Items()[i].icon;
        if (changed) SetToolbarItems(std::move(items));
    }
    if (favoritesBar) favoritesBar->SetCurrent(states.highlightedFavorite);
}

void MainWindow::ReportCommandUse(int32_t command) {
    const std::string name = FeatureName(command);
    // Commands without a feature name are not reported; the test hook replaces the statistics when
    // set.
    if (name.empty()) return;
    if (trackFeature)
        trackFeature(name);
    else
        Zembra::Usage::TrackFeature(name);
}

void MainWindow::ExecuteCommand(int32_t command) {
    if (!paneGrid || command == 0) return;
    // While the folder tree has the focus, a command the current state does not allow is dropped
    // here rather than run.
    if (treeFocused && !CanExecute(command)) return;
    PaneView* a = ActivePane();
    if (!a) return;
    // Use is reported before the command runs, so it is counted even if the command then does
    // nothing.
    ReportCommandUse(command);
    if (command == Cmd::Exit) {
        // The window may be gone: nothing else is done.
        Close();
        return;
    }
    // A command may destroy the window; the guard keeps UpdateCommandStates from touching a dead
    // object.
    const Zembra::AliveGuard weak = alive.Guard();
    WindowCommands::Run(*this, *a, command);
    if (weak.Alive()) UpdateCommandStates();
}

void MainWindow::ShowFolderTree(bool show) {
    // Showing an already shown tree, or hiding a hidden one, changes nothing.
    if (show == treeShown) return;
    // Focus inside the tree is moved to the active pane before hiding, so the keys do not stay
    // with a hidden widget.
    if (!show && Focused() && folderTree->Contains(Focused())) FocusActivePane();
    treeShown = show;
    treeWidthInUse = -1;
    LayoutMainGrid(ClientSize().width);
    // Hidden, the tree heard of no folder made or removed: shown again, it reads afresh.
    if (show && opened) {
        folderTree->Reset();
        if (PaneView* a = ActivePane()) folderTree->Reveal(a->Location());
    }
    ScheduleSessionSave();
}

void MainWindow::SetSort(PaneView& pane, int key, bool ascending) {
    pane.SetSort(SortKey(key), ascending);
}

void MainWindow::NewFolder(PaneView& pane) {
    // No folder is made in the This PC location.
    if (pane.Location() == ThisPcLocation) return;
    uint32_t error = 0;
    const std::wstring made = Shell::CreateNewFolder(pane.Location(), Text(Str::NewFolderName), error);
    // An empty result means failure, and error then holds the code; the message puts the text and
    // the error's text on two lines.
    if (made.empty()) {
        ShowMessage(std::wstring(Text(Str::FolderNotCreated)) + L"\n" + Shell::ErrorText(error));
        return;
    }
    // Recorded for undo with an empty source and, as target, the pane's location joined with what
    // CreateNewFolder returned.
    operationHistory.Record(
        Shell::RecordOf(Shell::RecordedKind::NewFolder,
                        {{std::wstring(), Zembra::Explorer::JoinPath(pane.Location(), made)}}));
    // The filter is closed and the view focused before the reload, which selects the new folder by
    // its leaf name.
    pane.CloseFilter();
    pane.FocusView();
    pane.ReloadAndSelect(Zembra::Explorer::LeafName(made), true);
    // Other visible panes are refreshed as well, since they may show the same folder.
    RefreshVisiblePanes();
}




// Only forwards to ItemActions; the request taken here is what ApplyPaneMenuChoice later acts on.
MainWindow::PaneMenuRequest MainWindow::CapturePaneMenu(int paneIndex, long long row) {
    return ItemActions::CapturePaneMenu(*this, paneIndex, row);
}

void MainWindow::ApplyPaneMenuChoice(const PaneMenuRequest& request, const Shell::ShellMenuResult& chosen) {
    ItemActions::ApplyPaneMenuChoice(*this, request, chosen);
}

// The picker hangs under the PickLayout button, or under the overflow button when that item is
// hidden. Its rectangle is in client coordinates, and current stays -1 when no layout matches the
// grid's.
void MainWindow::OpenLayoutPicker() {
    if (!toolbar) return;
    Widget* anchor = nullptr;
    for (size_t i = 0; i < toolbar->Items().size(); ++i)
        if (toolbar->Items()[i].id == Cmd::PickLayout) anchor = toolbar->ItemWidget(i);
    if (!anchor || !anchor->IsVisible()) anchor = toolbar->OverflowButton();
    if (!anchor) return;
    const Point origin = anchor->PointToHost({0, 0});
    const Rect rect{origin.x, origin.y, anchor->Bounds().width, anchor->Bounds().height};
    int current = -1;
    const auto& layouts = AllLayouts();
    for (size_t i = 0; i < layouts.size(); ++i)
        if (layouts[i].id == paneGrid->Layout().id) current = int(i);
    picker->Show(*this, rect, current, anchor->IsFocused());
}

void MainWindow::OpenFavoritesMenu() {
    if (!toolbar) return;
    Widget* anchor = nullptr;
    for (size_t i = 0; i < toolbar->Items().size(); ++i)
        if (toolbar->Items()[i].id == Cmd::FavoritesDropDown) anchor = toolbar->ItemWidget(i);
    if (!anchor || !anchor->IsVisible()) anchor = toolbar->OverflowButton();
    if (!anchor) return;
    // -1 marks the drop-down as opened from the toolbar, not from the bar's "More" button.
    favoritesMenuAnchor = -1;
    favoritesMenu->items = FavoritesMenuItems(CurrentCommandState(), favoritesState.list);
    // Unlike the picker, this menu takes screen coordinates, made from the anchor's two corners.
    const Point origin = ClientToScreen(anchor->PointToHost({0, 0}));
    const Point corner =
        ClientToScreen(anchor->PointToHost({anchor->Bounds().width, anchor->Bounds().height}));
    favoritesMenu->ShowBelow(*this, {origin.x, origin.y, corner.x - origin.x, corner.y - origin.y},
                             anchor->IsFocused());
}

void MainWindow::StartNewWindow() {
    // Session and placement are written before the new copy of the program is started.
    SaveSession();
    SavePlacement();
    wchar_t path[520] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, 520);
    // A result of 0 is a failure, and a result of 520 means the path was cut off; in either case
    // nothing starts.
    if (n == 0 || n >= 520) return;
    Shell::StartProgramCopy(path, L"--new-window");
}









// Acts on the pane and tab remembered when the tab menu opened. A tab out of range, such as -1 for
// a menu opened beside the tabs, falls back to the active tab. Example: with 3 tabs, NewTab opened
// on tab 1 inserts at 2, and opened beside the tabs inserts at 3.
void MainWindow::RunTabCommand(int32_t command) {
    PaneView* pane = PaneAt(tabMenuPane);
    if (!pane) return;
    const bool onTab = tabMenuTab >= 0 && tabMenuTab < pane->TabCount();
    const int tab = onTab ? tabMenuTab : pane->ActiveIndex();
    switch (command) {
    case Cmd::NewTab:
        // Opened on a tab, the new one follows it; opened beside the tabs, it goes after the last.
        pane->OpenTab(pane->TabAt(tab).location, true, onTab ? tab + 1 : pane->TabCount());
        break;
    case Cmd::DuplicateTab:
        pane->DuplicateTab(tab);
        break;
    case Cmd::CloseTab:
        pane->CloseTab(tab);
        break;
    case Cmd::CloseOtherTabs:
        pane->CloseOtherTabs(tab);
        break;
    case Cmd::ReopenClosedTab:
        pane->ReopenClosedTab();
        break;
    default:
        break;
    }
    // Wherever the menu was opened from, the keys go back to the pane's files.
    pane->FocusView();
    // The tab count and the closed tabs have changed, so the command states are refreshed.
    UpdateCommandStates();
}

} // namespace App
