// Loading folders and searching subfolders on worker threads, the filter, refreshes, and typed
// addresses: every answer comes back through the application's queue and counts only while it is
// still the newest one asked for.
#include "app/panes/pane_view.h"

#include "app/panes/address_bar.h"
#include "app/panes/pane_workers.h"
#include "app/views/file_grid_view.h"
#include "app/views/file_list_view.h"
#include "explorer/filter.h"
#include "explorer/paths.h"
#include "platform/com.h"
#include "strings/app_strings.h"
#include "widget/core/application.h"
#include "widget/input/text_box.h"

#include <windows.h>

#include <chrono>
#include <thread>

namespace App {

using Zembra::Explorer::FilterIsActive;
using Zembra::Explorer::IndexRef;
using Zembra::Explorer::SortOrder;
using Zembra::Explorer::ThisPcLocation;
using Zembra::Explorer::TreeIndex;
using Zembra::Explorer::TreeIndexCache;
using Zembra::Explorer::TreeSearchResult;
using Zembra::Widget::Application;

namespace {

// Runs on a load thread: everything the pane shows of a folder, sorted and filtered.
std::shared_ptr<LoadResult> ReadFolder(const std::wstring& location, SortOrder sort, bool showHidden,
                                       const std::wstring& filter) {
    auto result = std::make_shared<LoadResult>();
    {
        Zembra::ComScope com; // drive labels and type names ask the shell
        result->listing = Zembra::Explorer::ListLocation(location);
    }
    result->sort = sort;
    result->showHidden = showHidden;
    result->filter = filter;
    result->ordered = Zembra::Explorer::VisibleRows(result->listing.entries, sort, true, L"");
    result->rows =
        Zembra::Explorer::VisibleRowsOfOrdered(result->listing.entries, result->ordered, showHidden, filter);
    if (location != ThisPcLocation && result->listing.error == 0) {
        ULARGE_INTEGER available{}, total{};
        if (GetDiskFreeSpaceExW(Zembra::Explorer::ExtendedPath(location).c_str(), &available, &total,
                                nullptr)) {
            result->freeBytes = available.QuadPart;
            result->totalBytes = total.QuadPart;
        }
    }
    return result;
}

struct SearchJob {
    PaneView* pane;
    std::shared_ptr<bool> alive;
    uint64_t tabId;
    int64_t generation;
    std::shared_ptr<std::atomic<int64_t>> token;
    std::wstring root;
    std::wstring filter;
    SortOrder sort;
    bool showHidden;
    TreeIndexCache::Fresh fresh;
    TreeIndexCache* cache;
};

} // namespace

void PaneView::Load(Tab& tab, bool quiet) {
    tab.loading = true;
    tab.reloadPending = false;
    tab.loadGeneration = ++loadCounter;
    const uint64_t tabId = tab.id;
    const uint64_t generation = tab.loadGeneration;
    std::wstring location = tab.location;
    const SortOrder sort = tab.Sort();
    const bool showHidden = host.ShowHiddenFiles();
    std::wstring filter = tab.filter;
    auto token = alive;
    RunOnPaneWorker([this, token, tabId, generation, quiet, location = std::move(location), sort, showHidden,
                     filter = std::move(filter)] {
        auto result = ReadFolder(location, sort, showHidden, filter);
        // The application's queue outlives every pane; the token tells whether this one still exists.
        Application::Post([this, token, tabId, generation, quiet, result] {
            if (*token) ApplyLoadResult(tabId, generation, result, quiet);
        });
    });
    if (!quiet && GetHost()) StartLoadingTimer(tabId, generation);
}

void PaneView::StartLoadingTimer(uint64_t tabId, uint64_t generation) {
    auto token = alive;
    SetTimer(
        LoadingDelay,
        [this, token, tabId, generation] {
            if (!*token) return;
            Tab* tab = FindTab(tabId);
            if (!tab || !tab->loading || tab->loadGeneration != generation) return;
            tab->listing = ListingState{};
            tab->freeBytes = tab->totalBytes = 0;
            if (IsActiveTab(*tab)) {
                if (!tab->searchShown) source.SetState(&tab->listing);
                ResetViews();
                UpdateEmptyText();
                UpdateStatus();
            }
        },
        false);
}

void PaneView::ApplyLoadResult(uint64_t tabId, uint64_t generation, const std::shared_ptr<LoadResult>& result,
                               bool quiet) {
    Tab* found = FindTab(tabId);
    if (!found || found->loadGeneration != generation) return;
    Tab& tab = *found;
    tab.loading = false;
    const bool sameFolder =
        tab.loadedOnce && Zembra::Explorer::SameLocation(result->listing.location, tab.listing.location);
    const bool isActive = IsActiveTab(tab);
    const bool keep = quiet && sameFolder && isActive && tab.selectName.empty();
    ListSelectionSnapshot snapshot;
    if (keep) snapshot = CaptureList();
    if (!sameFolder) tab.savedSelectionValid = false;

    // The result is this callback's alone once it arrived: its rows and entries move, not copy.
    tab.listing.location = result->listing.location;
    tab.listing.entries = std::move(result->listing.entries);
    tab.listing.error = result->listing.error;
    tab.ordered = std::move(result->ordered);
    tab.orderedSort = result->sort;
    tab.orderedValid = true;
    const bool sameRules = result->sort.key == tab.sortKey && result->sort.ascending == tab.ascending &&
                           result->showHidden == host.ShowHiddenFiles() && result->filter == tab.filter;
    if (sameRules)
        tab.listing.rows = std::move(result->rows);
    else
        RecomputeRows(tab);
    tab.freeBytes = result->freeBytes;
    tab.totalBytes = result->totalBytes;
    tab.loadedOnce = true;
    const bool rebuild = tab.explicitRefresh;
    tab.explicitRefresh = false;

    if (!FilterQualifies(tab)) {
        StopSearch(tab);
    } else {
        if (!tab.selectName.empty()) {
            tab.searchSelectKey = Zembra::Explorer::NameKey(tab.selectName);
            tab.searchSelectExact = Zembra::Explorer::ExactNameKey(tab.selectName);
        }
        // Only the user's own refresh rebuilds the index: change notifications arrive while the
        // index is being built, and rebuilding for each would never let it finish.
        StartSearch(tab, rebuild ? Fresh::Now : Fresh::AsIs);
    }

    if (isActive && !tab.searchShown) {
        if (source.State() != &tab.listing || source.SearchResult()) source.SetState(&tab.listing);
        source.RowsChanged();
        if (keep) {
            ReloadList(snapshot);
        } else {
            ResetViews();
            const int64_t row = tab.selectName.empty() ? -1 : source.RowOfName(tab.selectName);
            if (row >= 0) {
                SelectAndReveal(row, sameFolder);
                if (tab.renameAfterLoad) RenameFocused();
            }
        }
        lastWidth = -1;
        LayoutColumns(listView->Bounds().width);
        UpdateEmptyText();
        UpdateStatus();
    }
    if (isActive) {
        // Also while search results are shown: the window watches the folder only once its load
        // answered.
        auto token = alive;
        host.PaneLocationChanged(*this);
        if (!*token) return;
    }
    tab.selectName.clear();
    tab.renameAfterLoad = false;
    auto token = alive;
    host.PaneChanged(*this);
    if (!*token) return;
    if (Tab* again = FindTab(tabId); again && again->reloadPending && !again->loading) Load(*again, true);
}

bool PaneView::FilterQualifies(const Tab& tab) const {
    return tab.loadedOnce && tab.listing.error == 0 && tab.location != ThisPcLocation &&
           FilterIsActive(tab.filter);
}

void PaneView::RecomputeRows(Tab& tab) {
    const SortOrder sort = tab.Sort();
    if (!tab.orderedValid || tab.orderedSort.key != sort.key || tab.orderedSort.ascending != sort.ascending ||
        tab.ordered.size() != tab.listing.entries.size()) {
        tab.ordered = Zembra::Explorer::VisibleRows(tab.listing.entries, sort, true, L"");
        tab.orderedSort = sort;
        tab.orderedValid = true;
    }
    tab.listing.rows = Zembra::Explorer::VisibleRowsOfOrdered(tab.listing.entries, tab.ordered,
                                                              host.ShowHiddenFiles(), tab.filter);
    if (IsActiveTab(tab)) source.RowsChanged();
}

void PaneView::PointSourceAtActive() {
    Tab& tab = ActiveTab();
    if (tab.searchShown && tab.search)
        source.SetSearchResult(tab.search, tab.searchRoot);
    else
        source.SetState(&tab.listing);
}

// ---- Subfolder search ----

namespace {

void RunSearch(const SearchJob& job) {
    const Zembra::Explorer::Filter filter = Zembra::Explorer::CompileFilter(job.filter);
    auto current = [&] { return job.token->load() == job.generation; };
    auto post = [&](std::shared_ptr<const TreeSearchResult> result, bool final) {
        PaneView* pane = job.pane;
        auto alive = job.alive;
        const uint64_t tabId = job.tabId;
        const int64_t generation = job.generation;
        Application::Post([pane, alive, tabId, generation, result = std::move(result), final] {
            if (*alive) pane->ApplySearchResult(tabId, generation, result, final);
        });
    };
    std::shared_ptr<TreeIndex> last;
    bool lastComplete = true;
    uint64_t lastIndexed = 0;
    bool first = true;
    while (current()) {
        IndexRef ref = job.cache->Get(job.root, first ? job.fresh : TreeIndexCache::Fresh::AsIs);
        first = false;
        if (!ref.index) return;
        if (ref.index != last || !lastComplete) {
            auto result = std::make_shared<TreeSearchResult>(
                Zembra::Explorer::SearchTree(*ref.index, filter, job.sort, job.showHidden,
                                             PaneView::SearchRowLimit, [&] { return !current(); }));
            if (!current()) return;
            last = ref.index;
            lastComplete = result->complete;
            lastIndexed = result->indexed;
            const bool final = result->complete && ref.settled;
            post(std::move(result), final);
            if (final) return;
        } else if (ref.settled) {
            post(nullptr, true);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        if (!current()) return;
        if (!lastComplete && last) last->WaitForMore(lastIndexed, 1000);
    }
}

} // namespace

void PaneView::StartSearch(Tab& tab, Fresh fresh) {
    tab.searchGeneration += 1;
    tab.cancelToken->store(tab.searchGeneration);
    tab.searchRunning = true;
    SearchJob job{this,
                  alive,
                  tab.id,
                  tab.searchGeneration,
                  tab.cancelToken,
                  tab.listing.location,
                  tab.filter,
                  tab.Sort(),
                  host.ShowHiddenFiles(),
                  fresh,
                  indexCache};
    RunOnPaneWorker([job = std::move(job)] { RunSearch(job); });
}

void PaneView::StopSearch(Tab& tab) {
    tab.searchGeneration += 1;
    tab.cancelToken->store(tab.searchGeneration);
    tab.searchRunning = false;
    tab.searchSelectKey = 0;
    if (!tab.searchShown) return;
    tab.search.reset();
    tab.searchRoot.clear();
    tab.searchFound = tab.searchTotal = 0;
    tab.searchShown = false;
    if (IsActiveTab(tab)) {
        source.SetState(&tab.listing);
        ResetViews();
        LayoutColumns(listView->Bounds().width);
    }
}

void PaneView::ApplySearchResult(uint64_t tabId, int64_t generation,
                                 const std::shared_ptr<const TreeSearchResult>& result, bool final) {
    Tab* found = FindTab(tabId);
    if (!found || found->searchGeneration != generation || !FilterQualifies(*found)) return;
    Tab& tab = *found;
    tab.searchRunning = !final;
    if (result) {
        const bool wasShown = tab.searchShown;
        const bool isActive = IsActiveTab(tab);
        ListSelectionSnapshot snapshot;
        if (isActive) snapshot = CaptureList();
        // The result is shared, never copied: a hundred thousand rows change hands in one pointer.
        tab.search = result;
        tab.searchRoot = tab.listing.location;
        tab.searchFound = result->found;
        tab.searchTotal = result->considered;
        tab.searchShown = true;
        if (isActive) {
            source.SetSearchResult(tab.search, tab.searchRoot);
            ReloadList(snapshot);
            if (!wasShown) LayoutColumns(listView->Bounds().width);
            if (tab.searchSelectKey != 0) {
                const int64_t row = source.RowOfKey(tab.searchSelectKey, tab.searchSelectExact);
                if (row >= 0) {
                    SelectAndReveal(row, false);
                    tab.searchSelectKey = 0;
                }
            }
        }
    }
    if (final) tab.searchSelectKey = 0;
    if (IsActiveTab(tab)) {
        UpdateEmptyText();
        UpdateStatus();
    }
    host.PaneChanged(*this);
}

// ---- Filter ----

void PaneView::OnFilterChanged() {
    if (suppressFilterEvents) return;
    Tab& tab = ActiveTab();
    const bool wasActive = FilterIsActive(tab.filter);
    tab.filter = filterBox->Text();
    ApplyFilter(tab, wasActive ? Fresh::AsIs : Fresh::IfStale);
    UpdateEmptyText();
    UpdateStatus();
}

void PaneView::ApplyFilter(Tab& tab, Fresh fresh) {
    bool startSearch = false;
    if (FilterQualifies(tab)) {
        if (tab.searchShown) {
            StartSearch(tab, fresh);
            return;
        }
        startSearch = true;
    }
    const bool isActive = IsActiveTab(tab);
    ListSelectionSnapshot snapshot;
    if (isActive) snapshot = CaptureList();
    if (!startSearch) StopSearch(tab);
    RecomputeRows(tab);
    if (isActive && !tab.searchShown) ReloadList(snapshot);
    if (startSearch) StartSearch(tab, fresh);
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
    if (tab.filter.empty() && filterBox->Text().empty() && !filterShown) return false;
    filterShown = false;
    if (!tab.filter.empty() || !filterBox->Text().empty()) {
        suppressFilterEvents = true;
        filterBox->SetText(L"");
        suppressFilterEvents = false;
        tab.filter.clear();
        ApplyFilter(tab, Fresh::AsIs);
        UpdateEmptyText();
        UpdateStatus();
    }
    InvalidateLayout();
    return true;
}

void PaneView::SetFilter(const std::wstring& text) {
    Tab& tab = ActiveTab();
    if (tab.filter == text) return;
    suppressFilterEvents = true;
    filterBox->SetText(text);
    suppressFilterEvents = false;
    const bool wasActive = FilterIsActive(tab.filter);
    tab.filter = text;
    ApplyFilter(tab, wasActive ? Fresh::AsIs : Fresh::IfStale);
    UpdateEmptyText();
    UpdateStatus();
    InvalidateLayout();
}

void PaneView::ReapplyFilters() {
    for (auto& tab : tabs)
        if (tab->loadedOnce) ApplyFilter(*tab, Fresh::AsIs);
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
    auto token = alive;
    std::function<void()> fire;
    fire = [this, token] {
        if (!*token) return;
        refreshTimer = 0;
        // A reload now would end the rename the user is typing: wait for it to finish.
        if (renameEditor) {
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
    auto token = alive;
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
            if (*token) ApplyTypedTarget(ticket, rawText, target, kind);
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
