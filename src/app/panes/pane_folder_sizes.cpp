// The folder sizes of a pane's tabs.
#include "app/panes/pane_folder_sizes.h"

#include "app/panes/pane_view.h"
#include "app/panes/pane_workers.h"
#include "app/panes/tab_loads.h"
#include "explorer/paths.h"
#include "widget/core/application.h"

namespace App {

using Zembra::Explorer::FolderSizes;
using Zembra::Widget::Application;

void PaneFolderSizes::Start(Tab& tab, Fresh fresh) {
    const auto& listing = tab.rows.Listing();
    if (!pane.host.FolderSizes() || !tab.loadedOnce || listing.error != 0 ||
        listing.location == Zembra::Explorer::ThisPcLocation) {
        Stop(tab, !pane.host.FolderSizes());
        return;
    }
    tab.sizesGeneration += 1;
    tab.sizesToken->store(tab.sizesGeneration);
    // The status line says that sizes are being added up only once an answer says so: a complete
    // index answers at once, and the line would flash at every folder opened below its root.
    FolderSizesJob job{tab.sizesGeneration, tab.sizesToken, listing.location, fresh, pane.indexCache, {}};
    // The application's queue outlives every pane; the token tells whether this one still exists.
    job.post = [this, token = pane.alive.Guard(), tabId = tab.id,
                generation = tab.sizesGeneration](std::shared_ptr<const FolderSizes> sizes, bool final) {
        Application::Post([this, token, tabId, generation, sizes = std::move(sizes), final] {
            if (token.Alive()) Apply(tabId, generation, sizes, final);
        });
    };
    RunOnPaneWorker([job = std::move(job)] { RunFolderSizes(job); });
}

void PaneFolderSizes::Stop(Tab& tab, bool forget) {
    tab.sizesGeneration += 1;
    tab.sizesToken->store(tab.sizesGeneration);
    tab.rows.SetFolderSizesRunning(false);
    if (forget) Change(tab, [&] { return tab.rows.ForgetFolderSizes(); });
}

void PaneFolderSizes::Reapply() {
    const bool on = pane.host.FolderSizes();
    for (auto& tab : pane.tabs.All()) {
        if (!tab->loadedOnce) continue;
        // Tabs and panes out of sight are loaded again when they are shown, and start then.
        if (on && (!pane.IsActiveTab(*tab) || !pane.IsVisible())) continue;
        Start(*tab, Fresh::AsIs);
    }
    pane.UpdateStatus();
}

void PaneFolderSizes::Apply(uint64_t tabId, int64_t generation,
                            const std::shared_ptr<const FolderSizes>& sizes, bool final) {
    Tab* found = pane.tabs.Find(tabId);
    // A load on its way starts the job again for what it lists.
    if (!found || found->sizesGeneration != generation || found->loading || !pane.host.FolderSizes()) return;
    Tab& tab = *found;
    tab.rows.SetFolderSizesRunning(!final);
    Change(tab, [&] { return tab.rows.SetFolderSizes(sizes->sizes, final); });
    if (pane.IsActiveTab(tab)) pane.UpdateStatus();
}

void PaneFolderSizes::Change(Tab& tab, const std::function<bool()>& change) {
    const bool shown = pane.IsActiveTab(tab) && !tab.rows.SearchShown();
    // Rows that move take the selection along by their keys, read while the rows are the old ones.
    PaneView::ListSelectionSnapshot snapshot;
    if (shown && tab.Sort().key == Zembra::Explorer::SortKey::Size) snapshot = pane.CaptureList();
    const bool reordered = change();
    if (!shown) return;
    if (reordered) {
        pane.source.RowsChanged();
        pane.ReloadList(snapshot);
    } else {
        pane.ShownView()->TextsChanged();
    }
}

} // namespace App
