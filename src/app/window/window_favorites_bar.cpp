/*
 * Handles the favorites bar's clicks, drags, "More" drop-down and menus for the main window;
 * MainWindow's Favorite methods only forward to WindowFavoritesBar. Every edit of the list goes
 * through WindowFavorites::Change, which reloads the file first, so an edit names its entry by
 * path rather than by index. The folder menu's path is kept in folderMenuPath: ContextMenu sets it
 * and RunFolderCommand reads it later, when a choice is made.
 */
#include "app/window/window_favorites_bar.h"

#include "app/commands/command_ids.h"
#include "app/commands/command_menus.h"
#include "app/panes/pane_view.h"
#include "app/window/main_window.h"
#include "app/window/window_favorites.h"
#include "explorer/favorites.h"
#include "explorer/paths.h"
#include "widget/input/clipboard.h"
#include "widget/input/context_menu.h"

namespace App {

using Zembra::Explorer::FavoriteList;
using Zembra::Explorer::SameLocation;
using namespace Zembra::Widget;

void MainWindow::FavoriteOpen(int index, bool inNewTab) {
    WindowFavoritesBar::Open(*this, index, inNewTab);
}

void MainWindow::FavoriteContextMenu(int index, Point windowPoint) {
    WindowFavoritesBar::ContextMenu(*this, index, windowPoint);
}

void MainWindow::FavoriteMove(int index, int newIndex) {
    WindowFavoritesBar::MoveTo(*this, index, newIndex);
}

void MainWindow::FavoritesOverflow(int firstHidden, const Rect& anchor) {
    WindowFavoritesBar::Overflow(*this, firstHidden, anchor);
}

namespace {

// A new tab after the active one, left in the background; or the active pane goes there.
void OpenIn(PaneView& pane, const std::wstring& path, bool inNewTab) {
    // Navigate is skipped when SameLocation finds the pane already showing that path.
    if (inNewTab)
        pane.OpenTab(path, false, pane.ActiveIndex() + 1);
    else if (!SameLocation(path, pane.Location()))
        pane.Navigate(path, L"");
}

} // namespace

void WindowFavoritesBar::Open(MainWindow& w, int index, bool inNewTab) {
    const auto& entries = w.favoritesState.list.Entries();
    PaneView* a = w.ActivePane();
    // Ignored when there is no active pane or the index lies outside the list as it is now.
    if (!a || index < 0 || index >= int(entries.size())) return;
    // A folder that is gone (an unplugged drive, a share) opens like any other: the pane lists it in
    // the background and says why it cannot be read.
    OpenIn(*a, entries[size_t(index)], inNewTab);
    w.UpdateCommandStates();
}

void WindowFavoritesBar::MoveTo(MainWindow& w, int index, int newIndex) {
    // The path is taken before the reload: the bar's index names what the user dragged.
    const auto& entries = w.favoritesState.list.Entries();
    if (index < 0 || index >= int(entries.size())) return;
    const std::wstring path = entries[size_t(index)];
    // If the reload inside Change has removed the path, MoveTo gets a path the list may no longer
    // hold, and its result decides whether anything is saved.
    WindowFavorites::Change(w, [&](FavoriteList& list) { return list.MoveTo(path, newIndex); });
}

void WindowFavoritesBar::Overflow(MainWindow& w, int firstHidden, const Rect& anchor) {
    // A second press on the "More" button closes the open drop-down and clears the anchor to -1
    // instead of showing it again.
    if (w.favoritesMenu->IsOpen()) {
        w.favoritesMenu->Close();
        w.favoritesMenuAnchor = -1;
        return;
    }
    w.favoritesMenu->items = FavoritesOverflowItems(w.favoritesState.list, firstHidden);
    // Both corners of the anchor are converted to screen points, and the width and height are
    // taken from their difference.
    const Point origin = w.ClientToScreen({anchor.x, anchor.y});
    const Point corner = w.ClientToScreen({anchor.x + anchor.width, anchor.y + anchor.height});
    w.favoritesMenu->ShowBelow(w, {origin.x, origin.y, corner.x - origin.x, corner.y - origin.y}, false);
    // Remembers which hidden favorite the drop-down starts from.
    w.favoritesMenuAnchor = firstHidden;
}

void WindowFavoritesBar::ContextMenu(MainWindow& w, int index, Point windowPoint) {
    const auto& entries = w.favoritesState.list.Entries();
    if (index >= 0 && index < int(entries.size())) {
        w.folderMenuPath = entries[size_t(index)];
        // FolderMenuItems is told whether another visible pane exists, which is also what the
        // OpenInNextPane choice needs.
        w.folderMenu->items = FolderMenuItems(w.folderMenuPath, w.NextVisiblePane(true) != nullptr,
                                              w.favoritesState.list, true);
    } else {
        // A press off any favorite clears the path, so every folder choice that needs one does
        // nothing.
        w.folderMenuPath.clear();
        w.folderMenu->items = FavoritesBarMenuItems(w.CurrentCommandState());
    }
    const Point screen = w.ClientToScreen(windowPoint);
    w.folderMenu->ShowAt(w, screen.x, screen.y, false);
}

void WindowFavoritesBar::RunFolderCommand(MainWindow& w, int32_t command) {
    // The folder is the one the menu was opened for, whatever has changed since.
    const std::wstring path = w.folderMenuPath;
    PaneView* a = w.ActivePane();
    auto change = [&](const std::function<bool(FavoriteList&)>& f) { WindowFavorites::Change(w, f); };
    // Reported as the pane menu's commands are; the two run through the window report themselves.
    if (command != Cmd::AddFavorite && command != Cmd::FavoritesBar) w.ReportCommandUse(command);
    switch (command) {
    case Cmd::AddFavorite:
    case Cmd::FavoritesBar:
        // These two go through the window's own command path, and only if CanExecute allows them;
        // UpdateCommandStates below is skipped for them.
        if (w.CanExecute(command)) w.ExecuteCommand(command);
        return;
    case Cmd::Open:
        if (a && !path.empty()) OpenIn(*a, path, false);
        break;
    case Cmd::OpenInNewTab:
        if (a && !path.empty()) OpenIn(*a, path, true);
        break;
    case Cmd::OpenInNextPane:
        if (PaneView* next = w.NextVisiblePane(true); next && !path.empty()) next->Navigate(path, L"");
        break;
    case Cmd::Properties:
        if (!path.empty()) w.shellActions.ShowProperties(w.Handle(), {path});
        break;
    case Cmd::CopyPath:
        if (!path.empty()) Input::SystemClipboard::Instance().SetText(w.Handle(), path);
        break;
    case Cmd::AddMenuFolderToFavorites:
        change([&](FavoriteList& list) { return list.Add(path); });
        break;
    case Cmd::RemoveMenuFolderFromFavorites:
        change([&](FavoriteList& list) { return list.Remove(path); });
        break;
    case Cmd::MoveFavoriteLeft:
    case Cmd::MoveFavoriteRight: {
        const int step = command == Cmd::MoveFavoriteLeft ? -1 : 1;
        change([&](FavoriteList& list) {
            const int at = list.IndexOf(path);
            // The step is applied to the index found after the reload. A favorite at 0 moved left
            // gives -1 and returns false, so nothing is saved; at -1 the path has gone from the
            // file.
            return at >= 0 && at + step >= 0 && list.MoveTo(path, at + step);
        });
        break;
    }
    default:
        break;
    }
    // Command states are refreshed after every choice except the two that returned early.
    w.UpdateCommandStates();
}

} // namespace App
