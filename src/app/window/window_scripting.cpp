/*
 * Answers a script's requests against the main window. The navigation calls go to the active pane
 * and do nothing when there is none. The accessors hand out the window's own bars, menus, buttons
 * and picker, and StateReport gathers panes, focus, title, picker, favorites and tree into one
 * ScriptStateReport. Each method reads MainWindow's members directly through the held reference.
 * Menus and the picker are handed out only while open; a closed one comes back as nullptr.
 */
#include "app/window/window_scripting.h"

#include "app/commands/command_ids.h"
#include "app/panes/layout_picker.h"
#include "app/panes/pane_grid.h"
#include "app/panes/pane_view.h"
#include "app/views/file_grid_view.h"
#include "app/views/file_list_view.h"
#include "app/window/main_window.h"
#include "app/window/window_favorites_bar.h"
#include "widget/core/popup.h"
#include "widget/input/context_menu.h"
#include "widget/input/toolbar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace App {

using namespace Zembra::Widget;

namespace {

// Widens the narrow type name one char per wchar_t, so only plain ASCII names come out as written.
std::wstring TypeNameOf(const Widget& w) {
    return std::wstring(w.TypeName(), w.TypeName() + strlen(w.TypeName()));
}

} // namespace

Window& WindowScripting::HostWindow() {
    return window;
}

void WindowScripting::Navigate(const std::wstring& location) {
    if (PaneView* a = window.ActivePane()) a->Navigate(location, L"");
}

void WindowScripting::SelectName(const std::wstring& name) {
    if (PaneView* a = window.ActivePane()) a->ReloadAndSelect(name, false);
}

void WindowScripting::OpenTab(const std::wstring& location) {
    if (PaneView* a = window.ActivePane()) a->OpenTab(location, true, -1);
}

void WindowScripting::SetFilter(const std::wstring& text) {
    if (PaneView* a = window.ActivePane()) a->SetFilter(text);
}

void WindowScripting::RenameSelected(const std::wstring& newName) {
    // A negative row from SingleSelectedRow leaves the rename undone; the old name is taken as
    // that row's full path in the pane's source.
    if (PaneView* a = window.ActivePane())
        if (const int64_t row = a->SingleSelectedRow(); row >= 0)
            window.PaneRename(*a, a->Source().FullPath(row), newName);
}

bool WindowScripting::IsOnPane(Point point) {
    // Walks from the widget under the point up through its parents and stops at the pane grid, so
    // only a PaneView met on the way counts; a hit outside any pane gives false.
    for (Widget* w = window.HitTest(point); w && w != window.paneGrid; w = w->Parent())
        if (dynamic_cast<PaneView*>(w)) return true;
    return false;
}

int WindowScripting::FavoritesMenuAnchor() {
    return window.favoritesMenuAnchor;
}

Widget* WindowScripting::FavoritesBar() {
    return window.favoritesBar;
}

Input::MenuBar* WindowScripting::MenuBar() {
    return window.menuBar;
}

Input::Toolbar* WindowScripting::Toolbar() {
    return window.toolbar;
}

Widget* WindowScripting::FavoritesMenuButton() {
    Widget* button = nullptr;
    // When several toolbar items carry FavoritesDropDown, the last one wins; with no toolbar or no
    // such item the result is nullptr.
    for (size_t i = 0; window.toolbar && i < window.toolbar->Items().size(); ++i)
        if (window.toolbar->Items()[i].id == Cmd::FavoritesDropDown) button = window.toolbar->ItemWidget(i);
    return button;
}

const Input::ContextMenu* WindowScripting::OpenFavoritesMenu() {
    return window.favoritesMenu && window.favoritesMenu->IsOpen() ? window.favoritesMenu.get() : nullptr;
}

const Input::ContextMenu* WindowScripting::OpenFolderMenu(std::wstring& folder) {
    if (!window.folderMenu || !window.folderMenu->IsOpen()) return nullptr;
    // folder is written only when the menu is open, so a caller must test the result before
    // reading it.
    folder = window.folderMenuPath;
    return window.folderMenu.get();
}

void WindowScripting::RunFolderMenuCommand(int32_t command) {
    if (!window.folderMenu || !window.folderMenu->IsOpen()) return;
    // The menu is closed before its command runs, so the command sees the window without it; with
    // no open menu the command is dropped.
    window.folderMenu->Close();
    WindowFavoritesBar::RunFolderCommand(window, command);
}

Popup* WindowScripting::PickerPopup() {
    LayoutPicker* picker = window.picker.get();
    return picker && picker->IsOpen() ? picker->GetPopup() : nullptr;
}

std::wstring WindowScripting::FavoritesFile() {
    return window.favoritesPath;
}

void WindowScripting::RunCommand(int32_t command) {
    // A command the window cannot execute now is ignored without any report.
    if (window.CanExecute(command)) window.ExecuteCommand(command);
}

ScriptStateReport WindowScripting::StateReport() {
    MainWindow& w = window;
    ScriptStateReport r;
    // Grid and pane fields keep ScriptStateReport's defaults when there is no pane grid or no
    // active pane.
    if (w.paneGrid) {
        r.activePane = w.paneGrid->ActiveIndex();
        r.visiblePanes = w.paneGrid->VisibleCount();
        r.layout = w.paneGrid->Layout().id;
    }
    if (PaneView* a = w.ActivePane()) {
        const PaneState t = a->State();
        r.location = t.location;
        r.tabs = a->TabCount();
        r.activeTab = a->ActiveIndex();
        r.rows = int64_t(a->Source().RowCount());
        r.status = a->StatusLeft();
        r.placeholder = a->EmptyText();
        Widget* focused = w.Focused();
        r.listHasFocus =
            focused && (focused == static_cast<Widget*>(a->List()) || focused == static_cast<Widget*>(a->Grid()));
        r.showsFound = t.searchShown;
        r.searching = t.searchRunning;
        r.view = Zembra::Explorer::ViewModeName(t.viewMode);
        static const wchar_t* sorts[] = {L"name", L"modified", L"type", L"size"};
        // sortKey is clamped into the four names, so a key below the range reports as name and one
        // above it as size.
        r.sort = sorts[std::clamp(int(t.sortKey), 0, 3)];
        r.ascending = t.ascending;
        r.selected = a->SelectedPaths();
        // Only the first 40 rows go in, fewer when the source has fewer.
        for (int64_t row = 0; row < 40 && row < int64_t(a->Source().RowCount()); ++row)
            r.rowPaths.push_back(a->Source().FullPath(row));
    }
    if (Widget* focused = w.Focused()) r.focus = TypeNameOf(*focused);
    // The title is read into a fixed 512-unit buffer, so a longer one comes back cut.
    wchar_t title[512] = {};
    GetWindowTextW(w.Handle(), title, 512);
    r.title = title;
    LayoutPicker* picker = w.picker.get();
    r.picker = picker && picker->IsOpen();
    if (r.picker && picker->GetPanel()) r.pickerHot = picker->GetPanel()->hover;
    if (r.picker && picker->GetPopup()) {
        RECT pr;
        GetWindowRect(picker->GetPopup()->Handle(), &pr);
        POINT origin{0, 0};
        ::ClientToScreen(w.Handle(), &origin);
        // pickerAt holds left, top, width and height of the popup in screen pixels, measured from
        // the window's client origin: a popup at screen (500,300) over a client origin at
        // (400,200) gives left 100 and top 100.
        r.pickerAt[0] = pr.left - origin.x, r.pickerAt[1] = pr.top - origin.y;
        r.pickerAt[2] = pr.right - pr.left, r.pickerAt[3] = pr.bottom - pr.top;
    }
    r.favorites = int(w.favoritesState.list.Count());
    r.favoritePaths = w.favoritesState.list.Entries();
    r.favoriteStar = w.CurrentCommandState().locationFavoriteIndex >= 0;
    r.favoritesBar = w.favoritesBarShown;
    if (App::FavoritesBar* bar = w.favoritesBar; bar && w.favoritesBarShown) {
        r.favoritesBarTotal = int(bar->Paths().size());
        r.favoritesBarCurrent = bar->Current();
        const FavoritesBarLayout& layout = bar->Layout();
        r.favoritesBarShown = layout.ShownCount();
        // Each item by its centre in window DIPs, so a script can click it.
        auto box = [&](const Rect& item) {
            // The item's centre is mapped from the bar's own coordinates into the host's, then
            // rounded; width and height stay as the layout gives them.
            const Point centre = bar->PointToHost({item.x + item.width / 2, item.y + item.height / 2});
            return ScriptStateReport::Box{std::lround(centre.x), std::lround(centre.y), std::lround(item.width),
                                          std::lround(item.height)};
        };
        for (const Rect& item : layout.items)
            r.favoritesBarItems.push_back(box(item));
        r.favoritesBarHasMore = layout.HasMore();
        if (layout.HasMore()) r.favoritesBarMore = box(layout.more);
    }
    r.tree = w.treeShown;
    // The width in use is reported only while the tree is shown; a hidden tree reads 0.
    r.treeWidth = int(w.treeShown ? w.treeWidthInUse : 0);
    r.treeSelected = w.folderTree ? w.folderTree->SelectedPath() : std::wstring();
    r.treeFocus = w.folderTree && w.folderTree->ViewFocused();
    if (w.treeShown && w.folderTree) {
        const std::wstring rows = w.folderTree->DumpRows(24);
        // Splits the dump at each newline: rows a, newline, newline, b give three rows with an
        // empty middle one, while a trailing newline adds no empty row because start then equals
        // the size.
        for (size_t start = 0; start < rows.size();) {
            const size_t end = std::min(rows.find(L'\n', start), rows.size());
            r.treeRows.push_back(rows.substr(start, end - start));
            start = end + 1;
        }
    }
    return r;
}

} // namespace App
