// An in-memory index of every name under a folder, built in the background by several threads,
// so that "filter with subfolders" answers each keystroke without touching the disk. Results can
// be read while the build goes on.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Zembra::Explorer {

// Packed: a million of them are kept, and padding each adds up. The name and the folder that holds
// the item lie apart (see Segment).
#pragma pack(push, 1)
struct ItemRecord {
    uint64_t size;       // bytes; 0 for folders
    int64_t modified;    // last-write FILETIME
    uint16_t attributes; // low 16 bits of the Win32 attributes
};
#pragma pack(pop)
static_assert(sizeof(ItemRecord) == 18);

// Records [first, the next run's first) lie in folder: a folder's items are read together, so a
// segment holds a few runs where a folder number per record would cost four bytes each.
struct FolderRun {
    uint32_t first;
    uint32_t folder;
};

// The longest name the index holds, in code units: no file system gives a longer one.
inline constexpr size_t MaxNameUnits = 255;

// Room for a name widened from one byte a unit, sixteen units at a time.
using NameRoom = wchar_t[(MaxNameUnits + 15) / 16 * 16];

struct FolderRecord {
    // "" for the root; components joined with '\'. The index keeps the units (every folder's path
    // back to back) for as long as it lives.
    std::wstring_view relativePath;
    bool hidden = false; // the folder or one of its ancestors below the root is hidden
    // The folder has gone from the disk (or was renamed) since it was read; written by the index's
    // changes while others read, so only through FolderGone.
    uint8_t gone = 0;
    uint32_t parent = 0;  // the folder that holds it (the root's is 0); always a smaller number
    uint64_t keyPart = 0; // the row keys' hash of the path (set when the folder is added)
};
static_assert(sizeof(FolderRecord) == 32);

// A folder whose items have all been read: they lie in the segment that names it.
struct FolderRead {
    uint32_t folder;
    uint32_t subfolders; // the folders found in it that are read in turn (links are not)
};

// A batch of items published together; never changed once published, except that the build fills
// ranks when it completes (searches read them only after that).
//
// Names are kept one byte a unit where every unit of the name fits in one (Latin-1): most names
// do, and a search reads half the memory for them. The records of those names come first, then
// the others with their names at two bytes a unit; each kind lies back to back in its own array,
// and one byte a record tells each name's length.
struct Segment {
    std::vector<ItemRecord> records;
    std::vector<uint8_t> nameLengths; // by record, in code units
    std::vector<uint8_t> narrowNames; // the names of records [0, narrowCount)
    std::vector<wchar_t> wideNames;   // the names of records [narrowCount, records.size())
    // Where the name of every NameBlock-th record starts in its array, so that a name is found
    // without adding up the lengths of all the names before it.
    std::vector<uint32_t> blockStarts;
    uint32_t narrowCount = 0;
    std::vector<FolderRun> folderRuns; // by first record
    std::vector<uint32_t> ranks;       // each record's position in the global name order
    // A bit for each record that is hidden or lies in a hidden folder, and how many they are.
    std::vector<uint64_t> hiddenBits;
    uint32_t hiddenCount = 0;
    // The folders read to the end whose items are in this segment (also those that held nothing or
    // could not be listed), so that a reader can tell which subtrees are whole.
    std::vector<FolderRead> folders;

    static constexpr uint32_t NameBlock = 64;

    uint32_t Folder(uint32_t r) const {
        auto run = std::upper_bound(folderRuns.begin(), folderRuns.end(), r,
                                    [](uint32_t record, const FolderRun& x) { return record < x.first; });
        return (run - 1)->folder;
    }
    // Each run as visit(folder, first, end).
    template <class Visit> void ForEachRun(Visit&& visit) const {
        for (size_t k = 0; k < folderRuns.size(); ++k)
            visit(folderRuns[k].folder, folderRuns[k].first,
                  k + 1 < folderRuns.size() ? folderRuns[k + 1].first
                                            : static_cast<uint32_t>(records.size()));
    }
    bool Hidden(uint32_t r) const { return (hiddenBits[r >> 6] >> (r & 63)) & 1; }

    // Where record r's name starts in its array.
    uint32_t NameStart(uint32_t r) const {
        const uint32_t first = r & ~(NameBlock - 1);
        const uint32_t from = r < narrowCount || first >= narrowCount ? first : narrowCount;
        uint32_t at = from == first ? blockStarts[first / NameBlock] : 0;
        for (uint32_t k = from; k < r; ++k)
            at += nameLengths[k];
        return at;
    }
    // The name; one kept at one byte a unit is widened into room.
    std::wstring_view Name(uint32_t r, NameRoom& room) const { return NameAt(r, NameStart(r), room); }
    std::wstring Name(uint32_t r) const {
        NameRoom room;
        return std::wstring(Name(r, room));
    }
    // The same, with the name's start known.
    std::wstring_view NameAt(uint32_t r, uint32_t start, NameRoom& room) const {
        const uint32_t length = nameLengths[r];
        if (r >= narrowCount) return {wideNames.data() + start, length};
        const uint8_t* from = narrowNames.data() + start;
        const uint32_t whole = (length + 15) / 16 * 16; // the bytes read sixteen at a time
        if (narrowNames.size() - start >= whole) {
            // The units past the name are never read from room.
            const __m128i zero = _mm_setzero_si128();
            for (uint32_t k = 0; k < whole; k += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(room + k), _mm_unpacklo_epi8(bytes, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(room + k + 8), _mm_unpackhi_epi8(bytes, zero));
            }
        } else {
            for (uint32_t k = 0; k < length; ++k)
                room[k] = from[k];
        }
        return {room, length};
    }

    // Records that have left the disk since they were published: for each, the batch of changes
    // that took it off (0 while it is there), made on the first removal and only ever set. A reader
    // sees a removal only from its batch on, so a batch shows its removals together with the records
    // it adds. A segment without removals costs nothing more.
    const std::atomic<uint32_t>* RemovedMarks() const { return removed_.load(std::memory_order_acquire); }
    static bool IsRemoved(const std::atomic<uint32_t>* marks, uint32_t r, uint64_t version) {
        const uint32_t batch = marks[r].load(std::memory_order_relaxed);
        return batch != 0 && batch <= version;
    }
    bool Removed(uint32_t r, uint64_t version) const {
        const auto* marks = RemovedMarks();
        return marks && IsRemoved(marks, r, version);
    }
    // Records removed as of version: all of them, or only those neither hidden nor in a hidden folder.
    uint32_t RemovedCount(uint64_t version, bool hiddenToo) const;
    // Only the index's changes call this, one batch at a time, before the batch is published.
    void Remove(uint32_t r, uint32_t batch);

    Segment() = default;
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;
    ~Segment() { delete[] removed_.load(); }

private:
    std::atomic<std::atomic<uint32_t>*> removed_{nullptr};
};

inline bool FolderGone(const FolderRecord& folder) {
    return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(folder.gone)).load(std::memory_order_relaxed) != 0;
}

// Threads for index builds and for searches; 0 means one per processor (2 to 8).
void SetIndexBuildThreads(int threads);
void SetSearchThreads(int threads);
int IndexBuildThreads();
int SearchThreadsFor(uint64_t items);

// Threads of index builds still running in the process (builders, scanners, key makers).
int IndexThreadsRunning();

// Builds started after this keep at most this many 4 MiB chunks of sort keys (0: as many as the
// key references can name); past them, names are ordered without keys.
void SetSortKeyChunksForTesting(uint32_t chunks);

// Called by every batch of changes once it has read the disk, before anything of it is published
// (none: nothing is called).
void SetChangeBatchHookForTesting(std::function<void()> hook);
// Watches started after this find their file system refusing them (true) or as it is (false).
void SetWatchRefusedForTesting(bool refused);
// Watches started while event (a HANDLE) is set wait until it is signalled before they listen;
// null: they listen at once.
void SetWatchGateForTesting(void* event);

class TreeIndex {
public:
    struct State;

    // Starts building an index of root on a thread of its own. With watch, changes on disk below
    // the root are applied to the index as they come, for as long as it lives.
    static std::shared_ptr<TreeIndex> Start(const std::wstring& root, bool watch = true);

    explicit TreeIndex(std::shared_ptr<State> state);
    // The last handle going away cancels the build; its threads end at their next check.
    ~TreeIndex();
    TreeIndex(const TreeIndex&) = delete;
    TreeIndex& operator=(const TreeIndex&) = delete;

    void Cancel();
    bool Cancelled() const;
    // Blocks until the index is complete or cancelled, holds more than count items, or the time is up.
    void WaitForMore(uint64_t count, int timeoutMs);

    const std::wstring& Root() const;
    bool Complete() const;       // without taking any lock
    uint64_t ItemCount() const;  // items read from disk so far
    double BuildSeconds() const; // valid once complete
    double ScanSeconds() const;

    struct Snapshot {
        std::vector<std::shared_ptr<Segment>> segments;
        uint64_t total = 0;
        bool complete = false;
        size_t ranked = 0;     // the first segments, which hold ranks; the rest hold changes since
        uint64_t version = 0;  // batches of changes in it: removals of later ones are not
        uint64_t removals = 0; // records removed by those batches
        // Times the segments after the ranked ones were merged into fewer: a reader that has read
        // the segments up to some point reads them all again when this changes.
        uint64_t merges = 0;
    };
    Snapshot Segments() const;
    const FolderRecord& Folder(uint32_t number) const;
    uint32_t FolderCount() const;
    // The folder records, readable for as long as the returned object lives (see below).
    class Folders;
    Folders KeepFolders() const;

    // What a watch tells of a path (relative to the root): only what is in it changed (size, times,
    // attributes), or a name came or went there, which makes a folder found there one to read anew.
    // Listing: the path is a folder whose every name is to be read again.
    enum class Change : uint8_t { Modified = 0, Named = 1, Listing = 2 };
    struct PathChange {
        std::wstring path;
        Change change = Change::Named;
    };
    // Changes on disk: each path is read again and the index made to agree with what is there now.
    // Changes that come while the index is built wait until it completes.
    void ApplyChanges(const std::vector<PathChange>& changes);
    // Each path as one where a name came or went.
    void ApplyChanges(const std::vector<std::wstring>& relativePaths);
    // The changes were more than could be told: the index no longer knows the disk.
    void ChangesLost();
    bool NeedsRebuild() const;
    // The build is complete, its watch listens, and what changed before it listened was read again:
    // from now on every change the watch tells is followed.
    bool Following() const;
    // No watch follows the disk (the file system refused one): the index answers as it was built,
    // and only a reload brings it up to date.
    bool Unwatched() const;
    // Batches of changes applied so far, and records removed by them.
    uint64_t Version() const;
    uint64_t Removals() const;
    // Blocks until a batch of changes beyond version is applied, the index is cancelled or the
    // time is up.
    void WaitForChange(uint64_t version, int timeoutMs) const;

    // Bytes the index keeps (records, names, ranks, folders), by its own accounting.
    size_t MemoryBytes() const;

    // An index made from given items without reading a disk, finished (with ranks) when complete.
    // Every folder given counts as read, its parent taken from its path; a folder item that has no
    // record of its own is a subfolder not read yet.
    struct TestItem {
        std::wstring name;
        uint32_t folder = 0;
        uint32_t attributes = 0;
        uint64_t size = 0;
        int64_t modified = 0;
    };
    static std::shared_ptr<TreeIndex> FromItemsForTesting(const std::wstring& root,
                                                          const std::vector<FolderRecord>& folders,
                                                          const std::vector<TestItem>& items, bool complete,
                                                          double buildSeconds = 0,
                                                          uint64_t reportedItems = 0);

private:
    std::shared_ptr<State> state_;
};

// An index's folder records, kept alive without keeping its build going: the build still ends when
// the last TreeIndex handle goes, and search results that hold one stay readable after that.
class TreeIndex::Folders {
public:
    Folders() = default;
    explicit Folders(std::shared_ptr<const State> state) : state_(std::move(state)) {}
    // number must be one that a published record names.
    const FolderRecord& Folder(uint32_t number) const;

private:
    std::shared_ptr<const State> state_;
};

} // namespace Zembra::Explorer
