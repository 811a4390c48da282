// Answers a filter over a search index: every matching item below the root, sorted like a folder
// listing.
#pragma once

#include "explorer/filter.h"
#include "explorer/listing.h"
#include "explorer/name_order.h"
#include "explorer/tree_index.h"

#include <functional>
#include <memory>
#include <string_view>

namespace Zembra::Explorer {

// One item found: where its record lies in the index.
struct TreeHit {
    uint32_t segment; // in TreeSearchResult::segments
    uint32_t record;
};

// The hits of a search, read from the index's records when asked: a search that finds many items
// makes no row for any of them. The result keeps the segments and folders it reads alive, so it
// stays valid after the index handle it came from has gone (and its build was cancelled).
struct TreeSearchResult {
    std::vector<TreeHit> hits; // folders first, then files, each in display order
    uint64_t found = 0;        // all matches, before any limit
    uint64_t considered = 0;   // items that passed the hidden-files rule
    uint64_t indexed = 0;      // items in the index when the search started
    bool complete = false;     // the index was complete when the search started
    bool unwatched = false;    // no watch follows the disk: what changed since the build is not in it
    std::vector<std::shared_ptr<Segment>> segments;
    TreeIndex::Folders folders;

    // By row, in [0, Size()).
    size_t Size() const { return hits.size(); }
    const ItemRecord& Record(size_t row) const;
    std::wstring Name(size_t row) const;
    // The folder that holds the item, relative to the search root ("" for the root itself).
    std::wstring_view Folder(size_t row) const;
    bool IsFolder(size_t row) const;
    // The row's identity: EntryKey of its folder and name.
    uint64_t Key(size_t row) const;
    // The row as a listing's entry (folder, key and all).
    void MakeEntry(size_t row, FileEntry& entry) const;
};

// While the index is still being built, at most this many folders and files are ordered per search.
inline constexpr size_t PartialHitLimit = 5000;

// cancelCheck is asked before each segment; a cancelled search returns no hits.
TreeSearchResult SearchTree(const TreeIndex& index, const Filter& filter, SortOrder order, bool showHidden,
                            uint64_t limit, const std::function<bool()>& cancelCheck = {});

} // namespace Zembra::Explorer
