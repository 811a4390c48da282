// Loading folders on worker threads and refreshes: every answer comes back through the
// application's queue and counts only while it is still the newest one asked for.
#include "app/panes/pane_view.h"

#include "app/panes/pane_workers.h"
#include "app/panes/tab_loads.h"
#include "app/views/file_list_view.h"
#include "explorer/paths.h"
#include "widget/core/application.h"

namespace App {

using Zembra::Explorer::SortOrder;
using Zembra::Widget::Application;

void PaneView::Load(Tab& tab, bool quiet) {
    tab.loading = true;
    tab.stoppedWaiting = false;
    tab.reloadPending = false;
    tab.loadGeneration = ++loadCounter;
    const uint64_t tabId = tab.id;
    const uint64_t generation = tab.loadGeneration;
    std::wstring location = tab.location;
    tab.rows.SetShowHidden(host.ShowHiddenFiles());
    const SortOrder sort = tab.rows.Sort();
    const bool showHidden = tab.rows.ShowHidden();
    std::wstring filter = tab.rows.Filter();
    const Zembra::AliveGuard token = alive.Guard();
    RunOnPaneWorker([this, token, tabId, generation, quiet, location = std::move(location), sort, showHidden,
                     filter = std::move(filter)] {
        auto result = ReadFolder(location, sort, showHidden, filter);
        // The application's queue outlives every pane; the token tells whether this one still exists.
        Application::Post([this, token, tabId, generation, quiet, result] {
            if (token.Alive()) ApplyLoadResult(tabId, generation, result, quiet);
        });
    });
    if (!quiet && GetHost()) StartLoadingTimer(tabId, generation);
    if (GetHost()) StartWaitingTimer(tabId, generation);
}

void PaneView::LoadFirstTabLater() {
    // A pane the window makes for a restored session or a start folder gets its own tabs right
    // away: listing This PC for each of them would only keep the processor from the start-up.
    Tab& first = ActiveTab();
    first.loading = true; // what waits for the tab's answer waits for this one
    const uint64_t tabId = first.id;
    const Zembra::AliveGuard token = alive.Guard();
    Application::Post([this, token, tabId] {
        if (!token.Alive()) return;
        Tab* tab = tabs.Find(tabId);
        if (!tab || tab->loadGeneration != 0) return; // replaced, or loaded some other way
        if (IsActiveTab(*tab))
            Load(*tab, false);
        else
            tab->loading = false; // shown later, it loads then
    });
}

void PaneView::StartLoadingTimer(uint64_t tabId, uint64_t generation) {
    const Zembra::AliveGuard token = alive.Guard();
    SetTimer(
        LoadingDelay,
        [this, token, tabId, generation] {
            if (!token.Alive()) return;
            Tab* tab = tabs.Find(tabId);
            if (!tab || !tab->loading || tab->loadGeneration != generation) return;
            tab->rows.Clear();
            if (IsActiveTab(*tab)) {
                if (!tab->rows.SearchShown()) source.SetState(&tab->rows.Listing());
                views->Reset();
                UpdateEmptyText();
                UpdateStatus();
            }
        },
        false);
}

void PaneView::StartWaitingTimer(uint64_t tabId, uint64_t generation) {
    const Zembra::AliveGuard token = alive.Guard();
    SetTimer(
        WaitingDelay,
        [this, token, tabId, generation] {
            if (!token.Alive()) return;
            Tab* tab = tabs.Find(tabId);
            if (!tab || !tab->loading || tab->loadGeneration != generation) return;
            tab->waiting = true;
            if (IsActiveTab(*tab)) {
                UpdateEmptyText();
                UpdateStatus();
            }
        },
        false);
}

bool PaneView::StopWaiting() {
    Tab& tab = ActiveTab();
    if (!tab.loading || !tab.waiting) return false;
    // A newer generation that no load carries: the answer, whenever it comes, is dropped.
    tab.loadGeneration = ++loadCounter;
    tab.loading = false;
    tab.waiting = false;
    tab.reloadPending = false;
    tab.stoppedWaiting = !tab.loadedOnce;
    UpdateEmptyText();
    UpdateStatus();
    return true;
}

void PaneView::ApplyLoadResult(uint64_t tabId, uint64_t generation, const std::shared_ptr<LoadResult>& result,
                               bool quiet) {
    Tab* found = tabs.Find(tabId);
    if (!found || found->loadGeneration != generation) return;
    Tab& tab = *found;
    tab.loading = false;
    tab.waiting = false;
    const bool sameFolder = tab.loadedOnce && Zembra::Explorer::SameLocation(result->listing.location,
                                                                             tab.rows.Listing().location);
    const bool isActive = IsActiveTab(tab);
    const bool keep = quiet && sameFolder && isActive && tab.selectName.empty();
    ListSelectionSnapshot snapshot;
    if (keep) snapshot = CaptureList();
    if (!sameFolder) tab.savedSelectionValid = false;

    tab.rows.SetShowHidden(host.ShowHiddenFiles());
    // The result is this callback's alone once it arrived: its rows and entries move, not copy.
    tab.rows.Adopt(std::move(*result));
    tab.loadedOnce = true;
    const bool rebuild = tab.explicitRefresh;
    tab.explicitRefresh = false;

    if (!PaneFilter::Qualifies(tab)) {
        filter.StopSearch(tab);
    } else {
        if (!tab.selectName.empty())
            tab.rows.SelectWhenFound(Zembra::Explorer::NameKey(tab.selectName),
                                     Zembra::Explorer::ExactNameKey(tab.selectName));
        // Only the user's own refresh rebuilds the index: change notifications arrive while the
        // index is being built, and rebuilding for each would never let it finish.
        filter.StartSearch(tab, rebuild ? Fresh::Now : Fresh::AsIs);
    }
    folderSizes.Start(tab, rebuild ? Fresh::Now : Fresh::AsIs);

    if (isActive && !tab.rows.SearchShown()) {
        if (source.State() != &tab.rows.Listing() || source.SearchResult()) source.SetState(&tab.rows.Listing());
        source.RowsChanged();
        if (keep) {
            ReloadList(snapshot);
        } else {
            views->Reset();
            const int64_t row = tab.selectName.empty() ? -1 : source.RowOfName(tab.selectName);
            if (row >= 0) {
                views->SelectAndReveal(row, sameFolder);
                if (tab.renameAfterLoad) RenameFocused();
            }
        }
        columns.Forget();
        LayoutColumns(listView->Bounds().width);
        UpdateEmptyText();
        UpdateStatus();
    }
    if (isActive) {
        // Also while search results are shown: the window watches the folder only once its load
        // answered.
        const Zembra::AliveGuard token = alive.Guard();
        host.PaneLocationChanged(*this);
        if (!token.Alive()) return;
    }
    tab.selectName.clear();
    tab.renameAfterLoad = false;
    const Zembra::AliveGuard token = alive.Guard();
    host.PaneChanged(*this);
    if (!token.Alive()) return;
    if (Tab* again = tabs.Find(tabId); again && again->reloadPending && !again->loading) Load(*again, true);
}

void PaneView::PointSourceAtActive() {
    Tab& tab = ActiveTab();
    if (tab.rows.SearchShown() && tab.rows.SearchResult())
        source.SetSearchResult(tab.rows.SearchResult(), tab.rows.SearchRoot());
    else
        source.SetState(&tab.rows.Listing());
}

// ---- Refresh ----

void PaneView::ScheduleRefresh() {
    if (refreshTimer) return;
    if (!GetHost()) {
        Tab& tab = ActiveTab();
        if (tab.loading)
            tab.reloadPending = true;
        else
            Load(tab, tab.loadedOnce);
        return;
    }
    const Zembra::AliveGuard token = alive.Guard();
    std::function<void()> fire;
    fire = [this, token] {
        if (!token.Alive()) return;
        refreshTimer = 0;
        // A reload now would end the rename the user is typing: wait for it to finish.
        if (rename->IsOpen()) {
            ScheduleRefresh();
            return;
        }
        Tab& tab = ActiveTab();
        if (tab.loading)
            tab.reloadPending = true;
        else
            Load(tab, tab.loadedOnce);
    };
    refreshTimer = SetTimer(RefreshDelay, fire, false);
}

} // namespace App
