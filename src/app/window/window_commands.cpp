/*
 * Maps each command id to a handler that acts on the main window and its active pane. A table
 * built on first use holds two kinds of entry: fixed ids in a hash map, and ranges whose ids are a
 * base plus an index, with a count that can depend on how many favorites there are now. Run tries
 * the fixed map first and then the ranges in the order they were added, and a range's handler gets
 * the index rather than the id. Handles asks the same question without running anything. Handlers
 * read and write the window's fields directly, and several end with a scheduled session save.
 */
#include "app/window/window_commands.h"

#include "app/commands/command_ids.h"
#include "app/panes/layout_picker.h"
#include "app/panes/pane_grid.h"
#include "app/panes/pane_layouts.h"
#include "app/panes/pane_view.h"
#include "app/shell/shell_services.h"
#include "app/window/item_actions.h"
#include "app/window/window_favorites.h"
#include "app/window/window_session.h"
#include "app/window/window_undo.h"
#include "app/window/main_window.h"
#include "explorer/paths.h"
#include "settings/test_mode.h"
#include "strings/app_strings.h"
#include "widget/input/context_menu.h"
#include "widget/input/dialog.h"

#include <knownfolders.h>

#include <unordered_map>

namespace App {

using namespace Zembra::Widget;
using Zembra::Explorer::SameLocation;
using Zembra::Explorer::ThisPcLocation;

namespace {

using Handler = void (*)(MainWindow& window, PaneView& active, int32_t command);
using RangeHandler = void (*)(MainWindow& window, PaneView& active, int index);

// Commands made from a base and an index (a layout, a pane, a favorite): how many there are now.
struct Range {
    // The first id of the range; the index a handler receives is the command's offset from it, as
    // Cmd::IndexIn computes it.
    int32_t base = 0;
    // Called at every lookup, so a range can grow or shrink between calls; only the favorites
    // ranges use the argument, which Run takes from the window's current list and Handles from its
    // caller.
    int (*count)(int favoriteCount) = nullptr;
    RangeHandler handler = nullptr;
};

// Read from AllLayouts each time, so the range always spans exactly the list that the layout
// handler indexes into.
int LayoutCount(int) {
    return int(AllLayouts().size());
}
int PaneCount(int) {
    return Cmd::PaneCount;
}
int ViewModeCount(int) {
    return Cmd::ViewModeCount;
}
int SortKeyCount(int) {
    return Cmd::SortKeyCount;
}
// Passes the caller's count through: with three favorites, the open and remove ranges each accept
// the indices 0 to 2 and nothing past them.
int FavoriteCount(int favoriteCount) {
    return favoriteCount;
}

} // namespace

// Filled once inside Handlers and only read afterwards.
struct WindowCommands::Table {
    std::unordered_map<int32_t, Handler> fixed;
    std::vector<Range> ranges;

    // A later Add for an id that is already present overwrites the map slot, so the handler
    // registered last for that id wins.
    void Add(std::initializer_list<int32_t> commands, Handler handler) {
        for (int32_t command : commands)
            fixed[command] = handler;
    }
    // Returns the first range, in insertion order, for which IndexIn gives a non-negative index,
    // and leaves that index in the out parameter; returns null when no range accepts the command.
    const Range* RangeOf(int32_t command, int favoriteCount, int& index) const {
        for (const Range& range : ranges)
            if ((index = Cmd::IndexIn(command, range.base, range.count(favoriteCount))) >= 0) return &range;
        return nullptr;
    }
};

const WindowCommands::Table& WindowCommands::Handlers() {
    // A function-local static, so the table is built by this lambda on the first call only, and
    // every later call returns the same object.
    static const Table table = [] {
        Table t;
        AddTabCommands(t);
        AddItemCommands(t);
        AddGoCommands(t);
        AddViewCommands(t);
        AddFavoriteCommands(t);
        AddWindowCommands(t);
        // Ranges are added last, and Run consults the fixed map before any range, so a fixed entry
        // would take an id ahead of a range covering it.
        AddGeneratedCommands(t);
        return t;
    }();
    return table;
}

bool WindowCommands::Run(MainWindow& window, PaneView& active, int32_t command) {
    const Table& table = Handlers();
    if (auto found = table.fixed.find(command); found != table.fixed.end()) {
        found->second(window, active, command);
        return true;
    }
    int index = -1;
    // The favorite count is read from the window at the moment of the call, so an index past the
    // current end of the list matches no range and Run returns false.
    if (const Range* range = table.RangeOf(command, int(window.favoritesState.list.Count()), index)) {
        range->handler(window, active, index);
        return true;
    }
    return false;
}

// Uses the same table and the same lookup order as Run, but takes the favorite count from the
// caller instead of from a window.
bool WindowCommands::Handles(int32_t command, int favoriteCount) {
    const Table& table = Handlers();
    int index = -1;
    return table.fixed.count(command) != 0 || table.RangeOf(command, favoriteCount, index) != nullptr;
}

void WindowCommands::AddTabCommands(Table& t) {
    // Opens a tab on the active tab's own location and then gives the keys to the file view.
    t.Add({Cmd::NewTab}, [](MainWindow&, PaneView& a, int32_t) {
        a.OpenTab(a.Location(), true, -1);
        a.FocusView();
    });
    t.Add({Cmd::CloseTab}, [](MainWindow&, PaneView& a, int32_t) { a.CloseTab(a.ActiveIndex()); });
    t.Add({Cmd::ReopenClosedTab}, [](MainWindow&, PaneView& a, int32_t) { a.ReopenClosedTab(); });
    t.Add({Cmd::DuplicateTab}, [](MainWindow&, PaneView& a, int32_t) { a.DuplicateTab(a.ActiveIndex()); });
    t.Add({Cmd::CloseOtherTabs},
          [](MainWindow&, PaneView& a, int32_t) { a.CloseOtherTabs(a.ActiveIndex()); });
    t.Add({Cmd::NextTab}, [](MainWindow&, PaneView& a, int32_t) { a.CycleTab(1); });
    t.Add({Cmd::PreviousTab}, [](MainWindow&, PaneView& a, int32_t) { a.CycleTab(-1); });
}

void WindowCommands::AddItemCommands(Table& t) {
    // One handler serves both ids and tells them apart by comparing with Redo; the active pane is
    // not used.
    t.Add({Cmd::Undo, Cmd::Redo},
          [](MainWindow& w, PaneView&, int32_t command) { WindowUndo::Run(w, command == Cmd::Redo); });
    t.Add({Cmd::NewFolder}, [](MainWindow& w, PaneView& a, int32_t) { w.NewFolder(a); });
    t.Add({Cmd::Open}, [](MainWindow&, PaneView& a, int32_t) { a.OpenSelection(); });
    // The same work as a menu's item for these rows: the selection as it is now.
    t.Add({Cmd::OpenInNewTab, Cmd::OpenInNextPane, Cmd::Properties, Cmd::Cut, Cmd::Copy, Cmd::Delete,
           Cmd::DeletePermanently, Cmd::CopyPath, Cmd::CopyToNextPane, Cmd::MoveToNextPane,
           Cmd::OpenFileLocation},
          [](MainWindow& w, PaneView& a, int32_t command) {
              ItemActions::RunOnTargets(w, a, ItemActions::SelectionTargets(a, -1), command);
          });
    t.Add({Cmd::Paste}, [](MainWindow& w, PaneView& a, int32_t) {
        // Paste does nothing while the pane is at ThisPcLocation.
        if (a.Location() != ThisPcLocation) ItemActions::PasteInto(w, a.Location());
    });
    t.Add({Cmd::Rename}, [](MainWindow&, PaneView& a, int32_t) { a.RenameFocused(); });
    t.Add({Cmd::SelectAll, Cmd::InvertSelection}, [](MainWindow& w, PaneView& a, int32_t command) {
        // When the folder tree has the keys, focus moves to the file view first, so the selection
        // change happens in the view that then holds the keys.
        if (w.treeFocused) a.FocusView();
        if (command == Cmd::InvertSelection)
            a.InvertSelection();
        else
            a.SelectAll();
    });
}

void WindowCommands::AddGoCommands(Table& t) {
    t.Add({Cmd::Back}, [](MainWindow&, PaneView& a, int32_t) { a.GoBack(); });
    t.Add({Cmd::Forward}, [](MainWindow&, PaneView& a, int32_t) { a.GoForward(); });
    t.Add({Cmd::Up}, [](MainWindow&, PaneView& a, int32_t) { a.GoUp(); });
    t.Add({Cmd::ThisPc},
          [](MainWindow&, PaneView& a, int32_t) { a.Navigate(std::wstring(ThisPcLocation), L""); });
    t.Add({Cmd::Desktop, Cmd::Documents, Cmd::Downloads, Cmd::HomeFolder},
          [](MainWindow&, PaneView& a, int32_t command) {
              // Any id reaching this handler other than the first three falls through to
              // FOLDERID_Profile, which is the HomeFolder case.
              const KNOWNFOLDERID& id = command == Cmd::Desktop     ? FOLDERID_Desktop
                                        : command == Cmd::Documents ? FOLDERID_Documents
                                        : command == Cmd::Downloads ? FOLDERID_Downloads
                                                                    : FOLDERID_Profile;
              const std::wstring path = Shell::KnownFolderPath(id);
              // An empty path from KnownFolderPath leaves the pane where it is.
              if (!path.empty()) a.Navigate(path, L"");
          });
    t.Add({Cmd::NextPane, Cmd::PreviousPane},
          [](MainWindow& w, PaneView&, int32_t command) { w.PaneFocusNext(command == Cmd::NextPane); });
    t.Add({Cmd::TypeAddress}, [](MainWindow&, PaneView& a, int32_t) { a.FocusAddressBar(); });
    t.Add({Cmd::Filter}, [](MainWindow&, PaneView& a, int32_t) { a.ShowFilter(); });
}

void WindowCommands::AddViewCommands(Table& t) {
    t.Add({Cmd::ShowHidden}, [](MainWindow& w, PaneView& a, int32_t) {
        // The flag is window-wide, so every pane in the grid is refiltered, not only the active
        // one; the tree is refiltered only while shown, and then reveals the active pane's
        // location again.
        w.showHidden = !w.showHidden;
        for (int i = 0; i < w.paneGrid->PaneCount(); ++i)
            w.PaneAt(i)->ReapplyFilters();
        if (w.treeShown) {
            w.folderTree->ApplyHiddenFilter();
            w.folderTree->Reveal(a.Location());
        }
        w.ScheduleSessionSave();
    });
    t.Add({Cmd::FolderSizes}, [](MainWindow& w, PaneView&, int32_t) {
        w.folderSizes = !w.folderSizes;
        for (int i = 0; i < w.paneGrid->PaneCount(); ++i)
            w.PaneAt(i)->ReapplyFolderSizes();
        w.ScheduleSessionSave();
    });
    t.Add({Cmd::Refresh}, [](MainWindow& w, PaneView& a, int32_t) {
        a.Reload();
        if (w.treeShown) {
            w.folderTree->Refresh();
            w.folderTree->Reveal(a.Location());
        }
    });
    t.Add({Cmd::EqualizePanes}, [](MainWindow& w, PaneView&, int32_t) { w.paneGrid->Equalize(); });
    t.Add({Cmd::ThemeSystem, Cmd::ThemeLight, Cmd::ThemeDark},
          [](MainWindow& w, PaneView&, int32_t command) { w.ApplyThemeChoice(command - Cmd::ThemeSystem); });
    t.Add({Cmd::FolderTree}, [](MainWindow& w, PaneView&, int32_t) { w.ShowFolderTree(!w.treeShown); });
    t.Add({Cmd::GoToFolderTree}, [](MainWindow& w, PaneView&, int32_t) {
        w.ShowFolderTree(true);
        // The tree is shown first, and focus moves to it only if it is a tab stop after that.
        if (w.folderTree->IsTabStop()) w.folderTree->Focus(FocusReason::Keyboard);
    });
    t.Add({Cmd::PickLayout}, [](MainWindow& w, PaneView&, int32_t) {
        if (w.picker->IsOpen())
            w.picker->Close();
        else
            w.OpenLayoutPicker();
    });
    t.Add({Cmd::SortAscending, Cmd::SortDescending}, [](MainWindow& w, PaneView& a, int32_t command) {
        // Keeps the pane's current sort key and changes only the direction; the sort-key range
        // does the opposite, keeping the direction.
        w.SetSort(a, int(a.State().sortKey), command == Cmd::SortAscending);
    });
}

void WindowCommands::AddFavoriteCommands(Table& t) {
    t.Add({Cmd::FavoritesDropDown}, [](MainWindow& w, PaneView&, int32_t) {
        if (w.favoritesMenu->IsOpen())
            w.favoritesMenu->Close();
        else
            w.OpenFavoritesMenu();
    });
    t.Add({Cmd::AddFavorite}, [](MainWindow& w, PaneView& a, int32_t) {
        // The location is read once; the lambda runs on the list that Change has just reloaded
        // from the file.
        const std::wstring location = a.Location();
        WindowFavorites::Change(w, [&](Zembra::Explorer::FavoriteList& list) { return list.Add(location); });
    });
    t.Add({Cmd::RemoveFavorite}, [](MainWindow& w, PaneView& a, int32_t) {
        const std::wstring location = a.Location();
        WindowFavorites::Change(w,
                                [&](Zembra::Explorer::FavoriteList& list) { return list.Remove(location); });
    });
    t.Add({Cmd::FavoritesBar}, [](MainWindow& w, PaneView&, int32_t) {
        w.favoritesBarShown = !w.favoritesBarShown;
        w.favoritesBar->SetVisible(w.favoritesBarShown);
        w.ScheduleSessionSave();
    });
}

void WindowCommands::AddWindowCommands(Table& t) {
    t.Add({Cmd::NewWindow}, [](MainWindow& w, PaneView&, int32_t) {
        // In test mode no new window is started.
        if (!IsTestMode()) w.StartNewWindow();
    });
    t.Add({Cmd::KeyboardShortcuts}, [](MainWindow& w, PaneView&, int32_t) {
        ShowInfo(w.Handle(), Text(Str::KeyboardShortcutsTitle), Text(Str::KeyboardShortcutsText));
    });
    t.Add({Cmd::About}, [](MainWindow& w, PaneView&, int32_t) {
        ShowInfo(w.Handle(), Text(Str::ProductName), FormatText(Str::AboutText, std::wstring(L"0.1.0")));
    });
}

void WindowCommands::AddGeneratedCommands(Table& t) {
    t.ranges.push_back({Cmd::LayoutBase, LayoutCount, [](MainWindow& w, PaneView&, int i) {
                            // Each pane that the new layout needs gets the start location that
                            // WindowSession::StartLocation gives for its number n.
                            w.paneGrid->SetLayout(AllLayouts()[size_t(i)],
                                                  [](int n) { return WindowSession::StartLocation(n); });
                            w.WatchPanes();
                            w.FocusActivePane();
                            if (w.treeShown)
                                if (PaneView* now = w.ActivePane()) w.folderTree->Reveal(now->Location());
                            w.UpdateTitle();
                            w.ScheduleSessionSave();
                        }});
    t.ranges.push_back({Cmd::ActivatePaneBase, PaneCount, [](MainWindow& w, PaneView&, int p) {
                            // Only a pane that is both visible and present can be activated: the
                            // range spans Cmd::PaneCount ids, but with two visible panes an index
                            // of 3 is accepted by the range and ignored here.
                            if (p < std::min(w.paneGrid->VisibleCount(), w.paneGrid->PaneCount()))
                                w.paneGrid->SetActivePane(p, true);
                        }});
    t.ranges.push_back({Cmd::ViewModeBase, ViewModeCount,
                        [](MainWindow&, PaneView& a, int m) { a.SetViewMode(ViewMode(m)); }});
    t.ranges.push_back({Cmd::SortKeyBase, SortKeyCount,
                        [](MainWindow& w, PaneView& a, int k) { w.SetSort(a, k, a.State().ascending); }});
    t.ranges.push_back({Cmd::OpenFavoriteBase, FavoriteCount, [](MainWindow& w, PaneView& a, int f) {
                            const std::wstring path = w.favoritesState.list.Entries()[size_t(f)];
                            // Navigation is skipped when SameLocation finds the pane already at
                            // that favorite.
                            if (!SameLocation(path, a.Location())) a.Navigate(path, L"");
                        }});
    t.ranges.push_back({Cmd::RemoveFavoriteBase, FavoriteCount, [](MainWindow& w, PaneView&, int r) {
                            // The path is taken from the list as it is now, and Change reloads the
                            // file before the removal, which works by path rather than by index.
                            const std::wstring path = w.favoritesState.list.Entries()[size_t(r)];
                            WindowFavorites::Change(
                                w, [&](Zembra::Explorer::FavoriteList& list) { return list.Remove(path); });
                        }});
}

} // namespace App
