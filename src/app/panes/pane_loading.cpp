// Loading folders and searching subfolders on worker threads, the filter, refreshes, and typed
// addresses: every answer comes back through the application's queue and counts only while it is
// still the newest one asked for.
#include "app/panes/pane_view.h"

#include "app/panes/address_bar.h"
#include "app/panes/pane_workers.h"
#include "app/panes/tab_loads.h"
#include "app/views/file_grid_view.h"
#include "app/views/file_list_view.h"
#include "explorer/filter.h"
#include "explorer/paths.h"
#include "platform/com.h"
#include "strings/app_strings.h"
#include "widget/core/application.h"
#include "widget/input/text_box.h"

#include <windows.h>


namespace App {

using Zembra::Explorer::FilterIsActive;
using Zembra::Explorer::SortOrder;
using Zembra::Explorer::ThisPcLocation;
using Zembra::Explorer::TreeIndexCache;
using Zembra::Explorer::TreeSearchResult;
using Zembra::Widget::Application;

void PaneView::Load(Tab& tab, bool quiet) {
    tab.loading = true;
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

void PaneView::ApplyLoadResult(uint64_t tabId, uint64_t generation, const std::shared_ptr<LoadResult>& result,
                               bool quiet) {
    Tab* found = tabs.Find(tabId);
    if (!found || found->loadGeneration != generation) return;
    Tab& tab = *found;
    tab.loading = false;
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

    if (!FilterQualifies(tab)) {
        StopSearch(tab);
    } else {
        if (!tab.selectName.empty())
            tab.rows.SelectWhenFound(Zembra::Explorer::NameKey(tab.selectName),
                                     Zembra::Explorer::ExactNameKey(tab.selectName));
        // Only the user's own refresh rebuilds the index: change notifications arrive while the
        // index is being built, and rebuilding for each would never let it finish.
        StartSearch(tab, rebuild ? Fresh::Now : Fresh::AsIs);
    }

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

bool PaneView::FilterQualifies(const Tab& tab) const {
    return tab.loadedOnce && tab.rows.SearchWanted();
}

void PaneView::PointSourceAtActive() {
    Tab& tab = ActiveTab();
    if (tab.rows.SearchShown() && tab.rows.SearchResult())
        source.SetSearchResult(tab.rows.SearchResult(), tab.rows.SearchRoot());
    else
        source.SetState(&tab.rows.Listing());
}

// ---- Subfolder search ----

void PaneView::StartSearch(Tab& tab, Fresh fresh) {
    tab.searchGeneration += 1;
    tab.cancelToken->store(tab.searchGeneration);
    tab.rows.SearchStarted();
    SearchJob job{tab.searchGeneration,  tab.cancelToken,   tab.rows.Listing().location,
                  tab.rows.Filter(),     tab.rows.Sort(),   tab.rows.ShowHidden(),
                  fresh,                 indexCache,        SearchRowLimit,
                  {}};
    // The application's queue outlives every pane; the token tells whether this one still exists.
    job.post = [this, token = alive.Guard(), tabId = tab.id, generation = tab.searchGeneration](
                   std::shared_ptr<const TreeSearchResult> result, bool final) {
        Application::Post([this, token, tabId, generation, result = std::move(result), final] {
            if (token.Alive()) ApplySearchResult(tabId, generation, result, final);
        });
    };
    RunOnPaneWorker([job = std::move(job)] { RunSearch(job); });
}

void PaneView::StopSearch(Tab& tab, bool leaving) {
    tab.searchGeneration += 1;
    tab.cancelToken->store(tab.searchGeneration);
    if (!(leaving ? tab.rows.Leave() : tab.rows.StopSearch())) return;
    if (IsActiveTab(tab)) {
        source.SetState(&tab.rows.Listing());
        views->Reset();
        LayoutColumns(listView->Bounds().width);
    }
}

void PaneView::ApplySearchResult(uint64_t tabId, int64_t generation,
                                 const std::shared_ptr<const TreeSearchResult>& result, bool final) {
    Tab* found = tabs.Find(tabId);
    if (!found || found->searchGeneration != generation || !FilterQualifies(*found)) return;
    Tab& tab = *found;
    const bool wasShown = tab.rows.SearchShown();
    const bool isActive = IsActiveTab(tab);
    ListSelectionSnapshot snapshot;
    if (result && isActive) snapshot = CaptureList();
    const uint64_t selectKey = tab.rows.SelectKey(), selectExact = tab.rows.SelectExact();
    tab.rows.SearchAnswered(result, final);
    if (result && isActive) {
        source.SetSearchResult(tab.rows.SearchResult(), tab.rows.SearchRoot());
        ReloadList(snapshot);
        if (!wasShown) LayoutColumns(listView->Bounds().width);
        if (selectKey != 0) {
            const int64_t row = source.RowOfKey(selectKey, selectExact);
            if (row >= 0) {
                views->SelectAndReveal(row, false);
                tab.rows.SelectedFound();
            }
        }
    }
    if (isActive) {
        UpdateEmptyText();
        UpdateStatus();
    }
    host.PaneChanged(*this);
}

// ---- Filter ----

void PaneView::OnFilterChanged() {
    if (suppressFilterEvents) return;
    ChangeFilter(filterBox->Text());
}

void PaneView::ChangeFilter(const std::wstring& text) {
    Tab& tab = ActiveTab();
    const bool wasActive = tab.rows.FilterActive();
    ChangeRows(tab, wasActive ? Fresh::AsIs : Fresh::IfStale, [&] { tab.rows.SetFilter(text); });
    UpdateEmptyText();
    UpdateStatus();
}

void PaneView::ChangeRows(Tab& tab, Fresh fresh, const std::function<void()>& change) {
    const bool isActive = IsActiveTab(tab);
    // The selection is kept by the rows' keys, read while the shown rows are still the old ones:
    // the folder's change at once, a shown search's rows only once it goes.
    const bool searchShown = tab.rows.SearchShown();
    ListSelectionSnapshot snapshot;
    if (isActive && !searchShown) snapshot = CaptureList();
    tab.rows.SetShowHidden(host.ShowHiddenFiles());
    change();
    const bool wanted = FilterQualifies(tab);
    if (wanted && searchShown) {
        StartSearch(tab, fresh);
        return;
    }
    if (isActive && searchShown) snapshot = CaptureList();
    if (!wanted) StopSearch(tab);
    if (isActive && !tab.rows.SearchShown()) {
        source.RowsChanged();
        ReloadList(snapshot);
    }
    if (wanted) StartSearch(tab, fresh);
}

void PaneView::ShowFilter() {
    filterShown = true;
    filterBox->SetVisible(true);
    InvalidateLayout();
    filterBox->Focus(Zembra::Widget::FocusReason::Keyboard);
    filterBox->SelectAll();
}

bool PaneView::CloseFilter() {
    Tab& tab = ActiveTab();
    if (tab.rows.Filter().empty() && filterBox->Text().empty() && !filterShown) return false;
    filterShown = false;
    if (!tab.rows.Filter().empty() || !filterBox->Text().empty()) {
        suppressFilterEvents = true;
        filterBox->SetText(L"");
        suppressFilterEvents = false;
        ChangeRows(tab, Fresh::AsIs, [&] { tab.rows.SetFilter(L""); });
        UpdateEmptyText();
        UpdateStatus();
    }
    InvalidateLayout();
    return true;
}

void PaneView::SetFilter(const std::wstring& text) {
    if (ActiveTab().rows.Filter() == text) return;
    suppressFilterEvents = true;
    filterBox->SetText(text);
    suppressFilterEvents = false;
    ChangeFilter(text);
    InvalidateLayout();
}

void PaneView::ReapplyFilters() {
    for (auto& tab : tabs.All())
        if (tab->loadedOnce)
            ChangeRows(*tab, Fresh::AsIs, [] {});
        else
            tab->rows.SetShowHidden(host.ShowHiddenFiles());
    UpdateEmptyText();
    UpdateStatus();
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

// ---- Typed addresses ----

void PaneView::NavigateTyped(const std::wstring& rawText) {
    const std::wstring text = Zembra::Explorer::NormalizeLocation(rawText);
    if (text.empty()) return;
    const ResolveTicket ticket = NewResolveTicket();
    const std::wstring thisPc = Text(Str::ThisPc);
    if (CompareStringOrdinal(text.c_str(), int(text.size()), thisPc.c_str(), int(thisPc.size()), TRUE) ==
        CSTR_EQUAL) {
        ApplyTypedTarget(ticket, rawText, std::wstring(ThisPcLocation), 2);
        return;
    }
    // Resolving and asking what the path is may wait for an unreachable share for a long time:
    // the window goes on meanwhile, and the answer counts only if nothing newer happened.
    const Zembra::AliveGuard token = alive.Guard();
    const std::wstring current = ActiveTab().location;
    auto kindOf = probes.pathKind;
    RunOnPaneWorker([this, token, ticket, rawText, text, current, kindOf] {
        std::wstring target;
        int kind = 0;
        {
            Zembra::ComScope com;
            target = Zembra::Explorer::ResolveLocation(text, current);
            if (target == ThisPcLocation)
                kind = 2;
            else if (!target.empty())
                kind = kindOf ? kindOf(target) : Zembra::Explorer::PathKind(target);
        }
        Application::Post([this, token, ticket, rawText, target, kind] {
            if (token.Alive()) ApplyTypedTarget(ticket, rawText, target, kind);
        });
    });
}

PaneView::ResolveTicket PaneView::NewResolveTicket() {
    return {++resolveGeneration, ActiveTab().id};
}

bool PaneView::IsCurrent(const ResolveTicket& ticket) const {
    return ticket.generation == resolveGeneration && ticket.tabId == ActiveTab().id;
}

void PaneView::ApplyTypedTarget(const ResolveTicket& ticket, const std::wstring& text,
                                const std::wstring& target, int kind) {
    if (!IsCurrent(ticket)) return;
    if (kind == 1) {
        Navigate(Zembra::Explorer::ParentLocation(target), Zembra::Explorer::LeafName(target));
    } else if (kind == 2) {
        Navigate(target, L"");
    } else {
        host.PaneMessage(*this, FormatText(Str::CannotFindAddress, text));
    }
}

} // namespace App
