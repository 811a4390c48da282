// The sizes of a pane's folders: while the window's switch is on, each loaded tab's subfolders get
// the total size of everything below them, added up on a worker from the subfolder index and shown
// as they become known. Answers count only while they are the newest one asked for.
#pragma once

#include "explorer/folder_sizes.h"
#include "explorer/tree_index_cache.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace App {

class PaneView;
struct Tab;

class PaneFolderSizes {
public:
    using Fresh = Zembra::Explorer::TreeIndexCache::Fresh;

    explicit PaneFolderSizes(PaneView& pane) : pane(pane) {}

    // The tab's folder answered: totals are added up afresh for it, or not at all with the switch
    // off, for This PC or a folder that could not be read.
    void Start(Tab& tab, Fresh fresh);
    // Ends the tab's job; forget also takes away the totals shown.
    void Stop(Tab& tab, bool forget);
    // The window's switch changed: every loaded tab starts or forgets.
    void Reapply();
    // Where the worker's answers arrive (on the UI thread); stale ones are dropped.
    void Apply(uint64_t tabId, int64_t generation,
               const std::shared_ptr<const Zembra::Explorer::FolderSizes>& sizes, bool final);

private:
    // Applies change (true when it reordered the tab's rows); the shown rows follow, keeping the
    // selection with its items.
    void Change(Tab& tab, const std::function<bool()>& change);

    PaneView& pane; // owns this
};

} // namespace App
