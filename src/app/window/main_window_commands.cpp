// The main window's commands: availability, effects, command states, and the menus it opens.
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
#include "app/views/file_grid_view.h"
#include "app/views/file_list_view.h"
#include "app/window/window_commands.h"
#include "explorer/paths.h"
#include "settings/test_mode.h"
#include "strings/app_strings.h"
#include "widget/core/application.h"
#include "widget/core/kit.h"
#include "widget/input/clipboard.h"
#include "widget/input/button.h"
#include "widget/input/context_menu.h"
#include "widget/input/dialog.h"
#include "widget/input/menu_bar.h"
#include "widget/input/toolbar.h"

#include <knownfolders.h>

namespace App {

using namespace Zembra::Widget;
using Zembra::Explorer::EntryKind;
using Zembra::Explorer::SameLocation;
using Zembra::Explorer::ThisPcLocation;

namespace {

std::vector<Shell::ShellMenuItem> ToShellItems(const std::vector<Input::MenuItem>& items) {
    std::vector<Shell::ShellMenuItem> result;
    for (const Input::MenuItem& item : items) {
        Shell::ShellMenuItem s;
        if (item.kind != Input::MenuItemKind::Separator) {
            s.command = item.id;
            s.text = item.text;
            if (!item.shortcut.empty()) s.text += L"\t" + item.shortcut;
            s.enabled = item.enabled;
            s.ticked = item.checked;
            s.children = ToShellItems(item.children);
        }
        result.push_back(std::move(s));
    }
    return result;
}

bool IsKeyHeld(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

} // namespace

CommandState MainWindow::CurrentCommandState() {
    CommandState s;
    PaneView* a = ActivePane();
    s.showHidden = showHidden;
    s.treeShown = treeShown;
    s.favoritesBarShown = favoritesBarShown;
    s.treeFocused = treeFocused;
    s.themeChoice = Kit::ThemeChoice();
    s.clipboardHasFiles = Shell::CanPaste();
    if (paneGrid) {
        s.visiblePaneCount = std::min(paneGrid->VisibleCount(), paneGrid->PaneCount());
        const auto& layouts = AllLayouts();
        for (size_t i = 0; i < layouts.size(); ++i)
            if (layouts[i].id == paneGrid->Layout().id) s.layoutIndex = int(i);
        if (PaneView* next = NextVisiblePane(true)) s.nextPaneLocation = next->Location();
    }
    if (a) {
        const PaneState t = a->State();
        s.tabCount = t.tabCount;
        s.closedTabCount = t.closedTabCount;
        s.location = t.location;
        s.shownLocation = t.shownLocation;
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
    return s;
}

bool MainWindow::CanExecute(int32_t command) {
    return App::CanExecute(CurrentCommandState(), command);
}

void MainWindow::UpdateCommandStates() {
    if (!menuBar || !paneGrid || paneGrid->PaneCount() == 0) return;
    const CommandStates states = App::UpdateCommandStates(CurrentCommandState());
    ApplyCommandStates(menuBar->Menus(), states);
    menuBar->Invalidate();
    if (toolbar) {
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

void MainWindow::ExecuteCommand(int32_t command) {
    if (!paneGrid || command == 0) return;
    if (treeFocused && !CanExecute(command)) return;
    PaneView* a = ActivePane();
    if (!a) return;
    if (command == Cmd::Exit) {
        // The window may be gone: nothing else is done.
        Close();
        return;
    }
    std::weak_ptr<bool> weak = alive;
    WindowCommands::Run(*this, *a, command);
    if (auto live = weak.lock(); live && *live) UpdateCommandStates();
}

void MainWindow::ShowFolderTree(bool show) {
    if (show == treeShown) return;
    if (!show && Focused() && folderTree->Contains(Focused())) FocusActivePane();
    treeShown = show;
    treeWidthInUse = -1;
    LayoutMainGrid(Size().width);
    if (show && opened)
        if (PaneView* a = ActivePane()) folderTree->Reveal(a->Location());
    ScheduleSessionSave();
}

void MainWindow::SetSort(PaneView& pane, int key, bool ascending) {
    pane.SetSort(SortKey(key), ascending);
}

void MainWindow::NewFolder(PaneView& pane) {
    if (pane.Location() == ThisPcLocation) return;
    uint32_t error = 0;
    const std::wstring made = Shell::CreateNewFolder(pane.Location(), Text(Str::NewFolderName), error);
    if (made.empty()) {
        ShowMessage(std::wstring(Text(Str::FolderNotCreated)) + L"\n" + Shell::ErrorText(error));
        return;
    }
    pane.CloseFilter();
    pane.FocusView();
    pane.ReloadAndSelect(Zembra::Explorer::LeafName(made), true);
    RefreshVisiblePanes();
}

void MainWindow::SendToNextPane(PaneView& pane, std::vector<std::wstring> paths, bool move) {
    PaneView* next = NextVisiblePane(true);
    if (!next) return;
    const std::wstring from = pane.Location(), to = next->Location();
    if (from == ThisPcLocation || to == ThisPcLocation) return;
    if (move && SameLocation(from, to)) return;
    if (paths.empty()) return;
    std::weak_ptr<bool> weak = alive;
    Shell::CopyOrMove(Handle(), std::move(paths), to, move, [this, weak](bool) {
        if (auto a = weak.lock(); !a || !*a) return;
        RefreshVisiblePanes();
    });
}

void MainWindow::DeleteSelection(PaneView& pane, const std::vector<std::wstring>& paths, bool permanently) {
    if (pane.Location() == ThisPcLocation || paths.empty()) return;
    std::weak_ptr<bool> weak = alive;
    Shell::Delete(Handle(), paths, permanently, [this, weak](bool) {
        if (auto a = weak.lock(); !a || !*a) return;
        RefreshVisiblePanes();
    });
}

void MainWindow::PasteInto(const std::wstring& folder) {
    if (folder.empty() || folder == ThisPcLocation) return;
    std::weak_ptr<bool> weak = alive;
    Shell::Paste(Handle(), folder, [this, weak](bool) {
        if (auto a = weak.lock(); !a || !*a) return;
        RefreshVisiblePanes();
        UpdateCommandStates();
    });
}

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
    favoritesMenu->items = FavoritesMenuItems(CurrentCommandState(), favoritesState.list);
    const Point origin = ClientToScreen(anchor->PointToHost({0, 0}));
    const Point corner =
        ClientToScreen(anchor->PointToHost({anchor->Bounds().width, anchor->Bounds().height}));
    favoritesMenu->ShowBelow(*this, {origin.x, origin.y, corner.x - origin.x, corner.y - origin.y},
                             anchor->IsFocused());
}

void MainWindow::StartNewWindow() {
    SaveSession();
    SavePlacement();
    wchar_t path[520] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, 520);
    if (n == 0 || n >= 520) return;
    Shell::StartProgramCopy(path, L"--new-window");
}

std::vector<MenuTarget> MainWindow::SelectionTargets(PaneView& pane, long long row) {
    // The selected rows give the paths and their kinds in one pass: no path is looked up on the disk.
    FileListSource& source = pane.Source();
    std::vector<int64_t> rows;
    for (const auto& range : pane.ShownSelection().Ranges())
        for (int64_t r = range.begin; r < range.end; ++r)
            rows.push_back(r);
    if (rows.empty() && row >= 0) rows.push_back(row);
    std::vector<MenuTarget> targets;
    targets.reserve(rows.size());
    for (int64_t r : rows) {
        MenuTarget t;
        t.path = source.FullPath(r);
        if (t.path.empty()) continue;
        if (const auto* e = source.EntryAt(r)) t.kind = e->kind;
        targets.push_back(std::move(t));
    }
    return targets;
}

MainWindow::PaneMenuRequest MainWindow::CapturePaneMenu(int paneIndex, long long row) {
    PaneMenuRequest request;
    PaneView* pane = PaneAt(paneIndex);
    if (!pane) return request;
    request.paneIndex = paneIndex;
    request.folder = pane->Location();
    request.targets = SelectionTargets(*pane, row);
    for (const MenuTarget& t : request.targets)
        request.paths.push_back(t.path);
    return request;
}

CommandState MainWindow::MenuCommandState(const PaneMenuRequest& request) {
    CommandState state = CurrentCommandState();
    state.selectedCount = int(request.targets.size());
    return state;
}

void MainWindow::ShowPaneContextMenu(int paneIndex, long long row, Point point) {
    PaneView* pane = PaneAt(paneIndex);
    if (!pane) return;
    paneGrid->SetActivePane(paneIndex, true);
    // The targets are taken now: loads and search results that arrive while the menu is open may
    // change the selection, and the chosen item must act on what the menu was opened for.
    const PaneMenuRequest request = CapturePaneMenu(paneIndex, row);
    const bool listingError = pane->State().listingError;
    const std::vector<Input::MenuItem> items =
        PaneContextMenuItems(MenuCommandState(request), request.targets, listingError, favoritesState.list);
    const Point screen = ClientToScreen(pane->PointToHost(point));
    std::weak_ptr<bool> weak = alive;
    const Shell::ShellMenuResult chosen = Shell::ShowShellContextMenu(
        shellMenu, Handle(), screen, request.folder, request.paths, ToShellItems(items));
    // The menu ran its own loop: the window may be gone.
    if (auto a = weak.lock(); !a || !*a) return;
    ApplyPaneMenuChoice(request, chosen);
}

void MainWindow::ApplyPaneMenuChoice(const PaneMenuRequest& request, const Shell::ShellMenuResult& chosen) {
    PaneView* pane = PaneAt(request.paneIndex);
    // The pane may have gone, moved on to another folder, or stopped being the active one while the
    // menu was open: then nothing is done to anything.
    if (!pane || pane != ActivePane() || !SameLocation(pane->Location(), request.folder)) return;
    std::weak_ptr<bool> weak = alive;
    if (chosen.command != 0) {
        switch (chosen.command) {
        case Cmd::AddMenuFolderToFavorites:
            if (!request.paths.empty())
                ChangeFavorites(
                    [&](Zembra::Explorer::FavoriteList& list) { return list.Add(request.paths.front()); });
            break;
        case Cmd::RemoveMenuFolderFromFavorites:
            if (!request.paths.empty())
                ChangeFavorites(
                    [&](Zembra::Explorer::FavoriteList& list) { return list.Remove(request.paths.front()); });
            break;
        default:
            // Items that act on items act on the targets, judged as they were when the menu opened;
            // the others (views, sorting, the folder's own commands) act on the pane.
            if (!App::CanExecute(MenuCommandState(request), chosen.command)) break;
            if (!RunOnTargets(*pane, request.targets, chosen.command)) ExecuteCommand(chosen.command);
            break;
        }
    } else if (!chosen.verb.empty()) {
        ApplyPaneMenuVerb(*pane, request, chosen.verb);
    } else if (chosen.shellRan) {
        // The shell carried out a verb of its own (send to, an extension's command): what it changed
        // is not announced under every system, so the panes look again.
        RefreshVisiblePanes();
    }
    if (auto a = weak.lock(); a && *a) UpdateCommandStates();
}

void MainWindow::ApplyPaneMenuVerb(PaneView& pane, const PaneMenuRequest& request, const std::wstring& verb) {
    const std::vector<std::wstring>& paths = request.paths;
    if (verb == L"open") {
        RunOnTargets(pane, request.targets, Cmd::Open);
    } else if (verb == L"rename") {
        if (paths.size() == 1) pane.RenameItem(paths.front());
    } else if (verb == L"delete") {
        // Permanently only while Shift is held as the verb is chosen.
        DeleteSelection(pane, paths, IsKeyHeld(VK_SHIFT));
    } else if (verb == L"cut" || verb == L"copy") {
        if (!paths.empty() && request.folder != ThisPcLocation)
            Shell::CopyToClipboard(Handle(), paths, verb == L"cut");
    } else if (verb == L"paste") {
        // Into the folder the menu was opened on; a file's menu has nowhere to paste.
        if (!request.targets.empty() && IsFolderOrDrive(request.targets.front()))
            PasteInto(request.targets.front().path);
    }
}

bool MainWindow::RunOnTargets(PaneView& pane, const std::vector<MenuTarget>& targets, int32_t command) {
    const std::wstring folder = pane.Location();
    const bool onPc = folder == ThisPcLocation;
    std::vector<std::wstring> paths;
    paths.reserve(targets.size());
    for (const MenuTarget& t : targets)
        paths.push_back(t.path);
    switch (command) {
    case Cmd::Open: {
        std::vector<PaneView::OpenTarget> open;
        for (const MenuTarget& t : targets)
            open.push_back({t.path, t.kind});
        pane.OpenTargets(open);
        return true;
    }
    case Cmd::OpenInNewTab: {
        int opened = 0;
        int at = pane.ActiveIndex() + 1;
        for (const MenuTarget& t : targets) {
            if (opened >= int(PaneView::MaxOpenedAtOnce)) break;
            if (!IsFolderOrDrive(t)) continue;
            pane.OpenTab(t.path, false, at++);
            ++opened;
        }
        return true;
    }
    case Cmd::OpenInNextPane:
        if (PaneView* next = NextVisiblePane(true))
            next->Navigate(
                targets.size() == 1 && IsFolderOrDrive(targets.front()) ? targets.front().path : folder, L"");
        return true;
    case Cmd::Properties:
        if (IsTestMode()) return true;
        if (!paths.empty())
            Shell::ShowProperties(Handle(), paths);
        else if (!onPc)
            Shell::ShowProperties(Handle(), {folder});
        return true;
    case Cmd::Cut:
    case Cmd::Copy:
        if (!onPc && !paths.empty()) Shell::CopyToClipboard(Handle(), paths, command == Cmd::Cut);
        return true;
    case Cmd::Delete:
    case Cmd::DeletePermanently:
        DeleteSelection(pane, paths, command == Cmd::DeletePermanently);
        return true;
    case Cmd::CopyPath: {
        std::wstring text;
        for (const std::wstring& path : paths)
            text += (text.empty() ? L"" : L"\r\n") + path;
        if (text.empty() && !onPc) text = folder;
        if (!text.empty()) Input::SystemClipboard::Instance().SetText(Handle(), text);
        return true;
    }
    case Cmd::CopyToNextPane:
    case Cmd::MoveToNextPane:
        SendToNextPane(pane, std::move(paths), command == Cmd::MoveToNextPane);
        return true;
    case Cmd::OpenFileLocation:
        if (pane.SearchShown() && paths.size() == 1) OpenFileLocation(pane, paths.front());
        return true;
    default:
        return false;
    }
}

void MainWindow::OpenFileLocation(PaneView& pane, const std::wstring& path) {
    const std::wstring parent = Zembra::Explorer::ParentLocation(path);
    const std::wstring name = Zembra::Explorer::LeafName(path);
    if (SameLocation(parent, pane.Location())) {
        pane.CloseFilter();
        pane.ReloadAndSelect(name, false);
    } else {
        pane.Navigate(parent, name);
    }
}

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
    UpdateCommandStates();
}

} // namespace App
