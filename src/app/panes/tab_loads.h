// The work a tab sends to worker threads: reading a folder, and searching below it. Both run off
// the UI thread and touch no widget; a search hands each answer to the job's own callback.
#pragma once

#include "app/panes/tab_rows.h"
#include "explorer/folder_sizes.h"
#include "explorer/tree_index_cache.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace App {

// Everything the pane shows of a folder, sorted and filtered by the rules given, with its drive's
// free and total space.
std::shared_ptr<LoadResult> ReadFolder(const std::wstring& location, Zembra::Explorer::SortOrder sort,
                                       bool showHidden, const std::wstring& filter);

struct SearchJob {
    int64_t generation = 0;
    // The search goes on while the token holds its generation.
    std::shared_ptr<std::atomic<int64_t>> token;
    std::wstring root;
    std::wstring filter;
    Zembra::Explorer::SortOrder sort;
    bool showHidden = false;
    Zembra::Explorer::TreeIndexCache::Fresh fresh = Zembra::Explorer::TreeIndexCache::Fresh::AsIs;
    Zembra::Explorer::TreeIndexCache* cache = nullptr;
    size_t rowLimit = 0;
    // Called on the search's thread with each new result (null when only the end is told) and
    // whether it is the last.
    std::function<void(std::shared_ptr<const Zembra::Explorer::TreeSearchResult>, bool final)> post;
    // Called on the search's thread when the index it follows must be built again: the search is
    // to start over.
    std::function<void()> restart;
};

// Whether two answers show the same: the same count found, and the same rows with the same
// contents in the same order.
bool SameAnswer(const Zembra::Explorer::TreeSearchResult& a, const Zembra::Explorer::TreeSearchResult& b);

// Searches the root's index as long as the job is current, again whenever the index grew, until
// the index is complete and settled; then again whenever changes on disk reach the index.
void RunSearch(const SearchJob& job);

struct FolderSizesJob {
    int64_t generation = 0;
    // The job goes on while the token holds its generation.
    std::shared_ptr<std::atomic<int64_t>> token;
    std::wstring location;
    Zembra::Explorer::TreeIndexCache::Fresh fresh = Zembra::Explorer::TreeIndexCache::Fresh::AsIs;
    Zembra::Explorer::TreeIndexCache* cache = nullptr;
    // Called on the job's thread whenever more subfolders' totals are known, and once more at the
    // end (final: every total is known from an index that needs no rebuild).
    std::function<void(std::shared_ptr<const Zembra::Explorer::FolderSizes>, bool final)> post;
};

// Adds up the location's subfolders from the complete index of a folder that holds it, or else from
// the location's own index as it is built, handing on the totals as whole subtrees are read. Fresh
// Now rebuilds the location's own index, never one of a folder above it.
void RunFolderSizes(const FolderSizesJob& job);

} // namespace App
