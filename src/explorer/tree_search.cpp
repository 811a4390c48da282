#include "explorer/tree_search.h"

#include "explorer/hidden_items.h"
#include "explorer/parallel_work.h"
#include "explorer/paths.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <mutex>
#include <utility>

namespace Zembra::Explorer {

namespace {

struct SearchHit {
    uint64_t value; // the sort key's value; inverted for descending orders other than by name
    uint32_t rank;  // global name rank (complete index); inverted for name descending
    uint32_t segment;
    uint32_t record;
};

// Orders hits by value, then rank: a least-significant-digit radix sort over the twelve bytes of
// the two, skipping the bytes that are the same in every hit (most of them, for names).
void SortByValueAndRank(std::vector<SearchHit>& hits, std::vector<SearchHit>& other) {
    constexpr int Digits = 12;
    auto digit = [](const SearchHit& h, int d) {
        return d < 4 ? (h.rank >> (8 * d)) & 0xFF : static_cast<uint32_t>(h.value >> (8 * (d - 4))) & 0xFF;
    };
    if (hits.size() < 2) return;
    // The bytes that differ between hits: only those are counted and sorted by.
    uint64_t valueBits = 0, rankBits = 0;
    for (const SearchHit& h : hits) {
        valueBits |= h.value ^ hits[0].value;
        rankBits |= h.rank ^ hits[0].rank;
    }
    int used[Digits], usedCount = 0;
    for (int d = 0; d < Digits; ++d)
        if (d < 4 ? (rankBits >> (8 * d)) & 0xFF : (valueBits >> (8 * (d - 4))) & 0xFF) used[usedCount++] = d;
    std::vector<std::array<uint32_t, 256>> counts(usedCount);
    for (auto& c : counts)
        c.fill(0);
    for (const SearchHit& h : hits)
        for (int u = 0; u < usedCount; ++u)
            ++counts[u][digit(h, used[u])];
    other.resize(hits.size());
    for (int u = 0; u < usedCount; ++u) {
        std::array<uint32_t, 256>& c = counts[u];
        uint32_t sum = 0;
        for (uint32_t& n : c)
            sum += std::exchange(n, sum);
        for (const SearchHit& h : hits)
            other[c[digit(h, used[u])]++] = h;
        hits.swap(other);
    }
}

// Hit lists kept from one search for the next: a list of many hits is memory the system has to
// provide afresh, a page fault per page, which here costs more than the search fills in it.
class SpareHitLists {
public:
    std::vector<SearchHit> Take() {
        std::lock_guard lock(mutex_);
        if (lists_.empty()) return {};
        std::vector<SearchHit> list = std::move(lists_.back());
        lists_.pop_back();
        list.clear();
        return list;
    }
    void Give(std::vector<SearchHit>& list) {
        if (list.capacity() == 0 || list.capacity() > MaxHits) return;
        std::lock_guard lock(mutex_);
        if (lists_.size() < MaxLists) lists_.push_back(std::move(list));
    }

private:
    static constexpr size_t MaxLists = 8, MaxHits = 256 * 1024; // at most 48 MiB kept
    std::mutex mutex_;
    std::vector<std::vector<SearchHit>> lists_;
};

SpareHitLists& Spares() {
    static auto* spares = new SpareHitLists; // never destroyed: searches may run at exit
    return *spares;
}

struct ThreadHits {
    std::vector<SearchHit> folders, files;
    // Hits in the segments of changes made after the build, which have no ranks.
    std::vector<SearchHit> freshFolders, freshFiles;
    uint64_t considered = 0;
};

// How far ahead of a match the scan asks for records.
constexpr uint32_t RecordsAhead = 32;

// Merges lists each ordered by before into rows, until keep rows are out.
template <class Before>
void MergeInto(const std::vector<const std::vector<SearchHit>*>& lists, size_t keep,
               std::vector<TreeHit>& rows, Before before) {
    struct Head {
        const SearchHit* at;
        const SearchHit* end;
    };
    std::vector<Head> heads;
    for (const auto* list : lists)
        if (!list->empty()) heads.push_back({list->data(), list->data() + list->size()});
    while (keep > 0 && !heads.empty()) {
        size_t best = 0;
        for (size_t k = 1; k < heads.size(); ++k)
            if (before(*heads[k].at, *heads[best].at)) best = k;
        rows.push_back({heads[best].at->segment, heads[best].at->record});
        --keep;
        if (++heads[best].at == heads[best].end) heads.erase(heads.begin() + ptrdiff_t(best));
    }
}

} // namespace

namespace {

// What every scanning thread reads: the segments, the filter and the rules the hits are kept by.
struct ScanPlan {
    const std::vector<std::shared_ptr<Segment>>& segments;
    const Filter& filter;
    SortOrder order;
    bool showHidden;
    bool complete;
    size_t ranked; // segments with ranks; the later ones hold changes made since the build
    // A complete index orders hits by value and rank alone, both known when a hit is found (except
    // for the type order, which needs every extension found).
    bool presorted;
    size_t threads;
    uint64_t indexed;
    uint64_t version; // removals of later batches of changes are not seen
    const std::function<bool()>& cancelCheck;
};

// Scan: the segments are shared out among the threads, each collecting the hits it finds.
class Scanner {
public:
    explicit Scanner(const ScanPlan& plan) : plan_(plan), locator_(plan.filter), hits_(plan.threads) {}

    // False when the search was cancelled.
    bool Run() {
        RunParallel(plan_.threads, [this](size_t t) { ScanThread(hits_[t]); });
        return !cancelled_;
    }
    std::vector<ThreadHits>& Hits() { return hits_; }

private:
    void ScanThread(ThreadHits& mine) {
        mine.folders = Spares().Take();
        mine.files = Spares().Take();
        // Room for many hits at once: growing a vector step by step copies it each time, into
        // memory the system has to provide afresh. Room never used costs nothing.
        mine.files.reserve(plan_.indexed / plan_.threads / 8);
        for (;;) {
            size_t g = nextSegment_++;
            if (g >= plan_.segments.size() || cancelled_) break;
            if (plan_.cancelCheck && plan_.cancelCheck()) {
                cancelled_ = true;
                return;
            }
            if (locator_.Usable())
                ScanLocated(mine, *plan_.segments[g], static_cast<uint32_t>(g));
            else
                ScanEvery(mine, *plan_.segments[g], static_cast<uint32_t>(g));
        }
        if (plan_.presorted && !cancelled_) {
            // Each thread orders its own hits as soon as it is done: the threads that finish early
            // sort while the others still scan, and the lists only need merging.
            std::vector<SearchHit> scratch = Spares().Take();
            SortByValueAndRank(mine.folders, scratch);
            SortByValueAndRank(mine.files, scratch);
            Spares().Give(scratch);
        }
    }

    bool Visible(const Segment& segment, uint32_t r) const { return plan_.showHidden || !segment.Hidden(r); }

    // Items that pass the hidden-files rule, by the segment's counts.
    uint64_t Considered(const Segment& segment) const {
        const size_t records = segment.records.size();
        const uint32_t removed = segment.RemovedCount(plan_.version, plan_.showHidden);
        return plan_.showHidden ? records - removed : records - segment.hiddenCount - removed;
    }

    void ScanEvery(ThreadHits& mine, const Segment& segment, uint32_t g) const {
        const auto& records = segment.records;
        const auto* removed = segment.RemovedMarks();
        NameRoom room;
        mine.considered += Considered(segment);
        const uint32_t count = static_cast<uint32_t>(records.size());
        for (uint32_t r = 0, start = 0; r < count; start += segment.nameLengths[r++]) {
            if (r == segment.narrowCount) start = 0;
            if (removed && Segment::IsRemoved(removed, r, plan_.version)) continue;
            if (Visible(segment, r) && plan_.filter.Matches(segment.NameAt(r, start, room)))
                AddHit(mine, segment, g, r);
        }
    }

    // Only the names that hold one of the filter's words are matched; the others are passed over
    // in the names' storage without looking at their records.
    void ScanLocated(ThreadHits& mine, const Segment& segment, uint32_t g) const {
        const auto& records = segment.records;
        mine.considered += Considered(segment);
        const uint8_t* narrow = segment.narrowNames.data();
        ScanNames(mine, segment, g, 0, segment.narrowCount, segment.narrowNames.size(),
                  [&](size_t from) { return locator_.Next(narrow, segment.narrowNames.size(), from); });
        const std::wstring_view wide(segment.wideNames.data(), segment.wideNames.size());
        ScanNames(mine, segment, g, segment.narrowCount, static_cast<uint32_t>(records.size()), wide.size(),
                  [&](size_t from) { return locator_.Next(wide, from); });
    }

    // Records [first, end) of the segment, whose names lie back to back in units units: next(from)
    // gives the next place at or after from where a word may start.
    template <class NextWord>
    void ScanNames(ThreadHits& mine, const Segment& segment, uint32_t g, uint32_t first, uint32_t end,
                   size_t units, NextWord&& next) const {
        if (first == end) return;
        const auto& records = segment.records;
        const auto* lengths = segment.nameLengths.data();
        const auto* removed = segment.RemovedMarks();
        const bool ranked = plan_.complete && g < plan_.ranked;
        NameRoom room;
        uint32_t r = first;
        size_t start = 0; // where record r's name starts
        for (size_t at = next(0); at < units; at = next(at)) {
            // The record whose name holds at: whole blocks of names are passed over by where the
            // next one starts, then the names one by one by their lengths.
            for (uint32_t b = r / Segment::NameBlock + 1; b * Segment::NameBlock < end; ++b) {
                const uint32_t blockStart = segment.blockStarts[b];
                if (blockStart > at) break;
                r = b * Segment::NameBlock;
                start = blockStart;
            }
            while (start + lengths[r] <= at)
                start += lengths[r++];
            // The next match's record (and rank) is likely a little further on: asked for now.
            if (r + RecordsAhead < end) {
                __builtin_prefetch(&records[r + RecordsAhead]);
                if (ranked) __builtin_prefetch(&segment.ranks[r + RecordsAhead]);
            }
            if (Visible(segment, r) && !(removed && Segment::IsRemoved(removed, r, plan_.version)) &&
                plan_.filter.Matches(segment.NameAt(r, static_cast<uint32_t>(start), room)))
                AddHit(mine, segment, g, r);
            at = start + lengths[r];
            start = at;
            if (++r == end) break;
        }
    }

    void AddHit(ThreadHits& mine, const Segment& segment, uint32_t g, uint32_t r) const {
        const ItemRecord& item = segment.records[r];
        const bool ranked = plan_.complete && g < plan_.ranked;
        SearchHit hit{0, ranked ? segment.ranks[r] : 0, g, r};
        if (plan_.order.key == SortKey::Modified) hit.value = static_cast<uint64_t>(item.modified);
        if (plan_.order.key == SortKey::Size) hit.value = item.size;
        if (!plan_.order.ascending) {
            if (plan_.order.key == SortKey::Name)
                hit.rank = ~hit.rank;
            else
                hit.value = ~hit.value;
        }
        const bool folder = (item.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (plan_.complete && !ranked)
            (folder ? mine.freshFolders : mine.freshFiles).push_back(hit);
        else
            (folder ? mine.folders : mine.files).push_back(hit);
    }

    const ScanPlan& plan_;
    const FilterLocator locator_;
    std::vector<ThreadHits> hits_;
    std::atomic<size_t> nextSegment_{0};
    std::atomic<bool> cancelled_{false};
};

// Orders hits of a complete index where some lie in segments without ranks: those are placed among
// the others by their names.
struct MixedOrder {
    const ScanPlan& plan;
    std::wstring_view NameOf(const SearchHit& h, NameRoom& room) const {
        return plan.segments[h.segment]->Name(h.record, room);
    }
    bool operator()(const SearchHit& a, const SearchHit& b) const {
        if (a.value != b.value) return a.value < b.value;
        const bool freshA = a.segment >= plan.ranked, freshB = b.segment >= plan.ranked;
        if (!freshA && !freshB) return a.rank < b.rank;
        NameRoom roomA, roomB;
        const int c = CompareNames(NameOf(a, roomA), NameOf(b, roomB));
        if (c != 0) return plan.order.key == SortKey::Name && !plan.order.ascending ? c > 0 : c < 0;
        if (freshA != freshB) return freshB;
        return a.segment != b.segment ? a.segment < b.segment : a.record < b.record;
    }
};

// The threads' hits in segments of changes, in one list each for folders and files, ordered.
std::pair<std::vector<SearchHit>, std::vector<SearchHit>> FreshHits(std::vector<ThreadHits>& hits,
                                                                    const ScanPlan& plan) {
    std::pair<std::vector<SearchHit>, std::vector<SearchHit>> fresh;
    for (ThreadHits& h : hits) {
        fresh.first.insert(fresh.first.end(), h.freshFolders.begin(), h.freshFolders.end());
        fresh.second.insert(fresh.second.end(), h.freshFiles.begin(), h.freshFiles.end());
    }
    std::sort(fresh.first.begin(), fresh.first.end(), MixedOrder{plan});
    std::sort(fresh.second.begin(), fresh.second.end(), MixedOrder{plan});
    return fresh;
}

// Order and make rows, for a complete index: each thread's lists are already ordered and only
// need merging, up to the limit.
void MergePresortedInto(std::vector<ThreadHits>& hits, const ScanPlan& plan, uint64_t limit,
                        TreeSearchResult& result) {
    auto [freshFolders, freshFiles] = FreshHits(hits, plan);
    std::vector<const std::vector<SearchHit>*> folderLists{&freshFolders}, fileLists{&freshFiles};
    size_t folderCount = freshFolders.size(), fileCount = freshFiles.size();
    for (ThreadHits& h : hits) {
        result.considered += h.considered;
        folderLists.push_back(&h.folders);
        fileLists.push_back(&h.files);
        folderCount += h.folders.size();
        fileCount += h.files.size();
    }
    result.found = folderCount + fileCount;
    const size_t foldersKept = std::min<uint64_t>(folderCount, limit);
    const size_t filesKept = std::min<uint64_t>(fileCount, limit - foldersKept);
    result.hits.reserve(foldersKept + filesKept);
    if (freshFolders.empty() && freshFiles.empty()) {
        auto before = [](const SearchHit& a, const SearchHit& b) {
            return a.value != b.value ? a.value < b.value : a.rank < b.rank;
        };
        MergeInto(folderLists, foldersKept, result.hits, before);
        MergeInto(fileLists, filesKept, result.hits, before);
    } else {
        MergeInto(folderLists, foldersKept, result.hits, MixedOrder{plan});
        MergeInto(fileLists, filesKept, result.hits, MixedOrder{plan});
    }
    for (ThreadHits& h : hits) {
        Spares().Give(h.folders);
        Spares().Give(h.files);
    }
}

struct FoundHits {
    std::vector<SearchHit> folders, files;
};

// Puts the threads' hits together. Each thread's hits come in segment order; merged in that order,
// the hits kept from an incomplete index are the first ones of the index, whichever thread found
// them. A complete index (in the type order, here) orders them fully afterwards, so there they are
// only put together.
FoundHits GatherHits(std::vector<ThreadHits>& hits, bool complete, TreeSearchResult& result) {
    auto byPosition = [](const SearchHit& a, const SearchHit& b) {
        return a.segment != b.segment ? a.segment < b.segment : a.record < b.record;
    };
    FoundHits found;
    std::vector<SearchHit> merged;
    for (auto [all, part] :
         {std::pair{&found.folders, &ThreadHits::folders}, std::pair{&found.files, &ThreadHits::files}}) {
        size_t total = 0;
        for (ThreadHits& h : hits)
            total += (h.*part).size();
        *all = std::move(hits[0].*part); // its room, made when the search began, often holds them all
        all->reserve(total);
        for (size_t t = 1; t < hits.size(); ++t) {
            std::vector<SearchHit>& mine = hits[t].*part;
            if (complete) {
                all->insert(all->end(), mine.begin(), mine.end());
                continue;
            }
            merged.clear();
            merged.reserve(total);
            std::merge(all->begin(), all->end(), mine.begin(), mine.end(), std::back_inserter(merged),
                       byPosition);
            all->swap(merged);
        }
    }
    for (ThreadHits& h : hits) {
        result.considered += h.considered;
        found.folders.insert(found.folders.end(), h.freshFolders.begin(), h.freshFolders.end());
        found.files.insert(found.files.end(), h.freshFiles.begin(), h.freshFiles.end());
        Spares().Give(h.folders);
        Spares().Give(h.files);
    }
    Spares().Give(merged);
    result.found = found.folders.size() + found.files.size();
    if (!complete) {
        if (found.folders.size() > PartialHitLimit) found.folders.resize(PartialHitLimit);
        if (found.files.size() > PartialHitLimit) found.files.resize(PartialHitLimit);
    }
    return found;
}

// Order: the type order ranks the files by their extensions among all found; then the best hits up
// to the limit are kept, in display order.
void OrderAndKeep(FoundHits& found, const ScanPlan& plan, uint64_t limit) {
    const auto& segments = plan.segments;
    const bool complete = plan.complete;
    const bool descending = !plan.order.ascending;
    const bool byName = plan.order.key == SortKey::Name;
    auto nameOf = [&](const SearchHit& h, NameRoom& room) {
        return segments[h.segment]->Name(h.record, room);
    };
    if (plan.order.key == SortKey::Type) {
        std::vector<std::wstring> extensions;
        extensions.reserve(found.files.size());
        NameRoom room;
        for (const SearchHit& h : found.files)
            extensions.push_back(Extension(nameOf(h, room)));
        std::vector<std::wstring> distinct = extensions;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        for (size_t i = 0; i < found.files.size(); ++i) {
            uint64_t position =
                std::lower_bound(distinct.begin(), distinct.end(), extensions[i]) - distinct.begin();
            found.files[i].value = descending ? ~position : position;
        }
        for (SearchHit& h : found.folders)
            h.value = descending ? ~uint64_t(0) : 0;
    }

    auto less = [&](const SearchHit& a, const SearchHit& b) {
        if (a.value != b.value) return a.value < b.value;
        if (a.rank != b.rank) return a.rank < b.rank;
        if (!complete) {
            NameRoom roomA, roomB;
            int c = CompareNames(nameOf(a, roomA), nameOf(b, roomB));
            if (c != 0) return byName && descending ? c > 0 : c < 0;
        }
        if (a.segment != b.segment) return a.segment < b.segment;
        return a.record < b.record;
    };
    std::vector<SearchHit> scratch = Spares().Take();
    std::vector<SearchHit> fresh;
    auto keepBest = [&](std::vector<SearchHit>& v, uint64_t keep) {
        if (complete) {
            // Ranks are unique once the index is complete, so value and rank order the hits fully;
            // the hits of changes since, without ranks, are ordered apart and merged in.
            const auto firstFresh = std::stable_partition(
                v.begin(), v.end(), [&](const SearchHit& h) { return h.segment < plan.ranked; });
            fresh.assign(firstFresh, v.end());
            v.erase(firstFresh, v.end());
            SortByValueAndRank(v, scratch);
            if (!fresh.empty()) {
                std::sort(fresh.begin(), fresh.end(), MixedOrder{plan});
                scratch.clear();
                std::merge(v.begin(), v.end(), fresh.begin(), fresh.end(), std::back_inserter(scratch),
                           MixedOrder{plan});
                v.swap(scratch);
            }
            if (v.size() > keep) v.resize(keep);
            return;
        }
        if (v.size() > keep) {
            std::nth_element(v.begin(), v.begin() + keep, v.end(), less);
            v.resize(keep);
        }
        std::sort(v.begin(), v.end(), less);
    };
    keepBest(found.folders, limit);
    keepBest(found.files, limit - found.folders.size());
    Spares().Give(scratch);
}

// Make rows: folders first, then files.
void MakeRows(FoundHits& found, TreeSearchResult& result) {
    result.hits.reserve(found.folders.size() + found.files.size());
    for (const auto* list : {&found.folders, &found.files})
        for (const SearchHit& h : *list)
            result.hits.push_back({h.segment, h.record});
    for (auto* list : {&found.folders, &found.files})
        Spares().Give(*list);
}

} // namespace

TreeSearchResult SearchTree(const TreeIndex& index, const Filter& filter, SortOrder order, bool showHidden,
                            uint64_t limit, const std::function<bool()>& cancelCheck) {
    TreeSearchResult result;
    TreeIndex::Snapshot snapshot = index.Segments();
    result.segments = std::move(snapshot.segments);
    result.folders = index.KeepFolders();
    result.indexed = snapshot.total;
    result.complete = snapshot.complete;
    result.unwatched = index.Unwatched();

    const ScanPlan plan{result.segments,
                        filter,
                        order,
                        showHidden,
                        result.complete,
                        snapshot.ranked,
                        result.complete && order.key != SortKey::Type,
                        static_cast<size_t>(std::max(1, SearchThreadsFor(result.indexed))),
                        result.indexed,
                        snapshot.version,
                        cancelCheck};
    Scanner scanner(plan);
    if (!scanner.Run()) return result;
    if (plan.presorted) {
        MergePresortedInto(scanner.Hits(), plan, limit, result);
        return result;
    }
    FoundHits found = GatherHits(scanner.Hits(), plan.complete, result);
    OrderAndKeep(found, plan, limit);
    MakeRows(found, result);
    return result;
}

const ItemRecord& TreeSearchResult::Record(size_t row) const {
    const TreeHit& hit = hits[row];
    return segments[hit.segment]->records[hit.record];
}

std::wstring TreeSearchResult::Name(size_t row) const {
    const TreeHit& hit = hits[row];
    return segments[hit.segment]->Name(hit.record);
}

std::wstring_view TreeSearchResult::Folder(size_t row) const {
    return folders.Folder(segments[hits[row].segment]->Folder(hits[row].record)).relativePath;
}

bool TreeSearchResult::IsFolder(size_t row) const {
    return (Record(row).attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

uint64_t TreeSearchResult::Key(size_t row) const {
    // Asked for every row when a selection is found again: the name is widened on the stack, never
    // copied to the heap.
    const TreeHit& hit = hits[row];
    const Segment& segment = *segments[hit.segment];
    NameRoom room;
    return EntryKeyFromFolder(folders.Folder(segment.Folder(hit.record)).keyPart,
                              segment.Name(hit.record, room));
}

void TreeSearchResult::MakeEntry(size_t row, FileEntry& entry) const {
    const ItemRecord& item = Record(row);
    const FolderRecord& folder = folders.Folder(segments[hits[row].segment]->Folder(hits[row].record));
    entry.name = Name(row);
    entry.label.clear();
    entry.folder = folder.relativePath;
    entry.size = item.size;
    entry.freeBytes = 0;
    entry.modified = item.modified;
    entry.attributes = item.attributes;
    entry.driveType = 0;
    entry.kind = (item.attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
    entry.key = EntryKeyFromFolder(folder.keyPart, entry.name);
}

} // namespace Zembra::Explorer
