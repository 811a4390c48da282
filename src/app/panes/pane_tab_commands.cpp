// A pane's tab commands and its tab strip.
#include "app/panes/pane_tab_commands.h"

#include "app/panes/pane_view.h"
#include "app/views/file_list_view.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"

#include <algorithm>

namespace App {

using Zembra::Explorer::SortOrder;
using Zembra::Explorer::ThisPcLocation;

std::vector<TabItem> PaneTabCommands::StripItems(const PaneTabs& tabs) {
    std::vector<TabItem> items;
    for (auto& tab : tabs.All()) {
        TabItem item;
        // A tab at This PC shows that name, and others show the folder's leaf name. When LeafName
        // gives nothing, the whole location is the title.
        item.isPc = tab->location == ThisPcLocation;
        item.title = item.isPc ? Text(Str::ThisPc) : Zembra::Explorer::LeafName(tab->location);
        if (item.title.empty()) item.title = tab->location;
        item.toolTip = item.isPc ? Text(Str::ThisPc) : tab->location;
        items.push_back(std::move(item));
    }
    return items;
}

int PaneTabCommands::CycledIndex(int active, int delta, int count) {
    // The double modulo keeps negative steps in range: active 0, delta -1 and count 3 give ((-1 %
    // 3) + 3) % 3 = 2, the last tab. Count must be positive, which Cycle ensures.
    return ((active + delta) % count + count) % count;
}

void PaneTabCommands::UpdateStrip() {
    pane.tabStrip->SetTabs(StripItems(pane.tabs), pane.tabs.ActiveIndex());
    // The pane is named after its shown folder.
    pane.RaiseAccessibilityEvent(Zembra::Widget::AccessibilityEvent::NameChanged);
}

void PaneTabCommands::SaveShownSelection() {
    // Called before the active index changes, so the capture is stored on the tab being left.
    pane.ActiveTab().savedSelection = pane.CaptureList();
    pane.ActiveTab().savedSelectionValid = true;
}

void PaneTabCommands::ShowAndLoadActive() {
    pane.ShowActiveTab();
    Tab& tab = pane.ActiveTab();
    // A load already under way is left to finish rather than started again.
    if (!tab.loading) pane.Load(tab, tab.loadedOnce);
    // The shown folder changed, and no load may say so: a tab showing search results applies its
    // reload without reporting a new location.
    pane.host.PaneLocationChanged(pane);
}

void PaneTabCommands::Restore(const Zembra::Explorer::PaneRecord& record) {
    // Every tab is about to be replaced, so the rename and each tab's search and folder-size job
    // are stopped first.
    if (pane.rename->IsOpen()) pane.CancelRename();
    for (auto& tab : pane.tabs.All()) {
        pane.filter.StopSearch(*tab);
        pane.folderSizes.Stop(*tab, false);
    }
    pane.tabs.Restore(record);
    pane.ShowActiveTab();
    pane.Load(pane.ActiveTab(), false);
    pane.host.PaneChanged(pane);
}

void PaneTabCommands::Open(const std::wstring& location, bool activate, int insertAt) {
    auto tab = pane.tabs.Make(location);
    if (activate) {
        // Only an activated tab replaces the shown one, so only then are the rename cancelled and
        // the selection saved. A background tab just joins the strip.
        if (pane.rename->IsOpen()) pane.CancelRename();
        SaveShownSelection();
        pane.tabs.Insert(std::move(tab), insertAt, true);
        ShowAndLoadActive();
    } else {
        pane.tabs.Insert(std::move(tab), insertAt, false);
        UpdateStrip();
    }
    pane.host.PaneChanged(pane);
}

void PaneTabCommands::Close(int index) {
    PaneTabs& tabs = pane.tabs;
    if (!tabs.CanClose(index)) return;
    // The rename editor belongs to the shown tab, so closing another tab leaves it open.
    if (index == tabs.ActiveIndex() && pane.rename->IsOpen()) pane.CancelRename();
    pane.filter.StopSearch(tabs.At(index));
    pane.folderSizes.Stop(tabs.At(index), false);
    // Close returns true when the shown tab went, and then another tab must be shown and loaded;
    // otherwise only the strip changes.
    if (tabs.Close(index)) {
        ShowAndLoadActive();
    } else {
        UpdateStrip();
    }
    pane.host.PaneChanged(pane);
}

void PaneTabCommands::CloseOthers(int keep) {
    PaneTabs& tabs = pane.tabs;
    if (!tabs.CanClose(keep)) return;
    if (pane.rename->IsOpen()) pane.CancelRename();
    // The other tabs' jobs are stopped while their indices are still valid, before CloseOthers
    // removes them.
    for (int i = 0; i < tabs.Count(); ++i)
        if (i != keep) {
            pane.filter.StopSearch(tabs.At(i));
            pane.folderSizes.Stop(tabs.At(i), false);
        }
    if (tabs.CloseOthers(keep)) {
        ShowAndLoadActive();
    } else {
        UpdateStrip();
    }
    pane.host.PaneChanged(pane);
}

void PaneTabCommands::Select(int index) {
    // Selecting the tab already shown, or an index out of range, does nothing.
    if (!pane.tabs.Has(index) || index == pane.tabs.ActiveIndex()) return;
    if (pane.rename->IsOpen()) pane.CancelRename();
    SaveShownSelection();
    pane.tabs.Select(index);
    ShowAndLoadActive();
    pane.host.PaneChanged(pane);
}

void PaneTabCommands::Cycle(int delta) {
    const int count = pane.tabs.Count();
    if (count < 2) return;
    Select(CycledIndex(pane.tabs.ActiveIndex(), delta, count));
}

void PaneTabCommands::Duplicate(int index) {
    if (!pane.tabs.Has(index)) return;
    const Tab& from = pane.tabs.At(index);
    const SortOrder sort = from.Sort();
    const ViewMode mode = from.viewMode;
    // Sort and view are copied before Open. Open makes the new tab in the shown tab's order and
    // view, which can differ when index is not the shown tab, so both are set on the new tab
    // afterwards.
    Open(from.location, true, index + 1);
    pane.ActiveTab().rows.SetSort(sort);
    // The header's state takes a descending flag, which is why ascending is inverted.
    pane.listView->SetSortState({ColumnOfSortKey(sort.key), !sort.ascending});
    pane.SetViewMode(mode);
}

void PaneTabCommands::Move(int from, int to) {
    if (!pane.tabs.Move(from, to)) return;
    UpdateStrip();
    pane.host.PaneChanged(pane);
}

void PaneTabCommands::ReopenClosed() {
    ClosedTab closed;
    if (!pane.tabs.PopClosed(closed)) return;
    // The tab goes back where it stood, or at the end when fewer tabs are left now.
    Open(closed.location, true, std::min(pane.tabs.Count(), closed.index));
    pane.ActiveTab().rows.SetSort({closed.sortKey, closed.ascending});
    pane.listView->SetSortState({ColumnOfSortKey(closed.sortKey), !closed.ascending});
    pane.SetViewMode(closed.viewMode);
}

} // namespace App
