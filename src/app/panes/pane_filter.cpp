// The filter box and the subfolder search of a pane's tabs.
#include "app/panes/pane_filter.h"

#include "app/panes/pane_view.h"
#include "app/panes/pane_workers.h"
#include "app/panes/tab_loads.h"
#include "app/views/file_list_view.h"
#include "widget/core/application.h"
#include "widget/input/text_box.h"

namespace App {

using Zembra::Explorer::TreeSearchResult;
using Zembra::Widget::Application;

// ---- The box ----

void PaneFilter::ShowText(const std::wstring& text) {
    // While set, BoxChanged ignores the box, so text set here is not filtered twice.
    suppressEvents = true;
    pane.filterBox->SetText(text);
    suppressEvents = false;
}

void PaneFilter::Forget() {
    shown = false;
    ShowText(L"");
}

void PaneFilter::BoxChanged() {
    if (suppressEvents) return;
    Change(pane.filterBox->Text());
}

void PaneFilter::BoxFocusLost() {
    // An empty box that loses focus folds away; one holding text keeps its place in the row.
    if (shown && pane.filterBox->Text().empty()) {
        shown = false;
        pane.InvalidateLayout();
    }
}

void PaneFilter::Change(const std::wstring& text) {
    Tab& tab = pane.ActiveTab();
    const bool wasActive = tab.rows.FilterActive();
    // A first filter on a tab may refresh stale data; changing an existing filter keeps the data
    // as it is.
    ChangeRows(tab, wasActive ? Fresh::AsIs : Fresh::IfStale, [&] { tab.rows.SetFilter(text); });
    pane.UpdateEmptyText();
    pane.UpdateStatus();
}

void PaneFilter::Show() {
    shown = true;
    pane.filterBox->SetVisible(true);
    pane.InvalidateLayout();
    pane.filterBox->Focus(Zembra::Widget::FocusReason::Keyboard);
    pane.filterBox->SelectAll();
}

bool PaneFilter::Close() {
    Tab& tab = pane.ActiveTab();
    // False when there is nothing to close: no filter, an empty box and the box not shown.
    if (tab.rows.Filter().empty() && pane.filterBox->Text().empty() && !shown) return false;
    shown = false;
    if (!tab.rows.Filter().empty() || !pane.filterBox->Text().empty()) {
        ShowText(L"");
        ChangeRows(tab, Fresh::AsIs, [&] { tab.rows.SetFilter(L""); });
        pane.UpdateEmptyText();
        pane.UpdateStatus();
    }
    pane.InvalidateLayout();
    return true;
}

void PaneFilter::Set(const std::wstring& text) {
    if (pane.ActiveTab().rows.Filter() == text) return;
    ShowText(text);
    Change(text);
    pane.InvalidateLayout();
}

void PaneFilter::Reapply() {
    // Loaded tabs rebuild their rows under the current hidden-files setting; tabs never loaded
    // only store it.
    for (auto& tab : pane.tabs.All())
        if (tab->loadedOnce)
            ChangeRows(*tab, Fresh::AsIs, [] {});
        else
            tab->rows.SetShowHidden(pane.host.ShowHiddenFiles());
    pane.UpdateEmptyText();
    pane.UpdateStatus();
}

// ---- The rows' rules and the search ----

bool PaneFilter::Qualifies(const Tab& tab) {
    return tab.loadedOnce && tab.rows.SearchWanted();
}

void PaneFilter::ChangeRows(Tab& tab, Fresh fresh, const std::function<void()>& change) {
    const bool isActive = pane.IsActiveTab(tab);
    // The selection is kept by the rows' keys, read while the shown rows are still the old ones:
    // the folder's change at once, a shown search's rows only once it goes.
    const bool searchShown = tab.rows.SearchShown();
    PaneView::ListSelectionSnapshot snapshot;
    if (isActive && !searchShown) snapshot = pane.CaptureList();
    tab.rows.SetShowHidden(pane.host.ShowHiddenFiles());
    change();
    const bool wanted = Qualifies(tab);
    // While a search is shown and still wanted, its rows stay until the new search answers, so the
    // list is not reloaded here.
    if (wanted && searchShown) {
        StartSearch(tab, fresh);
        return;
    }
    if (isActive && searchShown) snapshot = pane.CaptureList();
    if (!wanted) StopSearch(tab);
    if (isActive && !tab.rows.SearchShown()) {
        pane.source.RowsChanged();
        pane.ReloadList(snapshot);
    }
    // A search still wanted is started after the folder rows are shown, so they show while it
    // runs.
    if (wanted) StartSearch(tab, fresh);
}

void PaneFilter::StartSearch(Tab& tab, Fresh fresh) {
    // The new generation goes into the cancel token so a running search of this tab sees it is
    // superseded, and its results, tagged with the old generation, are dropped on arrival.
    tab.searchGeneration += 1;
    tab.cancelToken->store(tab.searchGeneration);
    tab.rows.SearchStarted();
    SearchJob job{tab.searchGeneration,
                  tab.cancelToken,
                  tab.rows.Listing().location,
                  tab.rows.Filter(),
                  tab.rows.Sort(),
                  tab.rows.ShowHidden(),
                  fresh,
                  pane.indexCache,
                  SearchRowLimit,
                  {},
                  {}};
    // The application's queue outlives every pane; the token tells whether this one still exists.
    job.post = [this, token = pane.alive.Guard(), tabId = tab.id, generation = tab.searchGeneration](
                   std::shared_ptr<const TreeSearchResult> result, bool final) {
        Application::Post([this, token, tabId, generation, result = std::move(result), final] {
            if (token.Alive()) ApplySearchResult(tabId, generation, result, final);
        });
    };
    job.restart = [this, token = pane.alive.Guard(), tabId = tab.id, generation = tab.searchGeneration] {
        Application::Post([this, token, tabId, generation] {
            if (!token.Alive()) return;
            Tab* found = pane.tabs.Find(tabId);
            // Restarts only if the tab still exists, no newer search or stop came since, and it
            // still qualifies.
            if (found && found->searchGeneration == generation && Qualifies(*found))
                StartSearch(*found, Fresh::AsIs);
        });
    };
    RunOnPaneWorker([job = std::move(job)] { RunSearch(job); });
}

void PaneFilter::StopSearch(Tab& tab, bool leaving) {
    // Stopping also bumps the generation so late results are ignored; the active tab goes back to
    // its folder rows only when the rows say they changed.
    tab.searchGeneration += 1;
    tab.cancelToken->store(tab.searchGeneration);
    if (!(leaving ? tab.rows.Leave() : tab.rows.StopSearch())) return;
    if (pane.IsActiveTab(tab)) {
        pane.source.SetState(&tab.rows.Listing());
        pane.views->Reset();
        pane.LayoutColumns(pane.listView->Bounds().width);
    }
}

void PaneFilter::ApplySearchResult(uint64_t tabId, int64_t generation,
                                   const std::shared_ptr<const TreeSearchResult>& result, bool final) {
    Tab* found = pane.tabs.Find(tabId);
    // Results are dropped for a closed tab, an older generation or a tab that no longer qualifies.
    if (!found || found->searchGeneration != generation || !Qualifies(*found)) return;
    Tab& tab = *found;
    const bool wasShown = tab.rows.SearchShown();
    const bool isActive = pane.IsActiveTab(tab);
    PaneView::ListSelectionSnapshot snapshot;
    if (result && isActive) snapshot = pane.CaptureList();
    // The wanted selection is read before SearchAnswered changes the rows; once its row is found
    // it is selected and cleared with SelectedFound, otherwise it waits for a later answer.
    const uint64_t selectKey = tab.rows.SelectKey(), selectExact = tab.rows.SelectExact();
    tab.rows.SearchAnswered(result, final);
    if (result && isActive) {
        pane.source.SetSearchResult(tab.rows.SearchResult(), tab.rows.SearchRoot());
        pane.ReloadList(snapshot);
        // The first shown search lays the columns out again, since search results add Location.
        if (!wasShown) pane.LayoutColumns(pane.listView->Bounds().width);
        if (selectKey != 0) {
            const int64_t row = pane.source.RowOfKey(selectKey, selectExact);
            if (row >= 0) {
                pane.views->SelectAndReveal(row, false);
                tab.rows.SelectedFound();
            }
        }
    }
    if (isActive) {
        pane.UpdateEmptyText();
        pane.UpdateStatus();
    }
    pane.host.PaneChanged(pane);
}

} // namespace App
