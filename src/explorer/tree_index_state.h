// The inside of a search index, shared by its build and by the code that keeps it up to date with
// changes on disk.
#pragma once

#include "explorer/paths.h"
#include "explorer/tree_index.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Zembra::Explorer {

inline constexpr uint32_t FolderChunkSize = 4096;
inline constexpr uint32_t FolderChunkSlots = 16384;
inline constexpr uint32_t MaxFolders = FolderChunkSize * FolderChunkSlots;
inline constexpr size_t SegmentRecords = 8192;
inline constexpr size_t SegmentReserve = 8448;

struct IndexChanges;

// Folder paths, back to back in blocks that never move, kept as long as the index lives: a string
// of its own for each would cost the string's 32 bytes and a block of the allocator's next size.
class PathStore {
public:
    std::wstring_view Add(std::wstring_view path) {
        if (path.empty()) return {};
        std::lock_guard lock(mutex_);
        if (free_ < path.size()) {
            const size_t units = std::max(path.size(), nextBlock_);
            nextBlock_ = std::min(nextBlock_ * 2, MaxBlockUnits);
            blocks_.push_back(std::make_unique_for_overwrite<wchar_t[]>(units));
            next_ = blocks_.back().get();
            free_ = units;
            bytes_ += units * sizeof(wchar_t);
        }
        wchar_t* at = next_;
        std::copy(path.begin(), path.end(), at);
        next_ += path.size();
        free_ -= path.size();
        return {at, path.size()};
    }
    size_t Bytes() const {
        std::lock_guard lock(mutex_);
        return bytes_ + blocks_.capacity() * sizeof(blocks_[0]);
    }

private:
    static constexpr size_t FirstBlockUnits = 1024, MaxBlockUnits = size_t(1) << 16;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<wchar_t[]>> blocks_;
    wchar_t* next_ = nullptr;
    size_t free_ = 0, nextBlock_ = FirstBlockUnits, bytes_ = 0;
};

struct TreeIndex::State {
    std::wstring root;
    std::atomic<bool> cancelled{false};
    std::atomic<uint64_t> itemCount{0};

    // Folders: chunks are allocated when first needed and never move, so a record's address is
    // stable while others are added.
    std::unique_ptr<std::atomic<FolderRecord*>[]> chunks {
        new std::atomic<FolderRecord*>[ FolderChunkSlots ]
    };
    std::mutex chunkMutex;
    std::atomic<uint32_t> folderCount{0};
    PathStore paths;

    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::vector<uint32_t> queue; // taken from the back: depth first keeps it small
    int activeWorkers = 0;

    mutable std::mutex segmentsMutex;
    std::condition_variable segmentsChanged;
    std::vector<std::shared_ptr<Segment>> segments;
    uint64_t total = 0;
    bool complete = false;
    bool scanOver = false; // every scanner has finished (under the segments mutex)
    std::atomic<bool> completeFlag{false};
    double buildSeconds = 0;
    double scanSeconds = 0;
    // Segments that hold ranks (those of the build); later ones hold the changes seen since.
    size_t ranked = 0;
    uint64_t version = 0;        // batches of changes applied (under the segments mutex)
    uint64_t removedRecords = 0; // records those batches removed (under the segments mutex)
    // Times the segments of changes were merged into fewer (under the segments mutex): a reader that
    // adds up segments one by one has to begin again.
    uint64_t merges = 0;

    // Changes seen on disk since the build began (see tree_index_changes.cpp).
    std::atomic<bool> needsRebuild{false};
    std::mutex changesMutex; // one batch of changes at a time
    std::unique_ptr<IndexChanges> changes;
    void* watchWake = nullptr;                // an event that ends the watch (a HANDLE)
    std::atomic<bool> watchListening{false};  // the watch has made its first read
    std::atomic<bool> scanBeforeWatch{false}; // the scan began before that
    std::atomic<int64_t> scanStart{0};        // when, as a FILETIME
    std::atomic<bool> following{false};       // the watch listens and what it missed was read again
    // No watch follows the disk (none was asked for, or the file system refused it): the index
    // stays as built.
    std::atomic<bool> unwatched{false};

    State();
    ~State();
    void InitChunks() {
        for (uint32_t i = 0; i < FolderChunkSlots; ++i)
            chunks[i].store(nullptr, std::memory_order_relaxed);
    }
    void FreeChunks() {
        for (uint32_t i = 0; i < FolderChunkSlots; ++i)
            delete[] chunks[i].load();
    }

    FolderRecord& Folder(uint32_t n) { return chunks[n / FolderChunkSize].load()[n % FolderChunkSize]; }
    const FolderRecord& Folder(uint32_t n) const {
        return chunks[n / FolderChunkSize].load()[n % FolderChunkSize];
    }

    // A new folder number with its record (the path is copied into the index), or MaxFolders when
    // the table is full.
    uint32_t AddFolder(std::wstring_view relativePath, bool hidden, uint32_t parent) {
        uint32_t n = folderCount.fetch_add(1);
        if (n >= MaxFolders) return MaxFolders;
        std::atomic<FolderRecord*>& chunk = chunks[n / FolderChunkSize];
        if (!chunk.load()) {
            std::lock_guard lock(chunkMutex);
            if (!chunk.load()) chunk.store(new FolderRecord[FolderChunkSize]);
        }
        Folder(n) = {paths.Add(relativePath), hidden, 0, parent, EntryKeyFolderPart(relativePath)};
        return n;
    }

    void WakeWatch();
    void Cancel() {
        cancelled = true;
        WakeWatch();
        { std::lock_guard lock(queueMutex); }
        queueChanged.notify_all();
        { std::lock_guard lock(segmentsMutex); }
        segmentsChanged.notify_all();
    }
};

// A segment while it is filled, by one thread: names at two bytes a unit, each record's name and
// folder at the same place in nameStarts, nameLengths and recordFolders. Publishing it lays them
// out as published segments keep them.
struct PrivateSegment {
    std::vector<ItemRecord> records;
    std::vector<uint32_t> recordFolders;
    std::vector<uint32_t> nameStarts;
    std::vector<uint8_t> nameLengths;
    std::vector<wchar_t> names;
    std::vector<FolderRead> folders;
    std::wstring folderPath; // room for the path of a folder found
    PrivateSegment() {
        records.reserve(SegmentReserve);
        recordFolders.reserve(SegmentReserve);
        nameStarts.reserve(SegmentReserve);
        nameLengths.reserve(SegmentReserve);
        names.reserve(SegmentReserve * 32);
    }
    // name holds at most MaxNameUnits units.
    void Add(const ItemRecord& record, uint32_t folder, std::wstring_view name) {
        records.push_back(record);
        recordFolders.push_back(folder);
        nameStarts.push_back(static_cast<uint32_t>(names.size()));
        nameLengths.push_back(static_cast<uint8_t>(name.size()));
        names.insert(names.end(), name.begin(), name.end());
    }
    std::wstring_view Name(size_t k) const { return {names.data() + nameStarts[k], nameLengths[k]}; }
    void Clear() {
        records.clear();
        recordFolders.clear();
        nameStarts.clear();
        nameLengths.clear();
        names.clear();
        folders.clear();
    }
};

namespace IndexBuild {

// Whether a reparse point that is a folder is read like one (see the build).
bool FollowReparseFolder(unsigned long tag);
// Starts the watch that keeps the index in step with the disk below its root.
void StartWatch(const std::shared_ptr<TreeIndex::State>& state);
// Notes when the scan begins, and whether the watch listened by then.
void NoteScanStart(TreeIndex::State& s);

// The private records as a segment, which they leave; placed (when given) receives, for each of the
// segment's records, the private record it came from.
std::shared_ptr<Segment> MakeSegment(const TreeIndex::State& s, PrivateSegment& mine,
                                     std::vector<uint32_t>* placed = nullptr);
// Moves the private records into a new published segment; underLock runs under the segments mutex
// once it is in, so that what it changes is seen together with the segment.
void Publish(TreeIndex::State& s, PrivateSegment& mine, const std::function<void()>& underLock = {});
// Lists one folder into the private segment and notes it as read; the folders found in it that are
// to be read in turn go to found.
void ScanFolder(TreeIndex::State& s, uint32_t number, PrivateSegment& mine, std::vector<uint32_t>& found);

} // namespace IndexBuild

} // namespace Zembra::Explorer
