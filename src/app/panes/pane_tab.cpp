/*
 * Holds a pane's tabs without any widget: each tab's back and forward history, a bounded stack of
 * closed tabs, and the ordered tab list with the index of the shown tab. Every tab comes from
 * NewTab, which gives it a new id and a first history entry. PaneTabs moves active_ along on each
 * insert, close, move and restore. Record and Restore convert to and from the session's
 * PaneRecord, and State gathers what the window reads of the active tab.
 */
#include "app/panes/pane_tab.h"

#include "explorer/paths.h"

#include <algorithm>

namespace App {

void TabHistory::Push(const std::wstring& location) {
    // Pushing the current place again, as judged by SameLocation, changes nothing, so a reload
    // does not add an entry.
    if (!entries.empty() && Zembra::Explorer::SameLocation(entries[index].location, location)) return;
    // Going somewhere new after going back drops the forward entries. With 3 entries at index 0,
    // resize keeps 1, and the push then makes 2.
    if (!entries.empty()) entries.resize(index + 1);
    entries.push_back({location, L""});
    // Only one entry is added per push, so at most the single oldest entry goes. The index then
    // points at the new last entry.
    if (entries.size() > MaxEntries) entries.erase(entries.begin());
    index = entries.size() - 1;
}

const HistoryEntry* TabHistory::Back() {
    if (!CanGoBack()) return nullptr;
    --index;
    return &entries[index];
}

const HistoryEntry* TabHistory::Forward() {
    if (!CanGoForward()) return nullptr;
    ++index;
    return &entries[index];
}

void TabHistory::SetFocusName(std::wstring name) {
    // With no entries there is no current place to store the name on.
    if (!entries.empty()) entries[index].focusName = std::move(name);
}

void ClosedTabs::Push(ClosedTab tab) {
    entries.push_back(std::move(tab));
    // Keeps only the newest MaxEntries entries, which sit at the back.
    if (entries.size() > MaxEntries) entries.erase(entries.begin(), entries.end() - MaxEntries);
}

bool ClosedTabs::Pop(ClosedTab& tab) {
    if (entries.empty()) return false;
    // The back entry is the most recently closed tab.
    tab = std::move(entries.back());
    entries.pop_back();
    return true;
}

PaneTabs::PaneTabs() {
    tabs_.push_back(NewTab(std::wstring(Zembra::Explorer::ThisPcLocation)));
}

std::unique_ptr<Tab> PaneTabs::NewTab(const std::wstring& location) {
    auto tab = std::make_unique<Tab>();
    tab->id = nextId_++;
    // An empty location opens This PC, and history starts at whichever place was chosen.
    tab->location = location.empty() ? std::wstring(Zembra::Explorer::ThisPcLocation) : location;
    tab->history.Push(tab->location);
    return tab;
}

Tab* PaneTabs::Find(uint64_t id) {
    for (auto& tab : tabs_)
        if (tab->id == id) return tab.get();
    return nullptr;
}

std::unique_ptr<Tab> PaneTabs::Make(const std::wstring& location) {
    auto tab = NewTab(location);
    // Copies the shown tab's order and view, so at least one tab must exist; the constructor and
    // Restore both ensure one does.
    tab->rows.SetSort(Active().rows.Sort());
    tab->viewMode = Active().viewMode;
    return tab;
}

void PaneTabs::Restore(const Zembra::Explorer::PaneRecord& record) {
    List restored;
    // Each dropped tab before the saved active tab shifts it one place left. Saved tabs A,
    // (empty), C with activeTab 2 restore as A, C with active 1.
    int active = record.activeTab;
    for (size_t i = 0; i < record.tabs.size(); ++i) {
        const auto& saved = record.tabs[i];
        if (saved.location.empty()) {
            if (int(i) < record.activeTab) --active;
            continue;
        }
        auto tab = NewTab(saved.location);
        tab->rows.SetSort({saved.sortKey, saved.ascending});
        tab->viewMode = saved.viewMode;
        restored.push_back(std::move(tab));
    }
    // If every saved tab was dropped, the pane still gets one tab at This PC.
    if (restored.empty()) restored.push_back(NewTab(L""));
    tabs_ = std::move(restored);
    // The clamp also covers a saved index that is negative or past the end.
    active_ = std::clamp(active, 0, Count() - 1);
}

int PaneTabs::Insert(std::unique_ptr<Tab> tab, int insertAt, bool activate) {
    // A negative insertAt places the tab right after the shown one. Otherwise the index is
    // clamped, and Count() means the end of the list.
    const int at = insertAt < 0 ? active_ + 1 : std::clamp(insertAt, 0, Count());
    tabs_.insert(tabs_.begin() + at, std::move(tab));
    // Inserting at or before the shown tab without activating pushes that tab one place right, so
    // active_ follows it: with active 2, inserting at 1 makes active 3.
    if (activate)
        active_ = at;
    else if (active_ >= at)
        ++active_;
    return at;
}

void PaneTabs::Remember(const Tab& tab, int index) {
    closed_.Push({tab.location, tab.Sort().key, tab.Sort().ascending, index, tab.viewMode});
}

bool PaneTabs::Close(int index) {
    if (!CanClose(index)) return false;
    // The tab is remembered before erase, while it still exists, together with the index it stood
    // at.
    Remember(At(index), index);
    const bool wasActive = index == active_;
    tabs_.erase(tabs_.begin() + index);
    // Closing a tab left of the shown one moves the index left with it. Closing the shown tab
    // leaves the index on its right neighbour, or on the new last tab when the closed tab was
    // last.
    if (index < active_) --active_;
    active_ = std::min(active_, Count() - 1);
    return wasActive;
}

bool PaneTabs::CloseOthers(int keep) {
    if (!CanClose(keep)) return false;
    // Tabs are pushed in index order, so the highest-indexed closed tab is reopened first, and
    // ClosedTabs keeps only the last ten of them.
    for (int i = 0; i < Count(); ++i)
        if (i != keep) Remember(At(i), i);
    // The keep index differing from the shown index means the shown tab was among those closed.
    const bool wasActive = keep != active_;
    auto kept = std::move(tabs_[size_t(keep)]);
    tabs_.clear();
    tabs_.push_back(std::move(kept));
    active_ = 0;
    return wasActive;
}

bool PaneTabs::Move(int from, int to) {
    if (!Has(from) || !Has(to) || from == to) return false;
    // The shown tab is found again by address after the reorder; moving the unique_ptr leaves the
    // Tab where it is in memory.
    const Tab* shown = &Active();
    auto moving = std::move(tabs_[size_t(from)]);
    tabs_.erase(tabs_.begin() + from);
    tabs_.insert(tabs_.begin() + to, std::move(moving));
    for (int i = 0; i < Count(); ++i)
        if (tabs_[size_t(i)].get() == shown) active_ = i;
    return true;
}

Zembra::Explorer::PaneRecord PaneTabs::Record() const {
    Zembra::Explorer::PaneRecord record;
    for (const auto& tab : tabs_)
        record.tabs.push_back({tab->location, tab->Sort().key, tab->Sort().ascending, tab->viewMode});
    record.activeTab = active_;
    return record;
}

PaneState PaneTabs::State() const {
    const Tab& tab = Active();
    PaneState state;
    state.location = tab.location;
    state.searchShown = tab.rows.SearchShown();
    // While a search is shown, its root stands in for the listed folder.
    state.shownLocation = state.searchShown ? tab.rows.SearchRoot() : tab.rows.Listing().location;
    state.loaded = tab.loadedOnce;
    state.loading = tab.loading;
    state.listingError = tab.rows.Listing().error != 0;
    state.searchRunning = tab.rows.SearchRunning();
    state.sortKey = tab.Sort().key;
    state.ascending = tab.Sort().ascending;
    state.viewMode = tab.viewMode;
    state.canGoBack = tab.history.CanGoBack();
    state.canGoForward = tab.history.CanGoForward();
    state.tabCount = Count();
    state.activeTab = active_;
    // Only the number of closed tabs is reported; their contents stay here.
    state.closedTabCount = int(closed_.Entries().size());
    return state;
}

} // namespace App
