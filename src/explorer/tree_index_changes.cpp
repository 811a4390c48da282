// Keeps a finished search index in step with the disk: a watch on the root's whole subtree reports
// the paths that changed, and each is read again. Published segments stay as they are: records that
// left the disk are marked removed, and what is new goes into small segments of its own after the
// build's, which searches read like any other.
#include "explorer/tree_index.h"
#include "explorer/tree_index_state.h"

#include "explorer/filter.h"
#include "explorer/hidden_items.h"
#include "explorer/paths.h"

#include <windows.h>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <unordered_map>

namespace Zembra::Explorer {

namespace {

// Past these the changes cost more to follow than a new build: the index asks for one instead.
constexpr size_t MaxPendingPaths = 200000;
constexpr size_t MaxChangeSegments = 4096;
// A burst of notifications is gathered until none came for a while, so that it makes one segment,
// not many; but a steady stream is applied at least this often.
constexpr DWORD GatherMs = 30;
constexpr ULONGLONG GatherAtMostMs = 200;

// Names and paths are matched with one folding of case, beyond ASCII, both when folders are looked
// up by the hash of their path and when two names are compared: a notification may spell a name in
// other letters than the disk.
bool SameNameFolded(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    const uint16_t* fold = FoldTable();
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k] && fold[uint16_t(a[k])] != fold[uint16_t(b[k])]) return false;
    return true;
}

uint64_t FoldedHash(std::wstring_view path) {
    const uint16_t* fold = FoldTable();
    uint64_t hash = 14695981039346656037ull;
    for (wchar_t unit : path)
        hash = (hash ^ fold[uint16_t(unit)]) * 1099511628211ull;
    return hash;
}

using PathChange = TreeIndex::PathChange;

bool FollowedFolder(const WIN32_FIND_DATAW& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            IndexBuild::FollowReparseFolder(data.dwReserved0));
}

} // namespace

// A published record.
struct RecordAt {
    Segment* segment;
    uint32_t record;
};
// A folder's records by the FoldedHash of their names.
using NameIndex = std::unordered_multimap<uint64_t, RecordAt>;

// Where the index keeps what, worked out once changes begin to come and kept up to date after.
struct IndexChanges {
    std::unordered_multimap<uint64_t, uint32_t> folderByPath; // by FoldedHash of the folder's path
    std::vector<uint32_t> folderSegment;                      // the segment that holds a folder's items
    std::unordered_map<uint32_t, std::vector<uint32_t>> changeSegments; // later segments with items of it
    // By folder, the folders in it (some may have gone since).
    std::unordered_map<uint32_t, std::vector<uint32_t>> subfolders;
    // By folder, its records by name: made when a change first comes to the folder and kept up to
    // date after, so that a change costs as little in a folder of a hundred thousand names as in
    // one of ten.
    std::unordered_map<uint32_t, NameIndex> names;
    // By segment of changes, how many of its records were removed since it was published.
    std::unordered_map<const Segment*, uint32_t> changeRemoved;
    size_t segmentsMapped = 0;
    uint32_t foldersMapped = 0;
    std::vector<PathChange> pending; // changes that came before the index was complete
};

void Segment::Remove(uint32_t r, uint32_t batch) {
    std::atomic<uint32_t>* marks = removed_.load(std::memory_order_relaxed);
    if (!marks) {
        marks = new std::atomic<uint32_t>[records.size()]();
        removed_.store(marks, std::memory_order_release);
    }
    if (marks[r].load(std::memory_order_relaxed) == 0) marks[r].store(batch, std::memory_order_relaxed);
}

uint32_t Segment::RemovedCount(uint64_t version, bool hiddenToo) const {
    const auto* marks = RemovedMarks();
    if (!marks) return 0;
    uint32_t count = 0;
    for (uint32_t r = 0; r < records.size(); ++r)
        count += IsRemoved(marks, r, version) && (hiddenToo || !Hidden(r));
    return count;
}

namespace {
std::function<void()> batchHook;
// The system's call that reads a watch's changes; a test may stand in for a file system that
// refuses to be watched.
using ReadChanges = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, BOOL, DWORD, LPDWORD, LPOVERLAPPED,
                                  LPOVERLAPPED_COMPLETION_ROUTINE);
std::atomic<ReadChanges> readChanges{ReadDirectoryChangesW};
// While set (an event not yet signalled), watches wait for it before they first listen, as a watch
// of a large tree does while the compatibility layer sets it up.
std::atomic<HANDLE> watchGate{nullptr};
} // namespace

void SetWatchGateForTesting(void* event) {
    watchGate = event;
}

void SetWatchRefusedForTesting(bool refused) {
    readChanges = refused ? ReadChanges([](HANDLE, LPVOID, DWORD, BOOL, DWORD, LPDWORD, LPOVERLAPPED,
                                           LPOVERLAPPED_COMPLETION_ROUTINE) -> BOOL {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    })
                          : ReadDirectoryChangesW;
}

void SetChangeBatchHookForTesting(std::function<void()> hook) {
    batchHook = std::move(hook);
}

TreeIndex::State::State() {
    InitChunks();
}
TreeIndex::State::~State() {
    FreeChunks();
    if (watchWake) CloseHandle(watchWake);
}
void TreeIndex::State::WakeWatch() {
    if (watchWake) SetEvent(watchWake);
}

namespace {

using State = TreeIndex::State;

class Applier {
public:
    Applier(State& s, IndexChanges& c) : s_(s), c_(c) {}

    void Run() {
        Map();
        const uint64_t countBefore = s_.itemCount;
        // Each path once, in the order told; a name that came or went there counts over a change
        // of what is in it. Paths that differ only in case are each read: a name's case may be all
        // that changed.
        std::vector<PathChange> changes;
        std::unordered_map<std::wstring, size_t> seen;
        for (PathChange& change : c_.pending) {
            while (!change.path.empty() && change.path.back() == L'\\')
                change.path.pop_back();
            if (change.change == TreeIndex::Change::Listing) {
                changes.push_back(std::move(change));
                continue;
            }
            if (change.path.empty()) continue;
            auto [at, added] = seen.emplace(change.path, changes.size());
            if (added)
                changes.push_back(std::move(change));
            else if (change.change == TreeIndex::Change::Named)
                changes[at->second].change = TreeIndex::Change::Named;
        }
        c_.pending.clear();
        // A name that came or went changed its folder's last write too, which the watch may not tell.
        for (size_t k = 0, told = changes.size(); k < told; ++k) {
            if (changes[k].change != TreeIndex::Change::Named) continue;
            const size_t cut = changes[k].path.rfind(L'\\');
            if (cut == std::wstring::npos || cut == 0) continue;
            std::wstring parent = changes[k].path.substr(0, cut);
            if (seen.emplace(parent, changes.size()).second)
                changes.push_back({std::move(parent), TreeIndex::Change::Modified});
        }
        for (const PathChange& change : changes) {
            if (change.change == TreeIndex::Change::Listing)
                RefreshListing(change.path);
            else if (!UnderReadAgain(change.path))
                Refresh(change);
        }
        DropFromBatch();
        if (batchHook) batchHook();
        const bool added = !mine_.records.empty() || !mine_.folders.empty();
        if (!added && !removed_ && goneList_.empty()) {
            s_.itemCount = countBefore;
            return;
        }
        s_.itemCount = countBefore + mine_.records.size() - removedRecords_;
        // The new records, the removals and the folders gone are seen at once, as one version.
        IndexBuild::Publish(s_, mine_, [&] {
            for (uint32_t f : goneList_)
                std::atomic_ref<uint8_t>(s_.Folder(f).gone).store(1, std::memory_order_relaxed);
            s_.total -= removedRecords_;
            s_.removedRecords += removedRecords_;
            s_.version = batch_;
            if (s_.segments.size() - s_.ranked > MaxChangeSegments) s_.needsRebuild = true;
        });
        s_.segmentsChanged.notify_all();
        MergeSegments();
    }

private:
    // Brings the lookups up to date with the segments published since the last batch.
    void Map() {
        const uint32_t folders = std::min(s_.folderCount.load(), MaxFolders);
        for (uint32_t f = c_.foldersMapped; f < folders; ++f) {
            const FolderRecord& folder = s_.Folder(f);
            if (FolderGone(folder)) continue;
            c_.folderByPath.emplace(FoldedHash(folder.relativePath), f);
            if (f > 0) AddSubfolder(folder.parent, f);
        }
        c_.foldersMapped = folders;
        {
            std::lock_guard lock(s_.segmentsMutex);
            segments_ = s_.segments;
            ranked_ = s_.ranked;
            batch_ = uint32_t(s_.version + 1);
        }
        MapSegments();
    }

    void MapSegments() {
        NameRoom room;
        for (size_t g = c_.segmentsMapped; g < segments_.size(); ++g) {
            Segment& segment = *segments_[g];
            for (const FolderRead& read : segment.folders) {
                if (read.folder >= c_.folderSegment.size())
                    c_.folderSegment.resize(read.folder + 1, UINT32_MAX);
                c_.folderSegment[read.folder] = uint32_t(g);
            }
            if (g < ranked_) continue;
            c_.changeRemoved.emplace(&segment, 0);
            segment.ForEachRun([&](uint32_t folder, uint32_t first, uint32_t end) {
                std::vector<uint32_t>& list = c_.changeSegments[folder];
                if (list.empty() || list.back() != g) list.push_back(uint32_t(g));
                auto named = c_.names.find(folder);
                if (named == c_.names.end()) return;
                for (uint32_t r = first; r < end; ++r)
                    if (!segment.Removed(r, UINT64_MAX))
                        named->second.emplace(FoldedHash(segment.Name(r, room)), RecordAt{&segment, r});
            });
        }
        c_.segmentsMapped = segments_.size();
    }

    void AddSubfolder(uint32_t parent, uint32_t folder) {
        std::vector<uint32_t>& list = c_.subfolders[parent];
        // Folders made and deleted again and again leave their numbers here: they go now and then.
        if (list.size() >= 16 && (list.size() & (list.size() - 1)) == 0)
            std::erase_if(list, [&](uint32_t f) { return Gone(f); });
        list.push_back(folder);
    }

    // The folder's records by name, made the first time they are asked for.
    NameIndex& NamesOf(uint32_t folder) {
        auto [it, added] = c_.names.try_emplace(folder);
        if (added) {
            NameRoom room;
            NameIndex& named = it->second;
            ForEachRecordOf(folder, [&](Segment& segment, uint32_t r) {
                named.emplace(FoldedHash(segment.Name(r, room)), RecordAt{&segment, r});
            });
        }
        return it->second;
    }

    // The segments of changes merged into fewer after each batch, so that neither a file written
    // ten times a second nor a folder that fills slowly leaves thousands of small ones for searches
    // to read, nor their removed records: the last two are merged while the one before holds no
    // more than twice the other's live records (which keeps a record from being merged more than
    // some twenty times), and one that lost most of its records is written again without them.
    void MergeSegments() {
        {
            std::lock_guard lock(s_.segmentsMutex);
            segments_ = s_.segments;
        }
        MapSegments();
        auto live = [&](size_t g) { return segments_[g]->records.size() - c_.changeRemoved[segments_[g].get()]; };
        while (segments_.size() - ranked_ >= 2) {
            const size_t last = segments_.size() - 1;
            if (live(last - 1) > 2 * live(last)) break;
            Merge(last - 1, last + 1);
        }
        for (size_t g = ranked_; g < segments_.size(); ++g) {
            const size_t records = segments_[g]->records.size();
            if (records >= 64 && 2 * (records - live(g)) > records) Merge(g, g + 1);
        }
    }

    // Segments [first, end) of changes become one, without their removed records.
    void Merge(size_t first, size_t end) {
        struct Moved {
            uint32_t folder;
            Segment* segment;
            uint32_t record;
        };
        std::vector<Moved> moved;
        PrivateSegment merged;
        for (size_t g = first; g < end; ++g) {
            Segment& segment = *segments_[g];
            segment.ForEachRun([&](uint32_t folder, uint32_t from, uint32_t to) {
                for (uint32_t r = from; r < to; ++r)
                    if (!segment.Removed(r, UINT64_MAX)) moved.push_back({folder, &segment, r});
            });
            merged.folders.insert(merged.folders.end(), segment.folders.begin(), segment.folders.end());
        }
        std::stable_sort(moved.begin(), moved.end(),
                         [](const Moved& a, const Moved& b) { return a.folder < b.folder; });
        NameRoom room;
        for (const Moved& m : moved)
            merged.Add(m.segment->records[m.record], m.folder, m.segment->Name(m.record, room));
        std::shared_ptr<Segment> segment;
        std::vector<uint32_t> placed;
        if (!merged.records.empty() || !merged.folders.empty())
            segment = IndexBuild::MakeSegment(s_, merged, &placed);
        for (uint32_t r = 0; r < placed.size(); ++r) {
            const Moved& m = moved[placed[r]];
            auto named = c_.names.find(m.folder);
            if (named == c_.names.end()) continue;
            auto [from, to] = named->second.equal_range(FoldedHash(segment->Name(r, room)));
            for (auto it = from; it != to; ++it)
                if (it->second.segment == m.segment && it->second.record == m.record) {
                    it->second = {segment.get(), r};
                    break;
                }
        }
        for (size_t g = first; g < end; ++g)
            c_.changeRemoved.erase(segments_[g].get());
        if (segment) c_.changeRemoved.emplace(segment.get(), 0);
        {
            std::lock_guard lock(s_.segmentsMutex);
            s_.segments.erase(s_.segments.begin() + ptrdiff_t(first), s_.segments.begin() + ptrdiff_t(end));
            if (segment) s_.segments.insert(s_.segments.begin() + ptrdiff_t(first), segment);
            ++s_.merges;
            segments_ = s_.segments;
        }
        // The numbers of the segments from first on have changed.
        c_.changeSegments.clear();
        for (size_t g = ranked_; g < segments_.size(); ++g) {
            const Segment& kept = *segments_[g];
            if (g >= first)
                for (const FolderRead& read : kept.folders)
                    c_.folderSegment[read.folder] = uint32_t(g);
            kept.ForEachRun([&](uint32_t folder, uint32_t, uint32_t) {
                std::vector<uint32_t>& list = c_.changeSegments[folder];
                if (list.empty() || list.back() != g) list.push_back(uint32_t(g));
            });
        }
        c_.segmentsMapped = segments_.size();
    }

    int64_t FindFolder(std::wstring_view path) const {
        auto [first, last] = c_.folderByPath.equal_range(FoldedHash(path));
        for (auto it = first; it != last; ++it)
            if (!Gone(it->second) && SameNameFolded(s_.Folder(it->second).relativePath, path))
                return it->second;
        return -1;
    }

    // Gone from the index, by an earlier batch or by this one.
    bool Gone(uint32_t folder) const {
        return FolderGone(s_.Folder(folder)) || (folder < goneNow_.size() && goneNow_[folder]);
    }
    void MarkGone(uint32_t folder) {
        if (folder >= goneNow_.size()) goneNow_.resize(size_t(folder) + 1, 0);
        if (!goneNow_[folder]) goneList_.push_back(folder);
        goneNow_[folder] = 1;
    }

    // A path as the file system's long names spell it: a notification may name an item, or a
    // folder above it, by its short name, which the index does not hold. Only names that may be
    // short ones are asked about, and only the part of the path still on disk can be.
    std::wstring LongForm(const std::wstring& path) {
        if (path.find(L'~') == std::wstring::npos) return path;
        if (longRoot_.empty()) longRoot_ = LongPath(ExtendedPath(s_.root));
        if (longRoot_.empty()) return path;
        for (size_t end = path.size(); end != std::wstring::npos && end > 0;
             end = end == 0 ? std::wstring::npos : path.rfind(L'\\', end - 1)) {
            const std::wstring full = LongPath(ExtendedPath(JoinPath(s_.root, path.substr(0, end))));
            if (full.size() <= longRoot_.size() + 1 || full[longRoot_.size()] != L'\\' ||
                !SameNameFolded(std::wstring_view(full).substr(0, longRoot_.size()), longRoot_))
                continue;
            return full.substr(longRoot_.size() + 1) + path.substr(end);
        }
        return path;
    }
    static std::wstring LongPath(const std::wstring& path) {
        std::wstring out(path.size() + MAX_PATH, L'\0');
        DWORD n = GetLongPathNameW(path.c_str(), out.data(), DWORD(out.size()));
        if (n >= out.size()) {
            out.resize(n);
            n = GetLongPathNameW(path.c_str(), out.data(), DWORD(out.size()));
        }
        if (n == 0 || n >= out.size()) return {};
        out.resize(n);
        return out;
    }

    // The path lies below a folder this batch read whole: each folder above it is looked up.
    bool UnderReadAgain(std::wstring_view path) const {
        if (readAgain_.empty()) return false;
        const uint16_t* fold = FoldTable();
        uint64_t hash = 14695981039346656037ull; // FoldedHash of path's first k units
        for (size_t k = 0; k < path.size(); ++k) {
            if (path[k] == L'\\' && k > 0) {
                auto [first, last] = readAgainKeys_.equal_range(hash);
                for (auto it = first; it != last; ++it)
                    if (SameNameFolded(path.substr(0, k), readAgain_[it->second])) return true;
            }
            hash = (hash ^ fold[uint16_t(path[k])]) * 1099511628211ull;
        }
        return false;
    }

    // Calls visit (segment, record) for every published record of the folder still on the index.
    template <class Visit> void ForEachRecordOf(uint32_t folder, Visit&& visit) {
        auto scan = [&](uint32_t g) {
            Segment& segment = *segments_[g];
            segment.ForEachRun([&](uint32_t runFolder, uint32_t first, uint32_t end) {
                if (runFolder != folder) return;
                for (uint32_t r = first; r < end; ++r)
                    if (!segment.Removed(r, UINT64_MAX)) visit(segment, r);
            });
        };
        const uint32_t home = folder < c_.folderSegment.size() ? c_.folderSegment[folder] : UINT32_MAX;
        if (home != UINT32_MAX) scan(home);
        auto it = c_.changeSegments.find(folder);
        if (it != c_.changeSegments.end())
            for (uint32_t g : it->second)
                if (g != home) scan(g);
    }

    void RemoveRecord(Segment& segment, uint32_t r, uint32_t folder) {
        segment.Remove(r, batch_);
        ++removedRecords_;
        removed_ = true;
        auto counted = c_.changeRemoved.find(&segment);
        if (counted != c_.changeRemoved.end()) ++counted->second;
        auto named = c_.names.find(folder);
        if (named == c_.names.end()) return;
        NameRoom room;
        auto [first, last] = named->second.equal_range(FoldedHash(segment.Name(r, room)));
        for (auto it = first; it != last; ++it)
            if (it->second.segment == &segment && it->second.record == r) {
                named->second.erase(it);
                return;
            }
    }

    // The folder and everything below it leave the index.
    void RemoveFolder(uint32_t top) {
        std::vector<uint32_t> stack{top};
        while (!stack.empty()) {
            const uint32_t f = stack.back();
            stack.pop_back();
            MarkGone(f);
            ForEachRecordOf(f, [&](Segment& segment, uint32_t r) { RemoveRecord(segment, r, f); });
            c_.names.erase(f);
            auto below = c_.subfolders.find(f);
            if (below == c_.subfolders.end()) continue;
            for (uint32_t child : below->second)
                if (!Gone(child)) stack.push_back(child);
            c_.subfolders.erase(below);
        }
    }

    // Reads a new folder and everything below it into the batch.
    void ReadFolder(uint32_t top) {
        std::vector<uint32_t> queue{top}, found;
        while (!queue.empty() && !s_.cancelled) {
            const uint32_t f = queue.back();
            queue.pop_back();
            c_.folderByPath.emplace(FoldedHash(s_.Folder(f).relativePath), f);
            if (f > 0) AddSubfolder(s_.Folder(f).parent, f);
            IndexBuild::ScanFolder(s_, f, mine_, found);
            queue.insert(queue.end(), found.begin(), found.end());
            found.clear();
        }
        c_.foldersMapped = std::min(s_.folderCount.load(), MaxFolders);
    }

    // What this batch read and then found gone again (a name told twice, a folder renamed twice)
    // is not published.
    void DropFromBatch() {
        bool any = false;
        for (size_t k = 0; k < mine_.records.size() && !any; ++k)
            any = (k < dropped_.size() && dropped_[k]) || Gone(mine_.recordFolders[k]);
        if (!any) return;
        PrivateSegment kept;
        for (size_t k = 0; k < mine_.records.size(); ++k) {
            const uint32_t folder = mine_.recordFolders[k];
            if ((k < dropped_.size() && dropped_[k]) || Gone(folder)) continue;
            kept.Add(mine_.records[k], folder, mine_.Name(k));
        }
        for (const FolderRead& read : mine_.folders)
            if (!Gone(read.folder)) kept.folders.push_back(read);
        std::swap(mine_, kept);
    }

    // Makes the index agree with the disk about every name in a folder: each name whose item the
    // index holds other than the disk does (or not at all), and each the disk no longer holds, is
    // read again. Names the two agree on are left alone, so that names differing only in case stay
    // two items.
    void RefreshListing(const std::wstring& path) {
        const int64_t folder = path.empty() ? 0 : FindFolder(path);
        if (folder < 0) return;
        std::unordered_map<std::wstring, ItemRecord> held;
        NameRoom room;
        ForEachRecordOf(uint32_t(folder), [&](Segment& segment, uint32_t r) {
            held.emplace(std::wstring(segment.Name(r, room)), segment.records[r]);
        });
        std::vector<std::wstring> differ;
        WIN32_FIND_DATAW data;
        const std::wstring full = path.empty() ? s_.root : JoinPath(s_.root, path);
        HANDLE find = FindFirstFileExW(ExtendedPath(JoinPath(full, L"*")).c_str(), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                auto it = held.find(name);
                const bool isFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
                const uint64_t size = isFolder ? 0 : (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
                const int64_t modified =
                    (int64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
                if (it == held.end() || it->second.size != size || it->second.modified != modified ||
                    it->second.attributes != uint16_t(data.dwFileAttributes & 0xFFFF))
                    differ.push_back(name);
                if (it != held.end()) held.erase(it);
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        for (const auto& [name, record] : held)
            differ.push_back(name);
        for (const std::wstring& name : differ)
            Refresh({path.empty() ? name : path + L"\\" + name, TreeIndex::Change::Modified});
    }

    // Makes the index agree with the disk about one path.
    void Refresh(const PathChange& change) {
        const std::wstring path = LongForm(change.path);
        // The nearest folder the index holds: below it, the first part of the path that it does not
        // hold is read again (a folder made with its contents is told of by its deepest names).
        size_t cut = path.rfind(L'\\');
        int64_t folder = 0;
        size_t nameStart = 0;
        while (cut != std::wstring::npos) {
            folder = FindFolder(std::wstring_view(path).substr(0, cut));
            if (folder >= 0) {
                nameStart = cut + 1;
                break;
            }
            folder = 0;
            cut = cut == 0 ? std::wstring::npos : path.rfind(L'\\', cut - 1);
        }
        const size_t nameEnd = path.find(L'\\', nameStart);
        const std::wstring itemPath = path.substr(0, nameEnd);
        RefreshItem(uint32_t(folder), itemPath, std::wstring_view(itemPath).substr(nameStart),
                    itemPath == path && change.change == TreeIndex::Change::Modified);
    }

    // modifiedOnly: only what is in the item changed, as far as told; a folder where a name came
    // or went is another one than the index holds, whatever its name.
    void RefreshItem(uint32_t parent, const std::wstring& itemPath, std::wstring_view name,
                     bool modifiedOnly) {
        const FolderRecord parentRecord = s_.Folder(parent);
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileExW(ExtendedPath(JoinPath(s_.root, itemPath)).c_str(), FindExInfoBasic,
                                       &data, FindExSearchNameMatch, nullptr, 0);
        const bool exists = find != INVALID_HANDLE_VALUE;
        if (exists) FindClose(find);
        // Names that differ only in case are two items where a folder tells case apart, but a look-up
        // by name may answer with the other one: the folder's listing says which are there.
        std::optional<std::vector<WIN32_FIND_DATAW>> listing;
        const auto listed = [&]() -> const std::vector<WIN32_FIND_DATAW>& {
            if (!listing) {
                listing.emplace();
                const std::wstring_view folder = std::wstring_view(itemPath).substr(0, itemPath.size() - name.size());
                WIN32_FIND_DATAW entry;
                HANDLE all = FindFirstFileExW(ExtendedPath(JoinPath(s_.root, std::wstring(folder) + L"*")).c_str(),
                                              FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                              FIND_FIRST_EX_LARGE_FETCH);
                if (all != INVALID_HANDLE_VALUE) {
                    do
                        listing->push_back(entry);
                    while (FindNextFileW(all, &entry));
                    FindClose(all);
                }
            }
            return *listing;
        };
        const auto listedExactly = [&](std::wstring_view wanted) -> const WIN32_FIND_DATAW* {
            for (const WIN32_FIND_DATAW& entry : listed())
                if (wanted == entry.cFileName) return &entry;
            return nullptr;
        };
        if (exists && name != data.cFileName) {
            if (const WIN32_FIND_DATAW* exact = listedExactly(name)) data = *exact;
        }
        const std::wstring_view diskName = exists ? std::wstring_view(data.cFileName) : name;
        const bool folderOnDisk = exists && FollowedFolder(data);
        const bool hidden =
            parentRecord.hidden || (exists && (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN));
        const int64_t known = FindFolder(itemPath);

        // The same folder as before (only its times or attributes changed): what is below it stays.
        bool keepBelow = false;
        if (folderOnDisk && known >= 0 && modifiedOnly) {
            const FolderRecord& was = s_.Folder(uint32_t(known));
            const size_t leaf = was.relativePath.rfind(L'\\');
            keepBelow = was.hidden == hidden &&
                        was.relativePath.substr(leaf == std::wstring_view::npos ? 0 : leaf + 1) == diskName;
        }

        ItemRecord r;
        r.size = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                     ? 0
                     : (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        r.modified =
            (int64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        r.attributes = static_cast<uint16_t>(data.dwFileAttributes & 0xFFFF);

        // The records this reading replaces: those of the name, and one of another case only while no
        // item of its exact name is left (a rename that changed only the case).
        const auto stale = [&](std::wstring_view old) {
            if (old == name || old == diskName) return true;
            return (SameNameFolded(old, name) || SameNameFolded(old, diskName)) && !listedExactly(old);
        };
        // Each has the folded name of one of the two, found by it.
        NameRoom room;
        std::vector<std::pair<Segment*, uint32_t>> held;
        std::vector<size_t> heldHere; // in this batch's own records
        dropped_.resize(mine_.records.size(), 0);
        const uint64_t keys[2] = {FoldedHash(name), FoldedHash(diskName)};
        const NameIndex& named = NamesOf(parent);
        IndexBatch();
        for (int k = 0; k < (keys[1] == keys[0] ? 1 : 2); ++k) {
            auto [first, last] = named.equal_range(keys[k]);
            for (auto it = first; it != last; ++it) {
                Segment& segment = *it->second.segment;
                const uint32_t r = it->second.record;
                if (!segment.Removed(r, UINT64_MAX) && stale(segment.Name(r, room))) held.emplace_back(&segment, r);
            }
            auto [from, to] = batchNames_.equal_range(InFolder(parent, keys[k]));
            for (auto it = from; it != to; ++it) {
                const size_t j = it->second;
                if (mine_.recordFolders[j] == parent && !dropped_[j] && stale(mine_.Name(j))) heldHere.push_back(j);
            }
        }
        // An item the index already holds as it is (a file written with the same size and time, a
        // notification told twice) changes nothing, and nothing is published for it.
        if (exists && (!folderOnDisk || keepBelow) && held.size() == 1 && heldHere.empty()) {
            const ItemRecord& was = held[0].first->records[held[0].second];
            if (was.size == r.size && was.modified == r.modified && was.attributes == r.attributes &&
                held[0].first->Name(held[0].second, room) == diskName)
                return;
        }
        for (auto [segment, record] : held)
            RemoveRecord(*segment, record, parent);
        for (size_t k : heldHere) {
            dropped_[k] = 1;
            removed_ = true;
        }
        if (known >= 0 && !keepBelow) RemoveFolder(uint32_t(known));
        if (!exists || diskName.size() > MaxNameUnits) return;

        mine_.Add(r, parent, diskName);
        ++s_.itemCount;
        if (!folderOnDisk || keepBelow) return;

        std::wstring childPath(parentRecord.relativePath);
        if (!childPath.empty()) childPath += L'\\';
        childPath += diskName;
        const uint32_t child = s_.AddFolder(childPath, hidden, parent);
        if (child >= MaxFolders) return;
        // Its note of being read comes with its items; the parent's count of subfolders read stays
        // what its own reading found, and the new one is whole once read.
        ReadFolder(child);
        readAgainKeys_.emplace(FoldedHash(childPath), readAgain_.size());
        readAgain_.push_back(childPath);
    }

    // The batch's own records by folder and name, up to those read so far.
    static uint64_t InFolder(uint32_t folder, uint64_t nameKey) {
        return nameKey ^ (uint64_t(folder) * 0x9E3779B97F4A7C15ull);
    }
    void IndexBatch() {
        for (; batchIndexed_ < mine_.records.size(); ++batchIndexed_)
            batchNames_.emplace(InFolder(mine_.recordFolders[batchIndexed_], FoldedHash(mine_.Name(batchIndexed_))),
                                batchIndexed_);
    }

    State& s_;
    IndexChanges& c_;
    std::vector<std::shared_ptr<Segment>> segments_;
    size_t ranked_ = 0;
    uint32_t batch_ = 0; // the version this batch makes
    PrivateSegment mine_;
    std::vector<uint8_t> goneNow_; // by folder: gone in this batch
    std::vector<uint32_t> goneList_;
    uint64_t removedRecords_ = 0; // published records this batch removed
    std::wstring longRoot_;
    std::vector<std::wstring> readAgain_;
    std::unordered_multimap<uint64_t, size_t> readAgainKeys_; // FoldedHash of each, to its place
    std::unordered_multimap<uint64_t, size_t> batchNames_;    // see IndexBatch
    size_t batchIndexed_ = 0;
    std::vector<uint8_t> dropped_; // by record of mine_
    bool removed_ = false;
};

// Applies what is pending when the index is complete; true when changes still wait for that.
bool ApplyPending(State& s, std::vector<PathChange> paths) {
    std::lock_guard lock(s.changesMutex);
    if (!s.changes) s.changes = std::make_unique<IndexChanges>();
    IndexChanges& c = *s.changes;
    c.pending.insert(c.pending.end(), std::make_move_iterator(paths.begin()),
                     std::make_move_iterator(paths.end()));
    if (c.pending.empty() || s.cancelled || s.needsRebuild) {
        c.pending.clear();
        return false;
    }
    if (c.pending.size() > MaxPendingPaths) {
        c.pending.clear();
        s.needsRebuild = true;
        s.segmentsChanged.notify_all();
        return false;
    }
    if (!s.completeFlag) return true;
    Applier(s, c).Run();
    return false;
}

// The folders whose last write is later than the scan's start (with room for the coarse times of
// some file systems), each to be listed again: the build does not wait for its watch, and names
// that came or went before the watch listened are told by nothing else. A file changed in place
// then changes no folder's time and waits for a reload.
std::vector<PathChange> ChangedSinceScan(State& s) {
    constexpr int64_t Slack = 2 * 10000000LL; // two seconds in FILETIME units
    std::vector<PathChange> changes;
    const uint32_t folders = std::min(s.folderCount.load(), MaxFolders);
    for (uint32_t f = 0; f < folders && !s.cancelled; ++f) {
        const FolderRecord& folder = s.Folder(f);
        if (FolderGone(folder)) continue;
        WIN32_FILE_ATTRIBUTE_DATA data;
        const std::wstring path =
            folder.relativePath.empty() ? s.root : JoinPath(s.root, folder.relativePath);
        if (!GetFileAttributesExW(ExtendedPath(path).c_str(), GetFileExInfoStandard, &data)) continue;
        const int64_t written =
            (int64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        if (written >= s.scanStart - Slack)
            changes.push_back({std::wstring(folder.relativePath), TreeIndex::Change::Listing});
    }
    return changes;
}

// The watch: one thread per index, ended by the index's cancellation.
void Watch(std::shared_ptr<State> state) {
    State& s = *state;
    HANDLE dir = CreateFileW(ExtendedPath(s.root).c_str(), FILE_LIST_DIRECTORY,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (dir == INVALID_HANDLE_VALUE) {
        s.unwatched = true;
        return;
    }
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!done) {
        s.unwatched = true;
        CloseHandle(dir);
        return;
    }
    // Room for a burst of some ten thousand names between two reads: what does not fit is lost and
    // costs a rebuild. A network share takes at most 64 KiB.
    std::vector<DWORD> buffer(256 * 1024);
    std::vector<PathChange> gathered;
    bool waiting = false; // changes wait for the build to complete
    ULONGLONG gatherSince = 0;
    const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                         FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                         FILE_NOTIFY_CHANGE_LAST_WRITE;
    bool lost = false;
    bool catchUp = false; // what changed before the watch listened is yet to be read again
    if (HANDLE gate = watchGate.load()) {
        HANDLE handles[2] = {gate, s.watchWake};
        WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    }
    while (!s.cancelled) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = done;
        ResetEvent(done);
        const ReadChanges read = readChanges.load();
        bool reading = read(dir, buffer.data(), DWORD(buffer.size() * sizeof(DWORD)), TRUE, filter, nullptr,
                            &overlapped, nullptr);
        if (!reading && GetLastError() == ERROR_INVALID_PARAMETER && buffer.size() > 16384) {
            buffer.resize(16384);
            buffer.shrink_to_fit();
            reading = read(dir, buffer.data(), DWORD(buffer.size() * sizeof(DWORD)), TRUE, filter, nullptr,
                           &overlapped, nullptr);
        }
        if (!reading) {
            // A file system that refuses to be watched (some shares) never told anything: the index
            // stays as built and a reload builds it again, rather than a rebuild without end.
            if (!s.watchListening)
                s.unwatched = true;
            else
                lost = true;
            break;
        }
        if (!s.watchListening.exchange(true)) catchUp = true;
        HANDLE handles[2] = {done, s.watchWake};
        DWORD wait;
        for (;;) {
            const DWORD timeout = !gathered.empty() ? GatherMs : waiting || catchUp ? 100 : INFINITE;
            wait = WaitForMultipleObjects(2, handles, FALSE, timeout);
            if (wait != WAIT_TIMEOUT) break;
            const bool caughtUp = catchUp && s.completeFlag;
            if (caughtUp) {
                catchUp = false;
                if (s.scanBeforeWatch) {
                    std::vector<PathChange> since = ChangedSinceScan(s);
                    gathered.insert(gathered.begin(), since.begin(), since.end());
                }
            }
            waiting = ApplyPending(s, std::move(gathered));
            gathered.clear();
            if (caughtUp) s.following = true;
        }
        if (wait != WAIT_OBJECT_0) {
            CancelIoEx(dir, &overlapped);
            DWORD ignored;
            GetOverlappedResult(dir, &overlapped, &ignored, TRUE);
            break;
        }
        DWORD bytes = 0;
        if (!GetOverlappedResult(dir, &overlapped, &bytes, FALSE) || bytes == 0) {
            // More changes than the buffer held, or the folder (or its volume) went away.
            lost = true;
            break;
        }
        if (gathered.empty()) gatherSince = GetTickCount64();
        const auto* at = reinterpret_cast<const uint8_t*>(buffer.data());
        for (;;) {
            const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
            gathered.push_back({std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t)),
                                info->Action == FILE_ACTION_MODIFIED ? TreeIndex::Change::Modified
                                                                     : TreeIndex::Change::Named});
            if (info->NextEntryOffset == 0) break;
            at += info->NextEntryOffset;
        }
        if (GetTickCount64() - gatherSince >= GatherAtMostMs) {
            waiting = ApplyPending(s, std::move(gathered));
            gathered.clear();
        }
    }
    if (lost && !s.cancelled) {
        s.needsRebuild = true;
        { std::lock_guard lock(s.segmentsMutex); }
        s.segmentsChanged.notify_all();
    }
    CloseHandle(done);
    CloseHandle(dir);
}

} // namespace

namespace IndexBuild {

void NoteScanStart(State& s) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    s.scanStart = (int64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    s.scanBeforeWatch = !s.watchListening;
}

void StartWatch(const std::shared_ptr<State>& state) {
    state->watchWake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Without a watch the index stays as built, and F5 builds it again.
    if (!state->watchWake) {
        state->unwatched = true;
        return;
    }
    try {
        std::thread(Watch, state).detach();
    } catch (...) {
        state->unwatched = true;
    }
}

} // namespace IndexBuild

void TreeIndex::ApplyChanges(const std::vector<PathChange>& changes) {
    ApplyPending(*state_, changes);
}

void TreeIndex::ApplyChanges(const std::vector<std::wstring>& relativePaths) {
    std::vector<PathChange> changes;
    for (const std::wstring& path : relativePaths)
        changes.push_back({path, Change::Named});
    ApplyPending(*state_, std::move(changes));
}

void TreeIndex::ChangesLost() {
    state_->needsRebuild = true;
    { std::lock_guard lock(state_->segmentsMutex); }
    state_->segmentsChanged.notify_all();
}

bool TreeIndex::NeedsRebuild() const {
    return state_->needsRebuild;
}

bool TreeIndex::Following() const {
    return state_->following;
}

bool TreeIndex::Unwatched() const {
    return state_->unwatched;
}

uint64_t TreeIndex::Version() const {
    std::lock_guard lock(state_->segmentsMutex);
    return state_->version;
}

uint64_t TreeIndex::Removals() const {
    std::lock_guard lock(state_->segmentsMutex);
    return state_->removedRecords;
}

void TreeIndex::WaitForChange(uint64_t version, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::unique_lock lock(state_->segmentsMutex);
    state_->segmentsChanged.wait_until(lock, deadline, [&] {
        return state_->cancelled || state_->version > version || state_->needsRebuild;
    });
}

} // namespace Zembra::Explorer
