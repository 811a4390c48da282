// A pane's filter box and the subfolder search that follows a tab's rules: a change of filter,
// sort or hidden files keeps the selection with its items and starts, restarts or ends the search
// on a worker, whose answers count only while they are the newest one asked for.
#pragma once

#include "explorer/tree_index_cache.h"
#include "explorer/tree_search.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace App {

class PaneView;
struct Tab;

class PaneFilter {
public:
    using Fresh = Zembra::Explorer::TreeIndexCache::Fresh;
    static constexpr size_t SearchRowLimit = 100000;

    explicit PaneFilter(PaneView& pane) : pane(pane) {}

    void Show();
    // False when there was no filter to close.
    bool Close();
    void Set(const std::wstring& text);
    void Reapply();
    // The box's own events.
    void BoxChanged();
    void BoxFocusLost();
    // The box shows the tab's filter without taking it as a change.
    void ShowText(const std::wstring& text);
    // The pane went elsewhere: the box empties and shows only as the pane's width lets it.
    void Forget();
    // The user asked for the box, which then shows however narrow the pane is.
    bool Shown() const { return shown; }

    // Applies change to the tab's rules, then brings the search and the views after it: the
    // selection stays with its items, a search starts, restarts or ends.
    void ChangeRows(Tab& tab, Fresh fresh, const std::function<void()>& change);
    // A search is wanted for the tab's rules once its folder answered.
    static bool Qualifies(const Tab& tab);
    void StartSearch(Tab& tab, Fresh fresh);
    // leaving: the tab goes elsewhere, and its filter ends with the search.
    void StopSearch(Tab& tab, bool leaving = false);
    // Where the worker's answers arrive (on the UI thread); stale ones are dropped.
    void ApplySearchResult(uint64_t tabId, int64_t generation,
                           const std::shared_ptr<const Zembra::Explorer::TreeSearchResult>& result,
                           bool final);

private:
    void Change(const std::wstring& text);

    PaneView& pane; // owns this
    bool suppressEvents = false;
    bool shown = false;
};

} // namespace App
