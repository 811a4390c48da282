// A pane's tabs: each one's place, history, view, its rows and the hand-offs of its loads and
// searches; the stack of closed tabs; and what the window reads of a pane.
#pragma once

#include "app/panes/tab_rows.h"
#include "explorer/session_file.h"
#include "widget/list/list_view.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace App {

using Zembra::Explorer::SortKey;
using Zembra::Explorer::ViewMode;

struct HistoryEntry {
    std::wstring location;
    std::wstring focusName; // the row that had focus when the tab left this place
};

// The back and forward list of one tab.
class TabHistory {
public:
    static constexpr size_t MaxEntries = 100;

    // Nothing when location is the current entry; otherwise the entries after the current one go,
    // location becomes current, and the oldest entry goes past MaxEntries.
    void Push(const std::wstring& location);
    bool CanGoBack() const { return index > 0; }
    bool CanGoForward() const { return index + 1 < entries.size(); }
    // The entry moved to; null when there is none that way.
    const HistoryEntry* Back();
    const HistoryEntry* Forward();
    void SetFocusName(std::wstring name);
    const std::vector<HistoryEntry>& Entries() const { return entries; }
    size_t Index() const { return index; }

private:
    std::vector<HistoryEntry> entries;
    size_t index = 0;
};

struct ClosedTab {
    std::wstring location;
    SortKey sortKey = SortKey::Name;
    bool ascending = true;
    int index = 0; // where the tab stood
    ViewMode viewMode = ViewMode::Details;
};

// The most recently closed tabs, newest last.
class ClosedTabs {
public:
    static constexpr size_t MaxEntries = 10;
    void Push(ClosedTab tab);
    bool Pop(ClosedTab& tab);
    const std::vector<ClosedTab>& Entries() const { return entries; }

private:
    std::vector<ClosedTab> entries;
};

struct Tab {
    uint64_t id = 0;
    std::wstring location;
    TabHistory history;
    ViewMode viewMode = ViewMode::Details;
    TabRows rows;
    // The search running for the tab: its answers count only while they carry the latest
    // generation, and the token tells the thread when to stop.
    int64_t searchGeneration = 0;
    std::shared_ptr<std::atomic<int64_t>> cancelToken = std::make_shared<std::atomic<int64_t>>(0);
    // The same for the job that adds up the folders' sizes.
    int64_t sizesGeneration = 0;
    std::shared_ptr<std::atomic<int64_t>> sizesToken = std::make_shared<std::atomic<int64_t>>(0);
    bool loadedOnce = false;
    bool loading = false;
    // The load has not answered for a while (a share that hangs): the pane says it waits. Stopped:
    // the user stopped waiting (Esc) before any answer; the next load clears both.
    bool waiting = false;
    bool stoppedWaiting = false;
    bool reloadPending = false;
    uint64_t loadGeneration = 0;
    // The user asked for this load (F5, the Refresh button): a filter's index is rebuilt with it.
    bool explicitRefresh = false;
    std::wstring selectName;
    bool renameAfterLoad = false;
    Zembra::Widget::List::ListSelectionSnapshot savedSelection;
    bool savedSelectionValid = false;

    Zembra::Explorer::SortOrder Sort() const { return rows.Sort(); }
};

// What the window reads of a pane's active tab, in one record.
struct PaneState {
    std::wstring location;      // where the tab is, or is going
    std::wstring shownLocation; // the folder whose items are shown: the listing's, or the search root
    bool loaded = false;        // the tab's place answered at least once
    bool loading = false;
    bool listingError = false; // the folder listed last could not be read
    bool searchShown = false;
    bool searchRunning = false;
    SortKey sortKey = SortKey::Name;
    bool ascending = true;
    ViewMode viewMode = ViewMode::Details;
    bool canGoBack = false;
    bool canGoForward = false;
    int tabCount = 0;
    int activeTab = 0;
    int closedTabCount = 0;
};

// A pane's tabs in their order, the shown one and the closed ones, without any widget: the pane
// shows what this holds. Ids tell a tab's late answers apart once tabs move or close.
class PaneTabs {
public:
    using List = std::vector<std::unique_ptr<Tab>>;

    PaneTabs(); // one tab, at This PC

    Tab& Active() { return *tabs_[size_t(active_)]; }
    const Tab& Active() const { return *tabs_[size_t(active_)]; }
    int ActiveIndex() const { return active_; }
    int Count() const { return int(tabs_.size()); }
    bool Has(int index) const { return index >= 0 && index < Count(); }
    Tab& At(int index) { return *tabs_[size_t(index)]; }
    const Tab& At(int index) const { return *tabs_[size_t(index)]; }
    const List& All() const { return tabs_; }
    Tab* Find(uint64_t id);
    bool IsActive(const Tab& tab) const { return &Active() == &tab; }
    const ClosedTabs& Closed() const { return closed_; }

    // A new tab at location (This PC when empty) in the shown tab's order and view, its history
    // starting there.
    std::unique_ptr<Tab> Make(const std::wstring& location);
    // The record's tabs, each with a history of its own place. Tabs without a location are
    // dropped and the saved shown tab keeps its place among the rest; none left gives This PC.
    void Restore(const Zembra::Explorer::PaneRecord& record);
    // Inserts the tab at insertAt (clamped), or after the shown one when negative; activate makes
    // it the shown tab. Returns where it went.
    int Insert(std::unique_ptr<Tab> tab, int insertAt, bool activate);
    void Select(int index) { active_ = index; }
    // Closes the tab at index into the closed list; true when it was the shown one. The last tab
    // stays: check CanClose first.
    bool CanClose(int index) const { return Has(index) && Count() > 1; }
    bool Close(int index);
    // Closes every tab but keep; true when the shown tab was among them.
    bool CloseOthers(int keep);
    // The shown tab stays shown wherever it moves to. False when nothing moved.
    bool Move(int from, int to);
    // The most recently closed tab, taken off the list.
    bool PopClosed(ClosedTab& tab) { return closed_.Pop(tab); }
    // Every tab as the session keeps it.
    Zembra::Explorer::PaneRecord Record() const;
    // What the window reads of the active tab.
    PaneState State() const;

private:
    std::unique_ptr<Tab> NewTab(const std::wstring& location);
    void Remember(const Tab& tab, int index);

    List tabs_;
    int active_ = 0;
    ClosedTabs closed_;
    uint64_t nextId_ = 1;
};


} // namespace App
