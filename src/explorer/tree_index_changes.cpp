// Keeps a finished search index in step with the disk: a watch on the root's whole subtree reports
// the paths that changed, and each is read again. Published segments stay as they are: records that
// left the disk are marked removed, and what is new goes into small segments of its own after the
// build's, which searches read like any other.
#include "explorer/tree_index.h"
#include "explorer/tree_index_state.h"

#include "explorer/hidden_items.h"
#include "explorer/paths.h"

#include <windows.h>

#include <chrono>
#include <thread>
#include <utility>
#include <unordered_map>
#include <unordered_set>

namespace Zembra::Explorer {

namespace {

// Past these the changes cost more to follow than a new build: the index asks for one instead.
constexpr size_t MaxPendingPaths = 200000;
constexpr size_t MaxChangeSegments = 4096;
// A burst of notifications is gathered until none came for a while, so that it makes one segment,
// not many; but a steady stream is applied at least this often.
constexpr DWORD GatherMs = 30;
constexpr ULONGLONG GatherAtMostMs = 200;
constexpr DWORD WatchReadyMs = 1000;

bool SameNameFolded(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) == CSTR_EQUAL;
}

bool FollowedFolder(const WIN32_FIND_DATAW& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            IndexBuild::FollowReparseFolder(data.dwReserved0));
}

} // namespace

// Where the index keeps what, worked out once changes begin to come and kept up to date after.
struct IndexChanges {
    std::unordered_multimap<uint64_t, uint32_t> folderByPath; // by the folder's keyPart
    std::vector<uint32_t> folderSegment;                      // the segment that holds a folder's items
    std::unordered_map<uint32_t, std::vector<uint32_t>> changeSegments; // later segments with items of it
    size_t segmentsMapped = 0;
    uint32_t foldersMapped = 0;
    std::vector<std::wstring> pending; // paths that came before the index was complete
};

void Segment::Remove(uint32_t r) {
    std::atomic<uint64_t>* bits = removed_.load(std::memory_order_relaxed);
    if (!bits) {
        bits = new std::atomic<uint64_t>[(records.size() + 63) / 64]();
        removed_.store(bits, std::memory_order_release);
    }
    const uint64_t bit = uint64_t(1) << (r & 63);
    if (bits[r >> 6].fetch_or(bit, std::memory_order_relaxed) & bit) return;
    removedCount_.fetch_add(1, std::memory_order_relaxed);
    if (!Hidden(r)) removedShown_.fetch_add(1, std::memory_order_relaxed);
}

TreeIndex::State::State() {
    InitChunks();
}
TreeIndex::State::~State() {
    FreeChunks();
    if (watchWake) CloseHandle(watchWake);
    if (watchReady) CloseHandle(watchReady);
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
        std::unordered_set<std::wstring> seen;
        for (std::wstring& path : c_.pending) {
            while (!path.empty() && path.back() == L'\\')
                path.pop_back();
            if (path.empty()) continue;
            // Paths that differ only in case are each read: a name's case may be all that changed.
            if (!seen.insert(path).second || UnderReadAgain(path)) continue;
            Refresh(path);
        }
        c_.pending.clear();
        DropFromBatch();
        const bool added = !mine_.records.empty() || !mine_.folders.empty();
        if (added) IndexBuild::Publish(s_, mine_);
        if (added || removed_) {
            {
                std::lock_guard lock(s_.segmentsMutex);
                ++s_.version;
                if (s_.segments.size() - s_.ranked > MaxChangeSegments) s_.needsRebuild = true;
            }
            s_.segmentsChanged.notify_all();
        }
    }

private:
    // Brings the lookups up to date with the segments published since the last batch.
    void Map() {
        const uint32_t folders = std::min(s_.folderCount.load(), MaxFolders);
        for (uint32_t f = c_.foldersMapped; f < folders; ++f) {
            const FolderRecord& folder = s_.Folder(f);
            if (!FolderGone(folder)) c_.folderByPath.emplace(folder.keyPart, f);
        }
        c_.foldersMapped = folders;
        {
            std::lock_guard lock(s_.segmentsMutex);
            segments_ = s_.segments;
            ranked_ = s_.ranked;
        }
        for (size_t g = c_.segmentsMapped; g < segments_.size(); ++g) {
            const Segment& segment = *segments_[g];
            for (const FolderRead& read : segment.folders) {
                if (read.folder >= c_.folderSegment.size())
                    c_.folderSegment.resize(read.folder + 1, UINT32_MAX);
                c_.folderSegment[read.folder] = uint32_t(g);
            }
            if (g < ranked_) continue;
            segment.ForEachRun([&](uint32_t folder, uint32_t, uint32_t) {
                std::vector<uint32_t>& list = c_.changeSegments[folder];
                if (list.empty() || list.back() != g) list.push_back(uint32_t(g));
            });
        }
        c_.segmentsMapped = segments_.size();
    }

    int64_t FindFolder(std::wstring_view path) const {
        auto [first, last] = c_.folderByPath.equal_range(EntryKeyFolderPart(path));
        for (auto it = first; it != last; ++it) {
            const FolderRecord& folder = s_.Folder(it->second);
            if (!FolderGone(folder) && SameNameFolded(folder.relativePath, path)) return it->second;
        }
        return -1;
    }

    bool UnderReadAgain(std::wstring_view path) const {
        for (const std::wstring& folder : readAgain_)
            if (path.size() > folder.size() && path[folder.size()] == L'\\' &&
                SameNameFolded(path.substr(0, folder.size()), folder))
                return true;
        return false;
    }

    // Calls visit (segment, record) for every published record of the folder still on the index.
    template <class Visit> void ForEachRecordOf(uint32_t folder, Visit&& visit) {
        auto scan = [&](uint32_t g) {
            Segment& segment = *segments_[g];
            segment.ForEachRun([&](uint32_t runFolder, uint32_t first, uint32_t end) {
                if (runFolder != folder) return;
                for (uint32_t r = first; r < end; ++r)
                    if (!segment.Removed(r)) visit(segment, r);
            });
        };
        const uint32_t home = folder < c_.folderSegment.size() ? c_.folderSegment[folder] : UINT32_MAX;
        if (home != UINT32_MAX) scan(home);
        auto it = c_.changeSegments.find(folder);
        if (it != c_.changeSegments.end())
            for (uint32_t g : it->second)
                if (g != home) scan(g);
    }

    void RemoveRecord(Segment& segment, uint32_t r) {
        segment.Remove(r);
        ++s_.removals;
        removed_ = true;
    }

    // The folder and everything below it leave the index (a subfolder always has a larger number).
    void RemoveFolder(uint32_t top) {
        const uint32_t folders = std::min(s_.folderCount.load(), MaxFolders);
        std::vector<uint8_t> below(folders - top, 0);
        below[0] = 1;
        for (uint32_t f = top; f < folders; ++f) {
            FolderRecord& folder = s_.Folder(f);
            if (f > top && !(folder.parent >= top && below[folder.parent - top])) continue;
            below[f - top] = 1;
            std::atomic_ref<uint8_t>(folder.gone).store(1, std::memory_order_relaxed);
            ForEachRecordOf(f, [&](Segment& segment, uint32_t r) { RemoveRecord(segment, r); });
        }
    }

    // Reads a new folder and everything below it into the batch.
    void ReadFolder(uint32_t top) {
        std::vector<uint32_t> queue{top}, found;
        while (!queue.empty() && !s_.cancelled) {
            const uint32_t f = queue.back();
            queue.pop_back();
            c_.folderByPath.emplace(s_.Folder(f).keyPart, f);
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
            any = (k < dropped_.size() && dropped_[k]) || FolderGone(s_.Folder(mine_.recordFolders[k]));
        if (!any) return;
        PrivateSegment kept;
        for (size_t k = 0; k < mine_.records.size(); ++k) {
            const uint32_t folder = mine_.recordFolders[k];
            if ((k < dropped_.size() && dropped_[k]) || FolderGone(s_.Folder(folder))) continue;
            kept.Add(mine_.records[k], folder, mine_.Name(k));
        }
        for (const FolderRead& read : mine_.folders)
            if (!FolderGone(s_.Folder(read.folder))) kept.folders.push_back(read);
        std::swap(mine_, kept);
    }

    // Makes the index agree with the disk about one path.
    void Refresh(const std::wstring& path) {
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
        RefreshItem(uint32_t(folder), itemPath, std::wstring_view(itemPath).substr(nameStart));
    }

    void RefreshItem(uint32_t parent, const std::wstring& itemPath, std::wstring_view name) {
        const FolderRecord parentRecord = s_.Folder(parent);
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileExW(ExtendedPath(JoinPath(s_.root, itemPath)).c_str(), FindExInfoBasic,
                                       &data, FindExSearchNameMatch, nullptr, 0);
        const bool exists = find != INVALID_HANDLE_VALUE;
        if (exists) FindClose(find);
        const std::wstring_view diskName = exists ? std::wstring_view(data.cFileName) : name;
        const bool folderOnDisk = exists && FollowedFolder(data);
        const bool hidden =
            parentRecord.hidden || (exists && (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN));
        const int64_t known = FindFolder(itemPath);

        // The same folder as before (only its times or attributes changed): what is below it stays.
        bool keepBelow = false;
        if (folderOnDisk && known >= 0) {
            const FolderRecord& was = s_.Folder(uint32_t(known));
            const size_t leaf = was.relativePath.rfind(L'\\');
            keepBelow = was.hidden == hidden &&
                        was.relativePath.substr(leaf == std::wstring_view::npos ? 0 : leaf + 1) == diskName;
        }

        NameRoom room;
        ForEachRecordOf(parent, [&](Segment& segment, uint32_t r) {
            const std::wstring_view old = segment.Name(r, room);
            if (SameNameFolded(old, name) || SameNameFolded(old, diskName)) RemoveRecord(segment, r);
        });
        dropped_.resize(mine_.records.size(), 0);
        for (size_t k = 0; k < mine_.records.size(); ++k) {
            const std::wstring_view old = mine_.Name(k);
            if (mine_.recordFolders[k] == parent && !dropped_[k] &&
                (SameNameFolded(old, name) || SameNameFolded(old, diskName))) {
                dropped_[k] = 1;
                removed_ = true;
            }
        }
        if (known >= 0 && !keepBelow) RemoveFolder(uint32_t(known));
        if (!exists || diskName.size() > MaxNameUnits) return;

        ItemRecord r;
        r.size = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                     ? 0
                     : (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        r.modified =
            (int64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        r.attributes = static_cast<uint16_t>(data.dwFileAttributes & 0xFFFF);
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
        readAgain_.push_back(childPath);
    }

    State& s_;
    IndexChanges& c_;
    std::vector<std::shared_ptr<Segment>> segments_;
    size_t ranked_ = 0;
    PrivateSegment mine_;
    std::vector<std::wstring> readAgain_;
    std::vector<uint8_t> dropped_; // by record of mine_
    bool removed_ = false;
};

// Applies what is pending when the index is complete; true when changes still wait for that.
bool ApplyPending(State& s, std::vector<std::wstring> paths) {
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

// The watch: one thread per index, ended by the index's cancellation.
void Watch(std::shared_ptr<State> state) {
    State& s = *state;
    // However the watch ends, the build waits no longer.
    struct Ready {
        State& s;
        ~Ready() { SetEvent(s.watchReady); }
    } ready{s};
    HANDLE dir = CreateFileW(ExtendedPath(s.root).c_str(), FILE_LIST_DIRECTORY,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!done) {
        CloseHandle(dir);
        return;
    }
    // Room for a burst of some ten thousand names between two reads: what does not fit is lost and
    // costs a rebuild. A network share takes at most 64 KiB.
    std::vector<DWORD> buffer(256 * 1024);
    std::vector<std::wstring> gathered;
    bool waiting = false; // changes wait for the build to complete
    ULONGLONG gatherSince = 0;
    const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                         FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                         FILE_NOTIFY_CHANGE_LAST_WRITE;
    bool lost = false;
    while (!s.cancelled) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = done;
        ResetEvent(done);
        bool reading = ReadDirectoryChangesW(dir, buffer.data(), DWORD(buffer.size() * sizeof(DWORD)), TRUE,
                                             filter, nullptr, &overlapped, nullptr);
        if (!reading && GetLastError() == ERROR_INVALID_PARAMETER && buffer.size() > 16384) {
            buffer.resize(16384);
            buffer.shrink_to_fit();
            reading = ReadDirectoryChangesW(dir, buffer.data(), DWORD(buffer.size() * sizeof(DWORD)), TRUE,
                                            filter, nullptr, &overlapped, nullptr);
        }
        if (!reading) {
            lost = true;
            break;
        }
        SetEvent(s.watchReady);
        HANDLE handles[2] = {done, s.watchWake};
        DWORD wait;
        for (;;) {
            const DWORD timeout = !gathered.empty() ? GatherMs : waiting ? 100 : INFINITE;
            wait = WaitForMultipleObjects(2, handles, FALSE, timeout);
            if (wait != WAIT_TIMEOUT) break;
            waiting = ApplyPending(s, std::move(gathered));
            gathered.clear();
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
            gathered.emplace_back(info->FileName, info->FileNameLength / sizeof(wchar_t));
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

void AwaitWatch(State& s) {
    // Changes are told only from the watch's first read on: what changes before it would be missed.
    // The compatibility layer sets a watch of a large tree up folder by folder, for many seconds:
    // the build waits only a moment for it, and changes made in the meantime wait for F5.
    if (s.watchReady) WaitForSingleObject(s.watchReady, WatchReadyMs);
}

void StartWatch(const std::shared_ptr<State>& state) {
    state->watchWake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    state->watchReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!state->watchWake || !state->watchReady) {
        // No watch: the index stays as built, and F5 builds it again.
        for (void** event : {&state->watchWake, &state->watchReady})
            if (*event) CloseHandle(std::exchange(*event, nullptr));
        return;
    }
    try {
        std::thread(Watch, state).detach();
    } catch (...) {
        SetEvent(state->watchReady);
        // Without a watch the index stays as built, and F5 builds it again.
    }
}

} // namespace IndexBuild

void TreeIndex::ApplyChanges(const std::vector<std::wstring>& relativePaths) {
    ApplyPending(*state_, relativePaths);
}

void TreeIndex::ChangesLost() {
    state_->needsRebuild = true;
    { std::lock_guard lock(state_->segmentsMutex); }
    state_->segmentsChanged.notify_all();
}

bool TreeIndex::NeedsRebuild() const {
    return state_->needsRebuild;
}

uint64_t TreeIndex::Version() const {
    std::lock_guard lock(state_->segmentsMutex);
    return state_->version;
}

uint64_t TreeIndex::Removals() const {
    return state_->removals;
}

void TreeIndex::WaitForChange(uint64_t version, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::unique_lock lock(state_->segmentsMutex);
    state_->segmentsChanged.wait_until(lock, deadline, [&] {
        return state_->cancelled || state_->version > version || state_->needsRebuild;
    });
}

} // namespace Zembra::Explorer
