/*
 * Carries out what a user picks on a pane's items. A context menu is handled in two steps around
 * the shell menu's modal loop. First, CapturePaneMenu freezes the pane index, folder and targets.
 * After the loop, ApplyPaneMenuChoice acts only if that pane is still active on that folder.
 * Command choices go through RunOnTargets, which runs item commands on the frozen targets and
 * returns false for the rest so the window runs them; shell verbs map onto the same helpers. File
 * operations finish later and refresh the visible panes through an alive guard.
 */
#include "app/window/item_actions.h"

#include "app/commands/command_ids.h"
#include "app/commands/command_menus.h"
#include "app/panes/pane_grid.h"
#include "app/panes/pane_view.h"
#include "app/shell/clipboard.h"
#include "app/shell/file_operations.h"
#include "app/views/file_list_source.h"
#include "app/window/window_favorites.h"
#include "app/window/window_undo.h"
#include "explorer/paths.h"
#include "widget/input/clipboard.h"

namespace App {

using namespace Zembra::Widget;
using Zembra::Explorer::SameLocation;
using Zembra::Explorer::ThisPcLocation;

namespace {

// Converts the toolkit's menu into the shell menu's form, recursing into submenus. A separator
// becomes a default ShellMenuItem with no command or text. A shortcut is appended after a tab, the
// menu convention for a right-aligned accelerator column.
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

} // namespace

// Copies or moves into the folder of the next visible pane. Nothing happens with fewer than two
// visible panes, when either side is This PC, when moving within the same location, or with no
// paths.
void ItemActions::SendToNextPane(MainWindow& w, PaneView& pane, std::vector<std::wstring> paths, bool move) {
    PaneView* next = w.NextVisiblePane(true);
    if (!next) return;
    const std::wstring from = pane.Location(), to = next->Location();
    if (from == ThisPcLocation || to == ThisPcLocation) return;
    if (move && SameLocation(from, to)) return;
    if (paths.empty()) return;
    // The operation finishes after this returns; the guard keeps its callback from touching a
    // window that has since been destroyed.
    const Zembra::AliveGuard weak = w.alive.Guard();
    Shell::CopyOrMove(
        w.Handle(), std::move(paths), to, move,
        [&w, weak](bool) {
            if (!weak.Alive()) return;
            w.RefreshVisiblePanes();
        },
        WindowUndo::Recorder(w));
}

void ItemActions::DeleteSelection(MainWindow& w, PaneView& pane, const std::vector<std::wstring>& paths,
                                  bool permanently) {
    // This PC holds no files to delete, so deleting there does nothing.
    if (pane.Location() == ThisPcLocation || paths.empty()) return;
    const Zembra::AliveGuard weak = w.alive.Guard();
    Shell::Delete(
        w.Handle(), paths, permanently,
        [&w, weak](bool) {
            if (!weak.Alive()) return;
            w.RefreshVisiblePanes();
        },
        WindowUndo::Recorder(w));
}

void ItemActions::PasteInto(MainWindow& w, const std::wstring& folder) {
    if (folder.empty() || folder == ThisPcLocation) return;
    const Zembra::AliveGuard weak = w.alive.Guard();
    Shell::Paste(
        w.Handle(), folder,
        [&w, weak](bool) {
            if (!weak.Alive()) return;
            w.RefreshVisiblePanes();
            w.UpdateCommandStates();
        },
        WindowUndo::Recorder(w));
}

std::vector<MenuTarget> ItemActions::SelectionTargets(PaneView& pane, long long row) {
    // The selected rows give the paths and their kinds in one pass: no path is looked up on the disk.
    FileListSource& source = pane.Source();
    // Each selected range [begin, end) is expanded row by row: ranges 2 to 4 and 7 to 8 give rows
    // 2, 3 and 7.
    std::vector<int64_t> rows;
    for (const auto& range : pane.ShownSelection().Ranges())
        for (int64_t r = range.begin; r < range.end; ++r)
            rows.push_back(r);
    // The clicked row counts only when nothing is selected; a right click outside a selection does
    // not add to it.
    if (rows.empty() && row >= 0) rows.push_back(row);
    std::vector<MenuTarget> targets;
    targets.reserve(rows.size());
    for (int64_t r : rows) {
        MenuTarget t;
        t.path = source.FullPath(r);
        // Rows with no path are dropped, so there may be fewer targets than selected rows; a row
        // without an entry keeps the default kind.
        if (t.path.empty()) continue;
        if (const auto* e = source.EntryAt(r)) t.kind = e->kind;
        targets.push_back(std::move(t));
    }
    return targets;
}

MainWindow::PaneMenuRequest ItemActions::CapturePaneMenu(MainWindow& w, int paneIndex, long long row) {
    MainWindow::PaneMenuRequest request;
    PaneView* pane = w.PaneAt(paneIndex);
    if (!pane) return request;
    request.paneIndex = paneIndex;
    request.folder = pane->Location();
    request.targets = SelectionTargets(*pane, row);
    // paths mirrors targets in the same order, the form the shell menu and the verbs take.
    for (const MenuTarget& t : request.targets)
        request.paths.push_back(t.path);
    return request;
}

CommandState ItemActions::MenuCommandState(MainWindow& w, const PaneMenuRequest& request) {
    CommandState state = w.CurrentCommandState();
    // The captured targets are counted instead of the live selection, so the items offered and the
    // later check agree with what the menu was opened on.
    state.selectedCount = int(request.targets.size());
    return state;
}

void ItemActions::ShowPaneContextMenu(MainWindow& w, int paneIndex, long long row, Point point) {
    PaneView* pane = w.PaneAt(paneIndex);
    if (!pane) return;
    // The pane is made active first so the captured state and the commands are those of this pane.
    w.paneGrid->SetActivePane(paneIndex, true);
    // The targets are taken now: loads and search results that arrive while the menu is open may
    // change the selection, and the chosen item must act on what the menu was opened for.
    const PaneMenuRequest request = CapturePaneMenu(w, paneIndex, row);
    const bool listingError = pane->State().listingError;
    const std::vector<Input::MenuItem> items = PaneContextMenuItems(
        MenuCommandState(w, request), request.targets, listingError, w.favoritesState.list);
    // The point is local to the pane; it goes through window client coordinates to the screen for
    // the system menu.
    const Point screen = w.ClientToScreen(pane->PointToHost(point));
    const Zembra::AliveGuard weak = w.alive.Guard();
    const Shell::ShellMenuResult chosen = Shell::ShowShellContextMenu(
        w.shellMenu, w.shellActions, w.Handle(), screen, request.folder, request.paths, ToShellItems(items));
    // The menu ran its own loop: the window may be gone.
    if (!weak.Alive()) return;
    ApplyPaneMenuChoice(w, request, chosen);
}

void ItemActions::ApplyPaneMenuChoice(MainWindow& w, const PaneMenuRequest& request,
                                      const Shell::ShellMenuResult& chosen) {
    PaneView* pane = w.PaneAt(request.paneIndex);
    // The pane may have gone, moved on to another folder, or stopped being the active one while the
    // menu was open: then nothing is done to anything.
    if (!pane || pane != w.ActivePane() || !SameLocation(pane->Location(), request.folder)) return;
    const Zembra::AliveGuard weak = w.alive.Guard();
    // A choice arrives as one of three things: a command id of ours, a shell verb name, or notice
    // that the shell ran something itself. Only the first one present is acted on.
    if (chosen.command != 0) {
        switch (chosen.command) {
        case Cmd::AddMenuFolderToFavorites:
            w.ReportCommandUse(chosen.command);
            // Only the first target is added, the item the menu was opened on.
            if (!request.paths.empty())
                WindowFavorites::Change(
                    w, [&](Zembra::Explorer::FavoriteList& list) { return list.Add(request.paths.front()); });
            break;
        case Cmd::RemoveMenuFolderFromFavorites:
            if (!request.paths.empty())
                WindowFavorites::Change(w, [&](Zembra::Explorer::FavoriteList& list) {
                    return list.Remove(request.paths.front());
                });
            break;
        default:
            // Items that act on items act on the targets, judged as they were when the menu opened;
            // the others (views, sorting, the folder's own commands) act on the pane.
            if (!App::CanExecute(MenuCommandState(w, request), chosen.command)) break;
            // Item commands run here on the captured targets; any other command goes to
            // ExecuteCommand for the active pane.
            if (RunOnTargets(w, *pane, request.targets, chosen.command))
                w.ReportCommandUse(chosen.command);
            else
                w.ExecuteCommand(chosen.command);
            break;
        }
    } else if (!chosen.verb.empty()) {
        ApplyPaneMenuVerb(w, *pane, request, chosen.verb);
    } else if (chosen.shellRan) {
        // The shell carried out a verb of its own (send to, an extension's command): what it changed
        // is not announced under every system, so the panes look again.
        w.RefreshVisiblePanes();
    }
    // Guarded because the chosen command may have destroyed the window.
    if (weak.Alive()) w.UpdateCommandStates();
}

void ItemActions::ApplyPaneMenuVerb(MainWindow& w, PaneView& pane, const PaneMenuRequest& request,
                                    const std::wstring& verb) {
    const std::vector<std::wstring>& paths = request.paths;
    if (verb == L"open") {
        RunOnTargets(w, pane, request.targets, Cmd::Open);
    } else if (verb == L"rename") {
        // Renaming needs exactly one item; with several targets the verb is ignored.
        if (paths.size() == 1) pane.RenameItem(paths.front());
    } else if (verb == L"delete") {
        // Permanently only while Shift is held as the verb is chosen.
        DeleteSelection(w, pane, paths, w.shellActions.KeyHeld(VK_SHIFT));
    } else if (verb == L"cut" || verb == L"copy") {
        // Cut and copy are only done outside This PC.
        if (!paths.empty() && request.folder != ThisPcLocation)
            Shell::CopyToClipboard(w.Handle(), paths, verb == L"cut");
    } else if (verb == L"paste") {
        // Into the folder the menu was opened on; a file's menu has nowhere to paste.
        if (!request.targets.empty() && IsFolderOrDrive(request.targets.front()))
            PasteInto(w, request.targets.front().path);
    }
}

bool ItemActions::RunOnTargets(MainWindow& w, PaneView& pane, const std::vector<MenuTarget>& targets,
                               int32_t command) {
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
        // New tabs open right after the active one, in order, folders and drives only, at most
        // MaxOpenedAtOnce. With tab 2 active and three folder targets, they land at 3, 4 and 5; a
        // file among them takes no slot.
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
        // A single folder target opens in the next pane; anything else makes the next pane show
        // this pane's folder.
        if (PaneView* next = w.NextVisiblePane(true))
            next->Navigate(
                targets.size() == 1 && IsFolderOrDrive(targets.front()) ? targets.front().path : folder, L"");
        return true;
    case Cmd::Properties:
        // With no targets, the pane's own folder gets the properties, unless it is This PC.
        if (!paths.empty())
            w.shellActions.ShowProperties(w.Handle(), paths);
        else if (!onPc)
            w.shellActions.ShowProperties(w.Handle(), {folder});
        return true;
    case Cmd::Cut:
    case Cmd::Copy:
        if (!onPc && !paths.empty()) Shell::CopyToClipboard(w.Handle(), paths, command == Cmd::Cut);
        return true;
    case Cmd::Delete:
    case Cmd::DeletePermanently:
        DeleteSelection(w, pane, paths, command == Cmd::DeletePermanently);
        return true;
    // Paths are joined one per line with CRLF; with none, the pane's folder is copied unless it is
    // This PC.
    case Cmd::CopyPath: {
        std::wstring text;
        for (const std::wstring& path : paths)
            text += (text.empty() ? L"" : L"\r\n") + path;
        if (text.empty() && !onPc) text = folder;
        if (!text.empty()) Input::SystemClipboard::Instance().SetText(w.Handle(), text);
        return true;
    }
    case Cmd::CopyToNextPane:
    case Cmd::MoveToNextPane:
        SendToNextPane(w, pane, std::move(paths), command == Cmd::MoveToNextPane);
        return true;
    case Cmd::OpenFileLocation:
        // Only acts in a search view, and only for a single result.
        if (pane.SearchShown() && paths.size() == 1) OpenFileLocation(pane, paths.front());
        return true;
    // false tells the caller to hand the command to the window instead.
    default:
        return false;
    }
}

void ItemActions::OpenFileLocation(PaneView& pane, const std::wstring& path) {
    // If the item's parent is the folder the pane already shows, the filter is closed and the list
    // reloaded with the item selected. Otherwise the pane navigates to the parent with that name
    // to select.
    const std::wstring parent = Zembra::Explorer::ParentLocation(path);
    const std::wstring name = Zembra::Explorer::LeafName(path);
    if (SameLocation(parent, pane.Location())) {
        pane.CloseFilter();
        pane.ReloadAndSelect(name, false);
    } else {
        pane.Navigate(parent, name);
    }
}

} // namespace App
