#include "explorer/tree_search.h"

#include "explorer/paths.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>
#include <thread>

namespace Zembra::Explorer {

namespace {

struct SearchHit {
    uint64_t value; // the sort key's value; inverted for descending orders other than by name
    uint32_t rank;  // global name rank (complete index); inverted for name descending
    uint32_t segment;
    uint32_t record;
};

struct ThreadHits {
    std::vector<SearchHit> folders, files;
    uint64_t considered = 0;
};

} // namespace

TreeSearchResult SearchTree(const TreeIndex& index, const Filter& filter, SortOrder order, bool showHidden,
                            uint64_t limit, const std::function<bool()>& cancelCheck) {
    TreeSearchResult result;
    TreeIndex::Snapshot snapshot = index.Segments();
    const auto& segments = snapshot.segments;
    const bool complete = snapshot.complete;
    result.indexed = snapshot.total;
    result.complete = complete;

    const bool descending = !order.ascending;
    const bool byName = order.key == SortKey::Name;
    const size_t threads = static_cast<size_t>(std::max(1, SearchThreadsFor(result.indexed)));
    std::vector<ThreadHits> hits(threads);
    std::atomic<size_t> nextSegment{0};
    std::atomic<bool> cancelled{false};

    auto work = [&](size_t t) {
        ThreadHits& mine = hits[t];
        for (;;) {
            size_t g = nextSegment++;
            if (g >= segments.size() || cancelled) return;
            if (cancelCheck && cancelCheck()) {
                cancelled = true;
                return;
            }
            const Segment& segment = *segments[g];
            for (uint32_t r = 0; r < segment.records.size(); ++r) {
                const ItemRecord& item = segment.records[r];
                if (!showHidden && ((item.attributes & FILE_ATTRIBUTE_HIDDEN) || item.inHiddenFolder)) continue;
                ++mine.considered;
                if (!filter.Matches(segment.Name(item))) continue;
                SearchHit hit{0, complete ? segment.ranks[r] : 0, static_cast<uint32_t>(g), r};
                if (order.key == SortKey::Modified) hit.value = static_cast<uint64_t>(item.modified);
                if (order.key == SortKey::Size) hit.value = item.size;
                if (descending) {
                    if (byName)
                        hit.rank = ~hit.rank;
                    else
                        hit.value = ~hit.value;
                }
                (item.attributes & FILE_ATTRIBUTE_DIRECTORY ? mine.folders : mine.files).push_back(hit);
            }
        }
    };
    std::vector<std::thread> workers;
    try {
        for (size_t t = 1; t < threads; ++t) workers.emplace_back(work, t);
    } catch (...) {
        // Fewer threads than asked for: the segments are shared out among those that run.
    }
    work(0);
    for (auto& w : workers) w.join();
    if (cancelled) return result;

    // Each thread's hits come in segment order; merged in that order, the hits kept from an
    // incomplete index are the first ones of the index, whichever thread found them.
    auto byPosition = [](const SearchHit& a, const SearchHit& b) {
        return a.segment != b.segment ? a.segment < b.segment : a.record < b.record;
    };
    std::vector<SearchHit> folders, files, merged;
    for (ThreadHits& h : hits) {
        for (auto [all, mine] : {std::pair{&folders, &h.folders}, std::pair{&files, &h.files}}) {
            merged.clear();
            merged.reserve(all->size() + mine->size());
            std::merge(all->begin(), all->end(), mine->begin(), mine->end(), std::back_inserter(merged), byPosition);
            all->swap(merged);
        }
        result.considered += h.considered;
    }
    result.found = folders.size() + files.size();
    if (!complete) {
        if (folders.size() > PartialHitLimit) folders.resize(PartialHitLimit);
        if (files.size() > PartialHitLimit) files.resize(PartialHitLimit);
    }

    auto nameOf = [&](const SearchHit& h) {
        const Segment& segment = *segments[h.segment];
        return segment.Name(segment.records[h.record]);
    };
    if (order.key == SortKey::Type) {
        std::vector<std::wstring> extensions;
        extensions.reserve(files.size());
        for (const SearchHit& h : files) extensions.push_back(Extension(nameOf(h)));
        std::vector<std::wstring> distinct = extensions;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        for (size_t i = 0; i < files.size(); ++i) {
            uint64_t position = std::lower_bound(distinct.begin(), distinct.end(), extensions[i]) - distinct.begin();
            files[i].value = descending ? ~position : position;
        }
        for (SearchHit& h : folders) h.value = descending ? ~uint64_t(0) : 0;
    }

    auto less = [&](const SearchHit& a, const SearchHit& b) {
        if (a.value != b.value) return a.value < b.value;
        if (a.rank != b.rank) return a.rank < b.rank;
        if (!complete) {
            int c = CompareNames(nameOf(a), nameOf(b));
            if (c != 0) return byName && descending ? c > 0 : c < 0;
        }
        if (a.segment != b.segment) return a.segment < b.segment;
        return a.record < b.record;
    };
    auto keepBest = [&](std::vector<SearchHit>& v, uint64_t keep) {
        if (v.size() > keep) {
            std::nth_element(v.begin(), v.begin() + keep, v.end(), less);
            v.resize(keep);
        }
        std::sort(v.begin(), v.end(), less);
    };
    keepBest(folders, limit);
    keepBest(files, limit - folders.size());

    // One thread makes the rows: each of their strings is an allocation, and allocations from
    // several threads at once only wait for each other on the process heap.
    result.entries.resize(folders.size() + files.size());
    // Row keys hash the folder's path once per folder, not once per row.
    std::vector<uint64_t> folderParts;
    std::vector<bool> folderPartKnown;
    for (size_t k = 0; k < result.entries.size(); ++k) {
        const SearchHit& h = k < folders.size() ? folders[k] : files[k - folders.size()];
        const Segment& segment = *segments[h.segment];
        const ItemRecord& item = segment.records[h.record];
        FileEntry& e = result.entries[k];
        e.name = segment.Name(item);
        e.folder = index.Folder(item.folder).relativePath;
        e.size = item.size;
        e.modified = item.modified;
        e.attributes = item.attributes;
        e.kind = (item.attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
        if (item.folder >= folderParts.size()) {
            folderParts.resize(item.folder + 1);
            folderPartKnown.resize(item.folder + 1);
        }
        if (!folderPartKnown[item.folder]) {
            folderParts[item.folder] = EntryKeyFolderPart(e.folder);
            folderPartKnown[item.folder] = true;
        }
        e.key = EntryKeyFromFolder(folderParts[item.folder], e.name);
    }
    return result;
}

} // namespace Zembra::Explorer
