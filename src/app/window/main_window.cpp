/*
 * Builds and runs the program's main window. Its grid holds the menu bar, toolbar and favorites
 * bar, then an inner grid with the folder tree, its splitter and the panes. Open loads favorites,
 * builds the widgets, creates the native window and wires menus, popups and callbacks. It restores
 * the session and only then sets opened, which gates title, command-state and session-save
 * updates. Native messages go to change watches, sizing, focus and device handling. The panes call
 * back into the Pane methods, which keep title, watches, tree and session in step with the active
 * pane, and work that would start a modal loop is posted behind the alive guard.
 */
#include "app/window/main_window.h"

#include "app/commands/command_ids.h"
#include "app/commands/command_menus.h"
#include "app/commands/shortcuts.h"
#include "app/icons/file_icons.h"
#include "app/panes/layout_picker.h"
#include "app/panes/pane_grid.h"
#include "app/panes/pane_layouts.h"
#include "app/panes/pane_view.h"
#include "app/panes/pane_workers.h"
#include "app/shell/running_operations.h"
#include "app/shell/shell_services.h"
#include "app/shell/file_operations.h"
#include "app/window/window_undo.h"
#include "app/views/file_grid_view.h"
#include "app/views/file_list_view.h"
#include "app/window/folder_tree_splitter.h"
#include "app/window/item_actions.h"
#include "app/window/window_favorites.h"
#include "app/window/window_favorites_bar.h"
#include "app/window/window_folder_tree.h"
#include "app/window/window_session.h"
#include "explorer/paths.h"
#include "explorer/text_file.h"
#include "settings/data_directory.h"
#include "settings/settings_key.h"
#include "settings/test_mode.h"
#include "settings/theme_choice.h"
#include "settings/window_placement.h"
#include "strings/app_strings.h"
#include "widget/core/application.h"
#include "widget/core/grid.h"
#include "widget/core/kit.h"
#include "widget/input/button.h"
#include "widget/input/button.h"
#include "widget/input/context_menu.h"
#include "widget/input/dialog.h"
#include "widget/input/menu_bar.h"
#include "widget/input/toolbar.h"
#include "widget/input/tooltip.h"

#include <dbt.h>
#include <windowsx.h>
#include <knownfolders.h>

#include <algorithm>

namespace App {

using namespace Zembra::Widget;
using Zembra::Explorer::FavoriteList;
using Zembra::Explorer::SameLocation;
using Zembra::Explorer::ThisPcLocation;

// The listener may fire before Open has finished; opened keeps it from updating states too early.
MainWindow::MainWindow(Shell::ShellActions& shell) : shellActions(shell) {
    // Undo waits for running operations: its menu item follows their count.
    operationsListener = Shell::AddRunningOperationsListener([this] {
        if (opened) UpdateCommandStates();
    });
}

// The alive guard is ended before the watches are dropped, so any callback still pending finds the
// window gone.
MainWindow::~MainWindow() {
    Shell::RemoveRunningOperationsListener(operationsListener);
    alive.End();
    if (watches) watches->UnwatchAll();
}

// These replace the per-user session and favorites files that Open would otherwise pick.
void MainWindow::SetDataFilesForTesting(std::wstring session, std::wstring favoritesFile) {
    sessionPath = std::move(session);
    favoritesPath = std::move(favoritesFile);
    dataPathsGiven = true;
}

PaneView* MainWindow::ActivePane() const {
    return paneGrid ? static_cast<PaneView*>(paneGrid->ActivePane()) : nullptr;
}

PaneView* MainWindow::PaneAt(int index) const {
    return paneGrid ? static_cast<PaneView*>(paneGrid->Pane(index)) : nullptr;
}

// ---- Building ----

void MainWindow::BuildUi() {
    // The first three rows size to their content (menu bar, toolbar, favorites bar); the last
    // takes the rest for tree and panes.
    auto root = std::make_unique<Zembra::Widget::Grid>();
    root->SetColumns({StarTrack(1)});
    root->SetRows({AutoTrack(), AutoTrack(), AutoTrack(), StarTrack(1)});

    menuBar = root->AddChild(std::make_unique<Input::MenuBar>(), 0, 0);
    menuBar->onInvoke = [this](const Input::MenuItem& item) { ExecuteCommand(item.id); };
    menuBar->SetAccessibleName(Text(Str::MenuBarName));

    toolbar = root->AddChild(std::make_unique<Input::Toolbar>(), 1, 0);
    toolbar->SetMargin({4, 0, 4, 2});
    toolbar->SetAccessibleName(Text(Str::ToolbarName));
    // After a toolbar command, focus returns to the active pane unless a popup it opened is
    // showing, or focus has moved somewhere other than the toolbar or menu bar.
    toolbar->onCommand = [this](int32_t id, bool) {
        ExecuteCommand(id);
        const bool popupOpen = (picker && picker->IsOpen()) || (favoritesMenu && favoritesMenu->IsOpen());
        Widget* focused = Focused();
        if (!popupOpen && (!focused || toolbar->Contains(focused) || menuBar->Contains(focused)))
            FocusActivePane();
    };

    favoritesBar = root->AddChild(std::make_unique<FavoritesBar>(*this), 2, 0);
    favoritesBar->SetMargin({4, 0, 4, 0});

    innerGrid = root->AddChild(std::make_unique<Zembra::Widget::Grid>(), 3, 0);
    innerGrid->SetRows({StarTrack(1)});
    // The tree and splitter columns start at zero width; LayoutMainGrid sizes them once the tree
    // is shown.
    innerGrid->SetColumns({PixelTrack(0), PixelTrack(0), StarTrack(1)});
    folderTree = innerGrid->AddChild(MakeFolderTreePlace(*this), 0, 0);
    folderTree->SetMargin({6, 2, 0, 6});
    treeSplitter = innerGrid->AddChild(std::make_unique<FolderTreeSplitter>(), 0, 1);
    treeSplitter->SetMargin({0, 2, 0, 6});
    WindowFolderTree::AttachSplitter(*this, *treeSplitter);
    paneGrid = innerGrid->AddChild(
        std::make_unique<PaneGrid>([this] { return std::make_unique<PaneView>(*this); }), 0, 2);
    paneGrid->onProportionsChanged = [this] { ScheduleSessionSave(); };
    // This also fires while building and restoring; before opened, only the tree's pending
    // navigation is dropped.
    paneGrid->onActiveChanged = [this] {
        // A folder picked in the tree for the pane that was active goes nowhere now.
        folderTree->DropNavigation();
        if (!opened) return;
        UpdateTitle();
        UpdateCommandStates();
        ScheduleSessionSave();
        if (treeShown)
            if (PaneView* a = ActivePane()) folderTree->Reveal(a->Location());
    };
    SetRoot(std::move(root));
    LayoutMainGrid(ClientSize().width);
}

void MainWindow::BuildMenus() {
    if (!menuBar) return;
    menuBar->SetMenus(App::BuildMenus(CurrentCommandState(), favoritesState.list));
}

void MainWindow::BuildToolbar() {
    if (!toolbar) return;
    SetToolbarItems(App::BuildToolbar(CurrentCommandState()));
}

void MainWindow::SetToolbarItems(std::vector<Input::ToolbarItem> items) {
    toolbar->SetItems(std::move(items));
    // The layout and favorites buttons open something under themselves: they carry an arrow.
    for (size_t i = 0; i < toolbar->Items().size(); ++i)
        if (const uint32_t glyph = ToolbarArrowGlyph(toolbar->Items()[i].id))
            if (auto* button = dynamic_cast<Button*>(toolbar->ItemWidget(i))) button->SetArrowGlyph(glyph);
}

void MainWindow::LayoutMainGrid(float width) {
    if (!innerGrid) return;
    // The width in use is worked out from the stored tree width and the window width; when it has
    // not changed, nothing is relaid.
    const float inUse = treeShown ? TreeWidthInWindow(treeWidth, width) : 0;
    if (inUse == treeWidthInUse) return;
    treeWidthInUse = inUse;
    folderTree->SetVisible(treeShown);
    treeSplitter->SetVisible(treeShown);
    // The tree column includes the tree's left margin of 6, and the splitter column is 6, the
    // width it measures for itself. With the tree hidden both collapse and the panes take a left
    // margin of 6 instead.
    innerGrid->SetColumns(
        {PixelTrack(treeShown ? inUse + 6 : 0), PixelTrack(treeShown ? 6 : 0), StarTrack(1)});
    paneGrid->SetMargin({treeShown ? 0.0f : 6.0f, 2, 6, 6});
}

// ---- Opening and closing ----

bool MainWindow::Open(int showCommand, const std::wstring& startPath, bool newWindow) {
    // Tests may have set the data files already.
    if (!dataPathsGiven) {
        sessionPath = SessionFilePath();
        favoritesPath = FavoritesFilePath();
    }
    WindowFavorites::Reload(*this);
    BuildUi();

    WindowOptions options;
    options.title = Text(Str::ProductName);
    options.width = 1280;
    options.height = 760;
    Kit::AdjustWindowOptions(options);
    // The native window must exist before the watches, menu bar, tooltips and drop target, which
    // all use its handle.
    if (!Create(options)) return false;
    watches = std::make_unique<Shell::ChangeWatches>(Handle());

    Kit::FollowThemeChoice(*this, {});
    Kit::ApplyWindowIcon(Handle());
    Input::InstallTooltips(*this, Input::TooltipOptions{320, 4.0, 12, 20});
    menuBar->Attach(*this);

    tabMenu = std::make_unique<Input::ContextMenu>();
    tabMenu->onInvoke = [this](const Input::MenuItem& item) { RunTabCommand(item.id); };
    favoritesMenu = std::make_unique<Input::ContextMenu>();
    favoritesMenu->onInvoke = [this](const Input::MenuItem& item) { ExecuteCommand(item.id); };
    favoritesMenu->onClosed = [this] { favoritesMenuAnchor = -1; };
    folderMenu = std::make_unique<Input::ContextMenu>();
    folderMenu->onInvoke = [this](const Input::MenuItem& item) {
        WindowFavoritesBar::RunFolderCommand(*this, item.id);
    };
    folderMenu->onClosed = [this] {
        if (favoritesBar) favoritesBar->SetContextItem(-1);
        if (folderTree) folderTree->ClearMark();
    };

    picker = std::make_unique<LayoutPicker>();
    // The picker's callbacks may run after the window is destroyed; the guard turns them into
    // no-ops then.
    const Zembra::AliveGuard weak = alive.Guard();
    picker->onPick = [this, weak](int index) {
        if (weak.Alive()) ExecuteCommand(Cmd::Layout(index));
    };
    picker->onClosed = [this, weak] {
        if (!weak.Alive()) return;
        Widget* focused = Focused();
        if (!focused || toolbar->Contains(focused)) FocusActivePane();
    };

    // Closing may be refused while file operations are running.
    SetClosePredicate([this] { return ConfirmClose(); });
    // The window going away ends the whole program: callbacks into it are cut off, registrations
    // with the system are removed, then the application quits.
    SetDestroyedCallback([this] {
        alive.End();
        FileIcons::Instance().SetLoadedCallback({});
        RemoveClipboardFormatListener(Handle());
        dropTarget.Revoke();
        if (watches) watches->UnwatchAll();
        Application::Instance().Quit(0);
    });
    FileIcons::Instance().SetLoadedCallback([this, weak] {
        if (weak.Alive()) Invalidate();
    });
    dropTarget.Register(Handle(), drops);
    AddClipboardFormatListener(Handle());

    // Restore runs before opened is set, so the pane callbacks it triggers skip title, command and
    // session-save work; those are done once right after.
    WindowSession::Restore(*this, startPath);
    opened = true;
    if (treeShown)
        if (PaneView* a = ActivePane()) folderTree->Reveal(a->Location());
    UpdateTitle();
    UpdateCommandStates();

    // Held before the window shows: showing it paints a frame at once.
    if (!VisiblePanesAnswered()) HoldFrames(FirstAnswersWait);
    // Test mode skips the stored placement.
    if (IsTestMode()) {
        Show(false);
    } else {
        std::optional<WindowPlacementRecord> saved = ReadWindowPlacement(HKEY_CURRENT_USER, SettingsKey());
        WindowPlacement placement;
        if (saved) {
            placement = {saved->x, saved->y, saved->width, saved->height, true, saved->maximized != 0};
            // A new window is shifted so it does not sit exactly over the last one: 32 DIPs, or 48
            // pixels at a scale of 1.5. A maximized one is not shifted.
            if (newWindow && !placement.maximized) {
                const int32_t shift = int32_t(32 * Scale());
                placement.x += shift;
                placement.y += shift;
            }
        }
        ApplyPlacement(placement, showCommand);
    }
    return true;
}

bool MainWindow::ConfirmClose() {
    // The question is asked only while operations are running; any answer other than 6 keeps the
    // window open. When closeQuestion is set, it replaces the dialog.
    if (Shell::RunningOperations() > 0) {
        const int32_t answer = closeQuestion ? closeQuestion()
                                             : Ask(Handle(), Text(Str::ProductName),
                                                   Text(Str::OperationRunningOnClose), 2, 2, true);
        if (answer != 6) return false;
    }
    // Session and placement are saved only once the close goes ahead.
    SaveSession();
    SavePlacement();
    return true;
}

void MainWindow::SavePlacement() {
    if (IsTestMode() || !Handle()) return;
    const WindowPlacement p = GetPlacement();
    if (!p.valid) return;
    WriteWindowPlacement(HKEY_CURRENT_USER, SettingsKey(),
                         {p.x, p.y, p.width, p.height, uint32_t(p.maximized ? 1 : 0)});
}

void MainWindow::UpdateTitle() {
    if (!opened || !Handle()) return;
    const PaneView* a = ActivePane();
    std::wstring name = Text(Str::ThisPc);
    // This PC titles the window with its own name; any other folder uses the last part of its
    // path.
    if (a && a->Location() != ThisPcLocation) name = Zembra::Explorer::LeafName(a->Location());
    SetTitle(FormatText(Str::WindowTitle, name));
}

// ---- Change notifications ----

void MainWindow::WatchPane(int index) {
    if (!watches || !paneGrid) return;
    // Slots past the visible panes, or past the panes that exist, lose their watch.
    if (index >= paneGrid->VisibleCount() || index >= paneGrid->PaneCount()) {
        watches->Unwatch(index);
        return;
    }
    const PaneView* pane = PaneAt(index);
    const PaneState tab = pane->State();
    // This PC, a folder that failed to list and one not yet loaded are not watched.
    if (tab.location == ThisPcLocation || tab.listingError || !tab.loaded) {
        watches->Unwatch(index);
        return;
    }
    // Already watching this folder, so there is nothing to redo.
    if (watches->WatchedFolder(index) == tab.location) return;
    // While a load is out the folder is watched only once the load answered, which calls here
    // again; the old folder's watch ends now.
    if (tab.loading) {
        watches->Unwatch(index);
        return;
    }
    // Registering asks the disk about the folder: a worker does it, so a share that went away never
    // holds the window.
    watches->WatchOnWorker(index, tab.location, RunOnPaneWorker);
}

void MainWindow::WatchPanes() {
    // Every slot is visited, so the slots of hidden panes drop their watches too.
    for (int i = 0; i < Shell::ChangeWatches::Slots; ++i)
        WatchPane(i);
}

void MainWindow::ScheduleSessionSave() {
    WindowSession::Schedule(*this);
}

void MainWindow::SaveSession() {
    WindowSession::Save(*this);
}

void MainWindow::ApplyThemeChoice(int32_t choice) {
    Kit::SetThemeChoice(choice);
    WriteThemeChoice(HKEY_CURRENT_USER, SettingsKey(), DWORD(choice));
}

// ---- Window messages ----

bool MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Messages the shell menu takes are consumed before anything else.
    if (Shell::HandleShellMenuMessage(shellMenu, message, wParam, lParam, *result)) return true;
    // A change notification for one slot: the pane in that slot refreshes if it is visible.
    if (const int slot = Shell::ChangeWatches::SlotOfMessage(message); slot >= 0) {
        Shell::ChangeWatches::TakeNotification(wParam, lParam);
        if (paneGrid && slot < paneGrid->VisibleCount())
            if (PaneView* pane = PaneAt(slot)) pane->ScheduleRefresh();
        // The tree shows the watched folders' subfolders too.
        if (treeShown && folderTree && watches) folderTree->FolderChanged(watches->WatchedFolder(slot));
        *result = 0;
        return true;
    }
    switch (message) {
    case WM_SIZE:
        // lParam carries the client width in pixels; divided by the scale it gives DIPs, so 1920
        // at 1.5 is 1280. A minimize reports a zero size and is skipped; returning false lets
        // default handling go on.
        if (treeShown && wParam != SIZE_MINIMIZED) LayoutMainGrid(float(LOWORD(lParam)) / Scale());
        return false;
    case WM_ACTIVATE:
        // Another window or program may have changed the favorites, the clipboard or the folders
        // meanwhile: every activation ends with the commands' states brought up to date.
        if (LOWORD(wParam) != WA_INACTIVE && opened) {
            if (WindowFavorites::Reload(*this)) WindowFavorites::Show(*this);
            UpdateCommandStates();
        }
        return false;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The minimum size is 520 by 360 DIPs, turned into pixels at the current scale.
        info->ptMinTrackSize.x = LONG(520 * Scale());
        info->ptMinTrackSize.y = LONG(360 * Scale());
        *result = 0;
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        const Point p{float(GET_X_LPARAM(lParam)) / Scale(), float(GET_Y_LPARAM(lParam)) / Scale()};
        // The pane under the press takes focus unless focus is already inside it. This happens
        // before the widget under the pointer handles the press, since false lets the message go
        // on.
        if (PaneView* pane = VisiblePaneAt(p)) {
            Widget* focused = Focused();
            if (!focused || !pane->Contains(focused)) pane->FocusView();
        }
        return false;
    }
    case WM_XBUTTONUP: {
        const Point p{float(GET_X_LPARAM(lParam)) / Scale(), float(GET_Y_LPARAM(lParam)) / Scale()};
        PaneView* pane = VisiblePaneAt(p);
        // Falls back to the active pane when the pointer is outside every pane.
        if (!pane) pane = ActivePane();
        if (pane) {
            // The first extra button goes back, any other forward.
            if (GET_XBUTTON_WPARAM(wParam) == XBUTTON1)
                pane->GoBack();
            else
                pane->GoForward();
            pane->FocusView();
        }
        *result = 1;
        return true;
    }
    case WM_DEVICECHANGE:
        // A drive arriving or going away changes This PC's listing and the tree's list of drives.
        if (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) {
            for (int i = 0; paneGrid && i < paneGrid->VisibleCount() && i < paneGrid->PaneCount(); ++i)
                if (PaneAt(i)->Location() == ThisPcLocation) PaneAt(i)->ScheduleRefresh();
            if (treeShown) folderTree->RefreshDrives();
        }
        return false;
    case WM_CLIPBOARDUPDATE:
        if (opened) UpdateCommandStates();
        return false;
    default:
        return false;
    }
}

bool MainWindow::OnUnhandledKeyDown(const KeyEvent& e) {
    if (!paneGrid) return false;
    const Shortcut s = CommandForKey(e.key, e.modifiers, int(favoritesState.list.Count()));
    switch (s.kind) {
    case ShortcutKind::NotHandled:
        return false;
    case ShortcutKind::CloseFilter: {
        PaneView* a = ActivePane();
        return a && a->CloseFilter();
    }
    case ShortcutKind::Consumed:
        return true;
    case ShortcutKind::Command:
        // A known shortcut is consumed even when its command is disabled, so the key goes no
        // further.
        if (CanExecute(s.command)) ExecuteCommand(s.command);
        return true;
    }
    return false;
}

// ---- Panes ----

int MainWindow::VisibleIndexOf(const PaneView* pane) const {
    if (!paneGrid || !pane) return -1;
    const int index = paneGrid->IndexOf(pane);
    // Panes past VisibleCount are hidden and give -1.
    return index >= 0 && index < paneGrid->VisibleCount() ? index : -1;
}

PaneView* MainWindow::VisiblePaneAt(Point client) const {
    if (!paneGrid) return nullptr;
    // Both counts are checked, since the visible count may exceed the panes that exist.
    for (int i = 0; i < paneGrid->VisibleCount() && i < paneGrid->PaneCount(); ++i) {
        PaneView* pane = PaneAt(i);
        // Only the size is taken from Bounds; the pane's origin in client space comes from mapping
        // its local (0, 0).
        const Point origin = pane->PointToHost({0, 0});
        const Rect b = pane->Bounds();
        if (client.x >= origin.x && client.y >= origin.y && client.x < origin.x + b.width &&
            client.y < origin.y + b.height)
            return pane;
    }
    return nullptr;
}

PaneView* MainWindow::NextVisiblePane(bool forward) const {
    if (!paneGrid) return nullptr;
    const int visible = std::min(paneGrid->VisibleCount(), paneGrid->PaneCount());
    if (visible < 2) return nullptr;
    // With no active pane, counting starts at the first one. The double modulo wraps both ways:
    // with 3 visible panes and pane 0 active, going back gives ((0 - 1) % 3 + 3) % 3 = 2.
    const int current = std::max(paneGrid->ActiveIndex(), 0);
    return PaneAt(((current + (forward ? 1 : -1)) % visible + visible) % visible);
}

void MainWindow::FocusActivePane() {
    if (PaneView* a = ActivePane()) a->FocusView();
}

void MainWindow::RefreshVisiblePanes() {
    for (int i = 0; paneGrid && i < paneGrid->VisibleCount() && i < paneGrid->PaneCount(); ++i)
        PaneAt(i)->ScheduleRefresh();
}

void MainWindow::PaneFocused(PaneView& pane) {
    // Focus moving from the tree into the pane that is already active changes no active pane, so
    // the command states are refreshed here; a new active pane refreshes through onActiveChanged
    // instead.
    const bool wasTree = treeFocused;
    treeFocused = false;
    const int index = paneGrid ? paneGrid->IndexOf(&pane) : -1;
    if (index >= 0 && index != paneGrid->ActiveIndex())
        paneGrid->SetActivePane(index, false);
    else if (wasTree && opened)
        UpdateCommandStates();
}

bool MainWindow::VisiblePanesAnswered() const {
    for (int i = 0; paneGrid && i < paneGrid->VisibleCount() && i < paneGrid->PaneCount(); ++i)
        if (!PaneAt(i)->ActiveTab().loadedOnce) return false;
    return true;
}

void MainWindow::PaneChanged(PaneView& pane) {
    // Only start-up holds frames; a pane's answer is what may end the hold.
    if (FramesHeld() && VisiblePanesAnswered()) ReleaseFrames();
    if (!opened) return;
    if (&pane == ActivePane()) {
        UpdateTitle();
        UpdateCommandStates();
        if (treeShown) folderTree->Reveal(pane.Location());
    }
    ScheduleSessionSave();
}

void MainWindow::PaneLocationChanged(PaneView& pane) {
    // Only this pane's own slot is watched again; a pane not in the grid gives -1 and is skipped.
    if (const int index = paneGrid ? paneGrid->IndexOf(&pane) : -1; index >= 0) WatchPane(index);
    if (treeShown && opened && &pane == ActivePane()) folderTree->Reveal(pane.Location());
}

void MainWindow::PaneContextMenu(PaneView& pane, long long row, Point point) {
    const int index = paneGrid ? paneGrid->IndexOf(&pane) : -1;
    const Zembra::AliveGuard weak = alive.Guard();
    // Posted so the menu's modal loop runs after the pointer event has returned. The index, row
    // and point are copied, and a pane that is gone by then makes ShowPaneContextMenu return
    // early.
    Application::Post([this, weak, index, row, point] {
        if (!weak.Alive()) return;
        ItemActions::ShowPaneContextMenu(*this, index, row, point);
    });
}

void MainWindow::PaneTabMenu(PaneView& pane, int tab, Point point) {
    // Remembered for RunTabCommand, which runs when a menu item is invoked.
    tabMenuPane = paneGrid ? paneGrid->IndexOf(&pane) : -1;
    tabMenuTab = tab;
    tabMenu->items = TabMenuItems(tab >= 0, pane.TabCount(), pane.State().closedTabCount);
    const Point host = pane.PointToHost(point);
    const Point screen = ClientToScreen(host);
    tabMenu->ShowAt(*this, screen.x, screen.y, false);
}

void MainWindow::PaneDragItems(PaneView& pane) {
    if (pane.Location() == ThisPcLocation) return;
    std::vector<std::wstring> paths = pane.SelectedPaths();
    if (paths.empty()) return;
    // The system's drag loop is modal: it runs after the pointer event that asked for it.
    const Zembra::AliveGuard weak = alive.Guard();
    const std::wstring source = pane.Location();
    Application::Post([this, weak, source, paths = std::move(paths)] {
        if (!weak.Alive()) return;
        // The source folder and paths are set only while the drag runs. StartDrag returns when the
        // drag ends, and the window may be gone by then.
        dragSourceFolder = source;
        draggedPaths = paths;
        shellActions.StartDrag(Handle(), paths);
        if (!weak.Alive()) return;
        dragSourceFolder.clear();
        draggedPaths.clear();
        // A drop may have copied or moved files into any folder, so every visible pane looks
        // again.
        RefreshVisiblePanes();
    });
}

void MainWindow::PaneOpenFile(PaneView&, const std::wstring& path) {
    shellActions.OpenFile(Handle(), path, Zembra::Explorer::ParentLocation(path));
}

void MainWindow::PaneRename(PaneView& pane, const std::wstring& fullPath, const std::wstring& newName) {
    // The new full path is worked out now so the callback can select it among search results.
    const std::wstring folder = Zembra::Explorer::ParentLocation(fullPath);
    const std::wstring target = Zembra::Explorer::JoinPath(folder, newName);
    const int index = paneGrid ? paneGrid->IndexOf(&pane) : -1;
    const Zembra::AliveGuard weak = alive.Guard();
    Shell::Rename(
        Handle(), fullPath, newName,
        [this, weak, index, folder, newName, target](bool ok) {
            if (!weak.Alive()) return;
            RefreshVisiblePanes();
            PaneView* p = PaneAt(index);
            if (!ok || !p) return;
            // A pane still listing that folder, outside search, reloads and selects the new name;
            // otherwise the item is selected by its new full path.
            if (const PaneState s = p->State(); !s.searchShown && SameLocation(s.shownLocation, folder))
                p->ReloadAndSelect(newName, false);
            else
                p->SelectInSearch(target);
        },
        WindowUndo::Recorder(*this));
}

bool MainWindow::PaneFocusNext(bool forward) {
    PaneView* next = NextVisiblePane(forward);
    if (!next) return false;
    paneGrid->SetActivePane(paneGrid->IndexOf(next), true);
    return true;
}

void MainWindow::PaneMessage(PaneView&, const std::wstring& text) {
    ShowMessage(text);
}

void MainWindow::ShowMessage(const std::wstring& text) {
    // When showMessage is set, it replaces the message box.
    if (showMessage) {
        showMessage(text);
        return;
    }
    // Shown from its own posted work: the message box's loop must not run inside the caller's.
    const Zembra::AliveGuard weak = alive.Guard();
    Application::Post([this, weak, text] {
        if (!weak.Alive()) return;
        ShowError(Handle(), Text(Str::ProductName), text);
    });
}

} // namespace App
