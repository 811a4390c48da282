// A pane's tabs: each one's place, history, order, view and what was loaded and found for it; the
// stack of closed tabs; and the record a folder load hands back to the pane.
#pragma once

#include "app/views/listing_state.h"
#include "explorer/listing.h"
#include "explorer/name_order.h"
#include "explorer/session_file.h"
#include "explorer/tree_search.h"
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

struct LoadResult {
    Zembra::Explorer::Listing listing;
    std::vector<uint32_t> rows; // computed on the worker with the values below
    std::vector<uint32_t> ordered; // every entry in display order: later filters only pick from it
    Zembra::Explorer::SortOrder sort;
    bool showHidden = false;
    std::wstring filter;
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};

struct Tab {
    uint64_t id = 0;
    std::wstring location;
    TabHistory history;
    SortKey sortKey = SortKey::Name;
    bool ascending = true;
    ViewMode viewMode = ViewMode::Details;
    std::wstring filter;
    ListingState listing;
    // The subfolder search's latest result, shared with the search thread that made it.
    std::shared_ptr<const Zembra::Explorer::TreeSearchResult> search;
    std::wstring searchRoot;
    bool searchShown = false;
    bool searchRunning = false;
    int64_t searchGeneration = 0;
    std::shared_ptr<std::atomic<int64_t>> cancelToken = std::make_shared<std::atomic<int64_t>>(0);
    uint64_t searchFound = 0;
    uint64_t searchTotal = 0;
    uint64_t searchSelectKey = 0;   // the row key to select when a result lists it; 0 none
    uint64_t searchSelectExact = 0; // and its exact identity: a case twin is not the row
    bool loadedOnce = false;
    bool loading = false;
    bool reloadPending = false;
    uint64_t loadGeneration = 0;
    // The user asked for this load (F5, the Refresh button): a filter's index is rebuilt with it.
    bool explicitRefresh = false;
    std::wstring selectName;
    bool renameAfterLoad = false;
    Zembra::Widget::List::ListSelectionSnapshot savedSelection;
    bool savedSelectionValid = false;
    // Every entry of the listing in the display order of orderedSort, so that a new filter or a
    // change of the hidden-files switch picks rows in one pass instead of sorting again.
    std::vector<uint32_t> ordered;
    Zembra::Explorer::SortOrder orderedSort;
    bool orderedValid = false;
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;

    Zembra::Explorer::SortOrder Sort() const { return {sortKey, ascending}; }
};

} // namespace App
