/*
 * Restores and saves the main window's session through the session file. Restore sets the
 * defaults, overlays whatever a parsed file holds, then lays out the grid and builds the favorites
 * bar, menus, toolbar and pane watches. Schedule starts one two-second timer that ends in Save.
 * Save does nothing until the window's opened flag is set and writes only when the session's text
 * differs from sessionText, the last text read or written.
 */
#include "app/window/window_session.h"

#include "app/panes/pane_grid.h"
#include "app/panes/pane_layouts.h"
#include "app/panes/pane_view.h"
#include "app/panes/pane_workers.h"
#include "app/shell/shell_services.h"
#include "app/window/main_window.h"
#include "app/window/window_favorites.h"
#include "explorer/paths.h"
#include "explorer/session_file.h"
#include "explorer/text_file.h"

#include <knownfolders.h>

namespace App {

using Zembra::Explorer::ThisPcLocation;

namespace {

constexpr float DefaultTreeWidth = 240;

} // namespace

std::wstring WindowSession::StartLocation(int paneNumber) {
    const KNOWNFOLDERID* ids[] = {nullptr, &FOLDERID_Profile, &FOLDERID_Desktop, &FOLDERID_Documents,
                                  &FOLDERID_Downloads};
    // Pane numbers 1 to 4 pick the profile, desktop, documents and downloads folders; 0, any other
    // number, or a known folder whose path comes back empty starts at This PC.
    if (paneNumber >= 1 && paneNumber <= 4) {
        std::wstring path = Shell::KnownFolderPath(*ids[paneNumber]);
        if (!path.empty()) return path;
    }
    return std::wstring(ThisPcLocation);
}

void WindowSession::Restore(MainWindow& w, const std::wstring& startPath) {
    // Defaults first, so a missing, unreadable or unparsed file leaves the window with these
    // toggles and the "2h" layout.
    w.showHidden = false;
    w.folderSizes = false;
    w.treeShown = false;
    w.treeWidth = DefaultTreeWidth;
    w.favoritesBarShown = true;
    std::wstring layoutId = L"2h";
    bool haveSession = false;
    Zembra::Explorer::SessionRecord record;
    if (!w.sessionPath.empty()) {
        Zembra::Explorer::SessionParse parse = Zembra::Explorer::LoadSession(w.sessionPath);
        // A file that exists but could not be read is never overwritten by the defaults.
        w.sessionReadFailed = parse.readFailed;
        if (parse.ok) {
            haveSession = true;
            record = std::move(parse.record);
            // The loaded text becomes the baseline, so an unchanged session is not written back at
            // the next save.
            w.sessionText = Zembra::Explorer::SessionText(record);
            w.showHidden = record.showHidden;
            w.folderSizes = record.folderSizes;
            w.treeShown = record.showTree;
            w.treeWidth = record.treeWidth;
            w.favoritesBarShown = record.favoritesBar;
            layoutId = record.layout;
            // Saved panes beyond PaneGrid::MaxPanes are dropped, and the grid is given enough
            // panes before their tabs are restored.
            const int count = std::min<int>(int(record.panes.size()), PaneGrid::MaxPanes);
            w.paneGrid->EnsurePanes(count);
            for (int i = 0; i < count; ++i)
                w.PaneAt(i)->RestoreTabs(record.panes[size_t(i)]);
        }
    }
    // Panes the layout needs but the record did not fill get their start place from StartLocation
    // by pane number.
    w.paneGrid->SetLayout(FindLayout(layoutId), [&w](int n) { return StartLocation(n); });
    if (haveSession) {
        w.paneGrid->SetProportions(record.cols, record.rows);
        // A saved active index outside the panes now in the grid falls back to pane 0.
        const int active =
            record.activePane >= 0 && record.activePane < w.paneGrid->PaneCount() ? record.activePane : 0;
        w.paneGrid->SetActivePane(active, true);
    } else {
        w.paneGrid->SetActivePane(0, true);
    }
    // A start path opens as a new tab in the active pane, on top of the restored tabs.
    if (!startPath.empty())
        if (PaneView* a = w.ActivePane()) a->OpenTab(startPath, true, -1);
    // -1 marks the tree's width in use as unset before the grid is laid out for the current client
    // width.
    w.treeWidthInUse = -1;
    w.LayoutMainGrid(w.ClientSize().width);
    w.favoritesBar->SetVisible(w.favoritesBarShown);
    WindowFavorites::Show(w);
    w.BuildMenus();
    w.BuildToolbar();
    w.WatchPanes();
    // Saves read no folder, so what a save cut short left behind is cleared here, once, on a worker.
    for (const std::wstring& path : {w.sessionPath, w.favoritesPath})
        if (!path.empty()) RunOnPaneWorker([path] { Zembra::Explorer::RemoveLeftTemporaries(path); });
}

void WindowSession::Schedule(MainWindow& w) {
    // With a timer already pending, later changes fold into it, so a burst of changes leads to one
    // save.
    if (!w.opened || w.saveTimer != 0 || !w.Root()) return;
    w.saveTimer = w.Root()->SetTimer(
        2.0,
        [&w] {
            // Cleared before Save, so Save does not try to kill the timer that is firing.
            w.saveTimer = 0;
            Save(w);
        },
        false);
}

void WindowSession::Save(MainWindow& w) {
    if (!w.opened || !w.paneGrid) return;
    // A direct save, such as at close, cancels the pending one so it does not run a second time.
    if (w.saveTimer != 0) {
        if (w.Root()) w.Root()->KillTimer(w.saveTimer);
        w.saveTimer = 0;
    }
    Zembra::Explorer::SessionRecord record;
    record.layout = w.paneGrid->Layout().id;
    record.cols = w.paneGrid->ColumnWeights();
    record.rows = w.paneGrid->RowWeights();
    for (int i = 0; i < w.paneGrid->PaneCount(); ++i) {
        record.panes.push_back(w.PaneAt(i)->Record());
    }
    record.activePane = w.paneGrid->ActiveIndex();
    record.showHidden = w.showHidden;
    record.folderSizes = w.folderSizes;
    record.showTree = w.treeShown;
    record.treeWidth = w.treeWidth;
    record.favoritesBar = w.favoritesBarShown;
    const std::wstring text = Zembra::Explorer::SessionText(record);
    // sessionText moves only after a successful write, so a save that failed is tried again at the
    // next Save.
    if (text == w.sessionText || w.sessionPath.empty() || w.sessionReadFailed) return;
    if (Zembra::Explorer::SaveSession(w.sessionPath, record)) w.sessionText = text;
}

} // namespace App
