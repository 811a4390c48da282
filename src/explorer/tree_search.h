// Answers a filter over a search index: every matching item below the root, sorted like a folder
// listing.
#pragma once

#include "explorer/filter.h"
#include "explorer/listing.h"
#include "explorer/name_order.h"
#include "explorer/tree_index.h"

#include <functional>

namespace Zembra::Explorer {

struct TreeSearchResult {
    std::vector<FileEntry> entries; // folders first, then files, each in display order
    uint64_t found = 0;             // all matches, before any limit
    uint64_t considered = 0;        // items that passed the hidden-files rule
    uint64_t indexed = 0;           // items in the index when the search started
    bool complete = false;          // the index was complete when the search started
};

// While the index is still being built, at most this many folders and files are ordered per search.
inline constexpr size_t PartialHitLimit = 5000;

// cancelCheck is asked before each segment; a cancelled search returns no entries.
TreeSearchResult SearchTree(const TreeIndex& index, const Filter& filter, SortOrder order, bool showHidden,
                            uint64_t limit, const std::function<bool()>& cancelCheck = {});

} // namespace Zembra::Explorer
