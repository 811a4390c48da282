#include "explorer/tree_index.h"
#include "explorer/tree_index_state.h"

#include "explorer/hidden_items.h"
#include "explorer/name_order.h"
#include "explorer/paths.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <utility>

namespace Zembra::Explorer {

namespace {

constexpr uint64_t PublishMs = 100;
constexpr uint64_t ParallelItems = 50000;

std::atomic<int> buildThreadSetting{0};
std::atomic<int> searchThreadSetting{0};
std::atomic<int> threadsRunning{0};
std::atomic<uint32_t> keyChunkLimit{0};

int HardwareThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 8);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Counts a thread of an index build for as long as it runs.
struct RunningThread {
    RunningThread() { ++threadsRunning; }
    ~RunningThread() { --threadsRunning; }
};

} // namespace

void SetIndexBuildThreads(int threads) {
    buildThreadSetting = std::max(threads, 0);
}
void SetSearchThreads(int threads) {
    searchThreadSetting = std::max(threads, 0);
}
int IndexBuildThreads() {
    int setting = buildThreadSetting.load();
    return setting > 0 ? setting : HardwareThreads();
}
int SearchThreadsFor(uint64_t items) {
    int setting = searchThreadSetting.load();
    if (setting > 0) return setting;
    return items < ParallelItems ? 1 : HardwareThreads();
}
int IndexThreadsRunning() {
    return threadsRunning.load();
}
void SetSortKeyChunksForTesting(uint32_t chunks) {
    keyChunkLimit = chunks;
}

using State = TreeIndex::State;

namespace IndexBuild {

// Links that lead somewhere else in the name space (symbolic links, junctions, mount points) are
// listed but never followed, and neither is a reparse point of a kind we do not know: some systems
// report links with no tag at all, and following one back to its parent never ends. Folders that
// only store their data elsewhere (cloud files, deduplication, compression) are real folders.
bool FollowReparseFolder(unsigned long tag) {
    if (tag & 0x20000000) return false;                // name surrogate
    if ((tag & 0xFFFF0FFF) == 0x9000001A) return true; // cloud files, all variants
    switch (tag) {
    case 0x80000013: // deduplicated
    case 0x80000017: // compressed file (overlay)
    case 0x80000021: // cloud sync placeholder
    case 0x9000001C: // projected file system
    case 0xC0000004: // hierarchical storage
    case 0x80000006: // hierarchical storage
    case 0x80000007: // single-instance storage
        return true;
    default:
        return false;
    }
}

namespace {

bool FitsOneByte(std::wstring_view name) {
    for (wchar_t unit : name)
        if (unit > 0xFF) return false;
    return true;
}

} // namespace

std::shared_ptr<Segment> MakeSegment(const State& s, PrivateSegment& mine, std::vector<uint32_t>* placed) {
    // The segment gets buffers of exactly its size; the thread keeps its own, grown once, for the
    // next segment. Growing and dropping buffers for every segment would leave the freed ones
    // scattered through the heap for as long as the index lives.
    auto segment = std::make_shared<Segment>();
    const size_t count = mine.records.size();
    // The private records in their new order: those with one-byte names first.
    std::vector<uint32_t> local;
    std::vector<uint32_t>& order = placed ? *placed : local;
    order.assign(count, 0);
    std::vector<uint8_t> narrow(count);
    uint32_t narrowCount = 0;
    size_t narrowUnits = 0;
    for (uint32_t k = 0; k < count; ++k)
        if ((narrow[k] = FitsOneByte(mine.Name(k)))) {
            ++narrowCount;
            narrowUnits += mine.nameLengths[k];
        }
    for (uint32_t k = 0, narrowAt = 0, wideAt = narrowCount; k < count; ++k)
        order[narrow[k] ? narrowAt++ : wideAt++] = k;
    segment->narrowCount = narrowCount;
    segment->records.resize(count);
    segment->nameLengths.resize(count);
    segment->narrowNames.resize(narrowUnits);
    segment->wideNames.resize(mine.names.size() - narrowUnits);
    segment->blockStarts.resize((count + Segment::NameBlock - 1) / Segment::NameBlock);
    segment->hiddenBits.resize((count + 63) / 64);
    uint32_t narrowAt = 0, wideAt = 0;
    for (uint32_t r = 0; r < count; ++r) {
        const uint32_t k = order[r];
        const std::wstring_view name = mine.Name(k);
        const uint32_t folder = mine.recordFolders[k];
        if (segment->folderRuns.empty() || segment->folderRuns.back().folder != folder)
            segment->folderRuns.push_back({r, folder});
        if (IsHiddenItem(mine.records[k].attributes, s.Folder(folder).hidden)) {
            segment->hiddenBits[r / 64] |= uint64_t(1) << (r % 64);
            ++segment->hiddenCount;
        }
        segment->records[r] = mine.records[k];
        segment->nameLengths[r] = mine.nameLengths[k];
        uint32_t& at = r < narrowCount ? narrowAt : wideAt;
        if (r % Segment::NameBlock == 0) segment->blockStarts[r / Segment::NameBlock] = at;
        if (r < narrowCount)
            std::copy(name.begin(), name.end(), segment->narrowNames.begin() + at);
        else
            std::copy(name.begin(), name.end(), segment->wideNames.begin() + at);
        at += static_cast<uint32_t>(name.size());
    }
    segment->folderRuns.shrink_to_fit();
    segment->folders.assign(mine.folders.begin(), mine.folders.end());
    mine.Clear();
    return segment;
}

void Publish(State& s, PrivateSegment& mine, const std::function<void()>& underLock) {
    if (mine.records.empty() && mine.folders.empty()) {
        if (underLock) {
            std::lock_guard lock(s.segmentsMutex);
            underLock();
        }
        return;
    }
    const size_t count = mine.records.size();
    std::shared_ptr<Segment> segment = MakeSegment(s, mine);
    {
        std::lock_guard lock(s.segmentsMutex);
        s.segments.push_back(std::move(segment));
        s.total += count;
        if (underLock) underLock();
    }
    s.segmentsChanged.notify_all();
}

namespace {

void ListFolderItems(State& s, uint32_t number, PrivateSegment& mine, std::vector<uint32_t>& found) {
    const FolderRecord folder = s.Folder(number); // a copy: the table may be written meanwhile
    std::wstring path = folder.relativePath.empty() ? s.root : JoinPath(s.root, folder.relativePath);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(ExtendedPath(JoinPath(path, L"*")).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return;
    uint64_t items = 0;
    do {
        const wchar_t* name = data.cFileName;
        if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) continue;
        size_t length = wcslen(name);
        if (length > MaxNameUnits) continue;
        bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        ItemRecord r;
        r.size = isFolder ? 0 : (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        r.modified =
            (int64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        r.attributes = static_cast<uint16_t>(data.dwFileAttributes & 0xFFFF);
        mine.Add(r, number, {name, length});
        ++items;
        bool follow = isFolder && (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                                   FollowReparseFolder(data.dwReserved0));
        if (follow) {
            std::wstring& child = mine.folderPath;
            child.assign(folder.relativePath);
            if (!child.empty()) child += L'\\';
            child.append(name, length);
            uint32_t childNumber =
                s.AddFolder(child, folder.hidden || (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN), number);
            if (childNumber < MaxFolders) found.push_back(childNumber);
        }
    } while (!s.cancelled && FindNextFileW(find, &data));
    FindClose(find);
    s.itemCount += items;
}

} // namespace

// The folder's items go into the private segment with a note that the folder was read to the end,
// also when it could not be listed: it then holds nothing the index can know of.
void ScanFolder(State& s, uint32_t number, PrivateSegment& mine, std::vector<uint32_t>& found) {
    const size_t before = found.size();
    ListFolderItems(s, number, mine, found);
    if (!s.cancelled) mine.folders.push_back({number, static_cast<uint32_t>(found.size() - before)});
}

} // namespace IndexBuild

namespace {

using IndexBuild::Publish;
using IndexBuild::ScanFolder;

void ScanLoop(State& s) {
    RunningThread running;
    PrivateSegment mine;
    std::vector<uint32_t> found;
    uint64_t lastPublish = GetTickCount64();
    std::unique_lock lock(s.queueMutex);
    for (;;) {
        if (s.queue.empty() && (!mine.records.empty() || !mine.folders.empty())) {
            lock.unlock();
            Publish(s, mine);
            lastPublish = GetTickCount64();
            lock.lock();
        }
        bool over = false;
        while (!s.cancelled && s.queue.empty()) {
            if (s.activeWorkers == 0) {
                over = true;
                break;
            }
            s.queueChanged.wait(lock);
        }
        if (over || s.cancelled || s.queue.empty()) break;
        uint32_t folder = s.queue.back();
        s.queue.pop_back();
        ++s.activeWorkers;
        lock.unlock();

        ScanFolder(s, folder, mine, found);

        lock.lock();
        s.queue.insert(s.queue.end(), found.begin(), found.end());
        --s.activeWorkers;
        lock.unlock();
        s.queueChanged.notify_all();
        found.clear();
        uint64_t now = GetTickCount64();
        const bool holds = !mine.records.empty() || !mine.folders.empty();
        if (mine.records.size() >= SegmentRecords || (holds && now - lastPublish >= PublishMs)) {
            Publish(s, mine);
            lastPublish = now;
        }
        lock.lock();
    }
    lock.unlock();
    Publish(s, mine);
    s.queueChanged.notify_all();
}

// Memory straight from the system, given back when released: the ranking's tables are large and
// live only while a build finishes, and the heap would keep their memory for the process.
class SystemBlock {
public:
    SystemBlock() = default;
    explicit SystemBlock(size_t bytes) {
        if (bytes) data_ = VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    SystemBlock(SystemBlock&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
    SystemBlock& operator=(SystemBlock&& other) noexcept {
        if (this != &other) {
            Release();
            data_ = std::exchange(other.data_, nullptr);
        }
        return *this;
    }
    SystemBlock(const SystemBlock&) = delete;
    SystemBlock& operator=(const SystemBlock&) = delete;
    ~SystemBlock() { Release(); }

    void* Data() const { return data_; }
    void Release() {
        if (data_) VirtualFree(data_, 0, MEM_RELEASE);
        data_ = nullptr;
    }

private:
    void* data_ = nullptr;
};

// The sort keys of a build's names. Each key starts at a multiple of 8 bytes and is followed by
// zeros up to the next one (fresh pages from the system are zero), so that any 8 bytes of a key
// can be read as one number. Keys lie in chunks of 4 MiB, each thread that makes keys filling
// chunks of its own through a Writer; a key is named by 32 bits, its chunk and its 8-byte slot
// there (32 GiB of keys at most: when they run out, names are ordered without keys).
class KeyStore {
public:
    static constexpr size_t ChunkBytes = size_t(1) << 22;
    static constexpr int SlotBits = 19; // 8-byte slots per chunk
    static constexpr uint32_t SlotMask = (uint32_t(1) << SlotBits) - 1;
    static constexpr uint32_t MaxChunks = uint32_t(1) << (32 - SlotBits);

    KeyStore() : chunks_(new std::atomic<uint8_t*>[MaxChunks]) {
        for (uint32_t c = 0; c < MaxChunks; ++c)
            chunks_[c].store(nullptr, std::memory_order_relaxed);
        uint32_t limit = keyChunkLimit.load();
        limit_ = limit ? std::min(limit, MaxChunks) : MaxChunks;
    }
    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;
    ~KeyStore() { Release(); }

    // Readable by any thread once the writer's thread has been joined.
    const uint8_t* Key(uint32_t ref) const {
        return chunks_[ref >> SlotBits].load(std::memory_order_relaxed) + (size_t(ref & SlotMask) << 3);
    }
    bool Failed() const { return failed_; }
    void Release() {
        for (uint32_t c = 0; c < MaxChunks; ++c)
            if (uint8_t* chunk = chunks_[c].exchange(nullptr)) VirtualFree(chunk, 0, MEM_RELEASE);
    }

    class Writer {
    public:
        explicit Writer(KeyStore& store) : store_(store) {}
        // Makes the name's key (a failed key counts as the empty key) and names it in ref. False
        // when the store has no room left.
        bool Add(std::wstring_view name, uint32_t& ref) {
            scratch_.clear();
            if (!NameSortKey(name, scratch_)) scratch_.push_back(0);
            const size_t bytes = (scratch_.size() + 7) & ~size_t(7);
            if (used_ + bytes > ChunkBytes && !NextChunk(bytes)) return false;
            std::memcpy(chunk_ + used_, scratch_.data(), scratch_.size());
            ref = (number_ << SlotBits) | static_cast<uint32_t>(used_ >> 3);
            used_ += bytes;
            return true;
        }

    private:
        bool NextChunk(size_t bytes) {
            uint32_t number = store_.chunkCount_.fetch_add(1);
            void* chunk = nullptr;
            if (bytes <= ChunkBytes && number < store_.limit_)
                chunk = VirtualAlloc(nullptr, ChunkBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
            if (!chunk) {
                store_.failed_ = true;
                return false;
            }
            store_.chunks_[number].store(static_cast<uint8_t*>(chunk), std::memory_order_relaxed);
            chunk_ = static_cast<uint8_t*>(chunk);
            number_ = number;
            used_ = 0;
            return true;
        }

        KeyStore& store_;
        uint8_t* chunk_ = nullptr;
        uint32_t number_ = 0;
        size_t used_ = ChunkBytes;
        std::vector<uint8_t> scratch_;
    };

private:
    std::unique_ptr<std::atomic<uint8_t*>[]> chunks_;
    std::atomic<uint32_t> chunkCount_{0};
    std::atomic<bool> failed_{false};
    uint32_t limit_ = MaxChunks;
};

// Each item's key, by item number (the segments' records one after the other), in blocks from the
// system.
class KeyRefs {
public:
    static constexpr int BlockBits = 20;
    // Room for the first count items; false when the system has no memory for it.
    bool Reserve(size_t count) {
        while (blocks_.size() << BlockBits < count) {
            SystemBlock block(sizeof(uint32_t) << BlockBits);
            if (!block.Data()) return false;
            blocks_.push_back(std::move(block));
        }
        return true;
    }
    uint32_t& operator[](size_t item) {
        return static_cast<uint32_t*>(
            blocks_[item >> BlockBits].Data())[item & ((size_t(1) << BlockBits) - 1)];
    }
    void Release() { blocks_.clear(); }

private:
    std::vector<SystemBlock> blocks_;
};

// While the scan goes on, makes the sort keys of each segment as it is published: the scanners
// mostly wait for the file system, so the keys cost the build next to nothing. made counts the
// items whose keys are made, from the first one on. Stops when the scan is over and every
// published segment has its keys, when cancelled, or when there is no room for more keys.
void MakeKeysDuringScan(State& s, KeyStore& keys, KeyRefs& refs, size_t& made) {
    RunningThread running;
    KeyStore::Writer writer(keys);
    size_t done = 0; // segments whose keys are made
    for (;;) {
        std::shared_ptr<Segment> segment;
        {
            std::unique_lock lock(s.segmentsMutex);
            s.segmentsChanged.wait(lock,
                                   [&] { return s.cancelled || s.scanOver || done < s.segments.size(); });
            if (s.cancelled || done == s.segments.size()) return; // cancelled, or the scan is over
            segment = s.segments[done];
        }
        if (!refs.Reserve(made + segment->records.size())) return;
        NameRoom room;
        const uint32_t count = static_cast<uint32_t>(segment->records.size());
        for (uint32_t r = 0, start = 0; r < count; start += segment->nameLengths[r++]) {
            if (r == segment->narrowCount) start = 0;
            uint32_t ref;
            if (s.cancelled || !writer.Add(segment->NameAt(r, start, room), ref)) return;
            refs[made++] = ref;
        }
        ++done;
    }
}

// Runs work(0) .. work(count - 1) at once, work(0) on this thread and each other part on a thread
// of its own, and returns when all are over. When no more threads are to be had, this thread does
// the remaining parts.
void RunOnThreads(size_t count, const std::function<void(size_t)>& work) {
    std::vector<std::thread> workers;
    size_t started = 1;
    try {
        for (; started < count; ++started)
            workers.emplace_back([&work, started] {
                RunningThread running;
                work(started);
            });
    } catch (...) {
        // The parts not started run here.
    }
    for (size_t t = started; t < count; ++t)
        work(t);
    work(0);
    for (auto& w : workers)
        w.join();
}

// One item of the global name order while ranks are computed: 8 bytes of its key (big-endian, so
// that comparing the numbers compares the bytes), its number and its key.
struct RankItem {
    uint64_t window;
    uint32_t item;
    uint32_t key;
};
static_assert(sizeof(RankItem) == 16);

// The 8 bytes of a key from offset at (a multiple of 8 that the key reaches) as one number.
inline uint64_t KeyWindow(const uint8_t* key, size_t at) {
    uint64_t bytes;
    std::memcpy(&bytes, key + at, sizeof(bytes));
    return __builtin_bswap64(bytes);
}

// Sorts items by window, items of equal windows keeping their order (always the order of their
// numbers here). Many items at once by a least-significant-digit radix sort over the bytes in which
// their windows differ; scratch is room for as many items, kept from one call for the next. Runs
// longer than a million items are sorted in place, so that the scratch stays small however the
// names fall.
void SortByWindow(RankItem* first, RankItem* last, SystemBlock& scratch, size_t& scratchSize) {
    constexpr size_t RadixItems = 1024, RadixMaxItems = size_t(1) << 20;
    const size_t count = static_cast<size_t>(last - first);
    if (count < RadixItems || count > RadixMaxItems) {
        std::sort(first, last, [](const RankItem& a, const RankItem& b) {
            return a.window != b.window ? a.window < b.window : a.item < b.item;
        });
        return;
    }
    uint64_t differ = 0;
    for (const RankItem* x = first; x < last; ++x)
        differ |= x->window ^ first->window;
    int digits[8], used = 0;
    for (int d = 0; d < 8; ++d)
        if ((differ >> (8 * d)) & 0xFF) digits[used++] = d;
    if (used == 0) return;
    if (scratchSize < count) {
        scratch = SystemBlock(count * sizeof(RankItem));
        if (!scratch.Data()) throw std::bad_alloc();
        scratchSize = count;
    }
    uint32_t counts[8][256] = {};
    for (const RankItem* x = first; x < last; ++x)
        for (int u = 0; u < used; ++u)
            ++counts[u][(x->window >> (8 * digits[u])) & 0xFF];
    RankItem* from = first;
    RankItem* to = static_cast<RankItem*>(scratch.Data());
    for (int u = 0; u < used; ++u) {
        uint32_t sum = 0;
        for (uint32_t& c : counts[u])
            sum += std::exchange(c, sum);
        const int shift = 8 * digits[u];
        for (const RankItem* x = from; x < from + count; ++x)
            to[counts[u][(x->window >> shift) & 0xFF]++] = *x;
        std::swap(from, to);
    }
    if (from != first) std::copy(from, from + count, first);
}

// Orders items whose windows hold the first 8 bytes of their keys by key, then by item number.
// Items are sorted by their windows; each run of equal windows whose keys go on is then sorted by
// the next 8 bytes, and so on: every step compares numbers held in the items, and each key is
// read a window at a time instead of at every comparison. Short runs compare the rest of their
// keys at once.
void SortByKeys(RankItem* first, RankItem* last, const KeyStore& keys, const std::atomic<bool>& cancelled) {
    constexpr ptrdiff_t ShortRun = 16;
    struct Run {
        RankItem* first;
        RankItem* last;
        size_t at; // the offset in the keys of the windows the items hold
    };
    std::vector<Run> runs{{first, last, 0}};
    SystemBlock scratch;
    size_t scratchSize = 0;
    while (!runs.empty() && !cancelled) {
        Run run = runs.back();
        runs.pop_back();
        SortByWindow(run.first, run.last, scratch, scratchSize);
        for (RankItem* a = run.first; a < run.last;) {
            RankItem* b = a + 1;
            while (b < run.last && b->window == a->window)
                ++b;
            // A window that ends in a 0 byte holds the ends of its keys: they are equal.
            if (b - a > 1 && (a->window & 0xFF) != 0) {
                const size_t at = run.at + 8;
                if (b - a <= ShortRun) {
                    std::sort(a, b, [&](const RankItem& x, const RankItem& y) {
                        int c = std::strcmp(reinterpret_cast<const char*>(keys.Key(x.key) + at),
                                            reinterpret_cast<const char*>(keys.Key(y.key) + at));
                        return c != 0 ? c < 0 : x.item < y.item;
                    });
                } else {
                    // The keys lie all over their chunks: each is asked for some items ahead.
                    constexpr ptrdiff_t Ahead = 16;
                    for (RankItem* x = a; x < b; ++x) {
                        if (b - x > Ahead) __builtin_prefetch(keys.Key(x[Ahead].key) + at);
                        x->window = KeyWindow(keys.Key(x->key), at);
                    }
                    runs.push_back({a, b, at});
                }
            }
            a = b;
        }
    }
}

// The global name ranks, ordered through sort keys at every size of the index: each name's key is
// made once (most of them by the key maker while the scan goes on), the items are spread into
// buckets by the first 8 bytes of their keys, and the threads order the buckets one at a time.
// While this runs, the keys take about 50 bytes per item here and the tables 20 more, all from
// the system and all given back before the index counts as complete.
void Finalize(State& s, KeyStore& keys, KeyRefs& refs, size_t made) {
    std::vector<std::shared_ptr<Segment>> segments;
    {
        std::lock_guard lock(s.segmentsMutex);
        segments = s.segments;
    }
    // Items are numbered through the segments in order; bases[g] is segment g's first.
    std::vector<size_t> bases(segments.size() + 1, 0);
    for (size_t g = 0; g < segments.size(); ++g) {
        segments[g]->ranks.assign(segments[g]->records.size(), 0);
        bases[g + 1] = bases[g] + segments[g]->records.size();
    }
    const size_t n = bases.back();
    if (n == 0) return;
    const size_t threads = n >= ParallelItems ? static_cast<size_t>(IndexBuildThreads()) : 1;
    auto segmentOf = [&](size_t item) {
        return static_cast<size_t>(std::upper_bound(bases.begin(), bases.end(), item) - bases.begin()) - 1;
    };
    auto nameOf = [&](size_t item, NameRoom& room) {
        const size_t g = segmentOf(item);
        return segments[g]->Name(static_cast<uint32_t>(item - bases[g]), room);
    };
    auto slice = [&](size_t from, size_t to, size_t t) {
        return std::pair{from + (to - from) * t / threads, from + (to - from) * (t + 1) / threads};
    };

    // The keys the scan left unmade (the last segments, or all of them when no key maker ran),
    // shared evenly between the threads.
    bool useKeys = !keys.Failed() && refs.Reserve(n);
    if (useKeys) {
        RunOnThreads(threads, [&](size_t t) {
            auto [begin, end] = slice(made, n, t);
            if (begin >= end) return;
            KeyStore::Writer writer(keys);
            NameRoom room;
            size_t g = segmentOf(begin), r = begin - bases[g];
            for (size_t i = begin; i < end && !s.cancelled; ++i, ++r) {
                while (r == segments[g]->records.size())
                    ++g, r = 0;
                if (!writer.Add(segments[g]->Name(static_cast<uint32_t>(r), room), refs[i])) return;
            }
        });
        useKeys = !keys.Failed();
    }
    if (s.cancelled) return;

    SystemBlock block(n * sizeof(RankItem));
    if (!block.Data()) throw std::bad_alloc();
    RankItem* items = static_cast<RankItem*>(block.Data());
    if (useKeys) {
        // Buckets by the keys' first 8 bytes, split where a sample of them says: each bucket is
        // ordered on its own and goes before the next, so no merging is needed.
        std::vector<uint64_t> splitters;
        if (threads > 1) {
            const size_t buckets = threads * 8, samples = buckets * 64;
            std::vector<uint64_t> sample(samples);
            for (size_t k = 0; k < samples; ++k)
                sample[k] = KeyWindow(keys.Key(refs[k * n / samples]), 0);
            std::sort(sample.begin(), sample.end());
            for (size_t b = 1; b < buckets; ++b)
                splitters.push_back(sample[b * samples / buckets]);
            splitters.erase(std::unique(splitters.begin(), splitters.end()), splitters.end());
        }
        const size_t buckets = splitters.size() + 1;
        auto bucketOf = [&](uint64_t window) {
            return static_cast<size_t>(std::upper_bound(splitters.begin(), splitters.end(), window) -
                                       splitters.begin());
        };
        std::vector<std::vector<size_t>> places(threads, std::vector<size_t>(buckets, 0));
        RunOnThreads(threads, [&](size_t t) {
            auto [begin, end] = slice(0, n, t);
            for (size_t i = begin; i < end; ++i)
                ++places[t][bucketOf(KeyWindow(keys.Key(refs[i]), 0))];
        });
        std::vector<size_t> bucketStart(buckets + 1, 0);
        for (size_t b = 0, at = 0; b < buckets; ++b) {
            bucketStart[b] = at;
            for (size_t t = 0; t < threads; ++t)
                at += std::exchange(places[t][b], at);
        }
        bucketStart[buckets] = n;
        RunOnThreads(threads, [&](size_t t) {
            auto [begin, end] = slice(0, n, t);
            for (size_t i = begin; i < end; ++i) {
                uint64_t window = KeyWindow(keys.Key(refs[i]), 0);
                items[places[t][bucketOf(window)]++] = {window, static_cast<uint32_t>(i), refs[i]};
            }
        });
        refs.Release();
        std::atomic<size_t> next{0};
        RunOnThreads(threads, [&](size_t) {
            for (size_t b; (b = next++) < buckets && !s.cancelled;)
                SortByKeys(items + bucketStart[b], items + bucketStart[b + 1], keys, s.cancelled);
        });
    } else {
        // No room for the keys: names are compared one by one, much more slowly.
        for (size_t i = 0; i < n; ++i)
            items[i] = {0, static_cast<uint32_t>(i), 0};
        auto less = [&](const RankItem& a, const RankItem& b) {
            NameRoom roomA, roomB;
            int c = CompareNames(nameOf(a.item, roomA), nameOf(b.item, roomB));
            return c != 0 ? c < 0 : a.item < b.item;
        };
        RunOnThreads(threads, [&](size_t t) {
            auto [begin, end] = slice(0, n, t);
            if (!s.cancelled) std::sort(items + begin, items + end, less);
        });
        for (size_t width = 1; width < threads && !s.cancelled; width *= 2)
            for (size_t lo = 0; lo + width < threads; lo += 2 * width)
                std::inplace_merge(items + slice(0, n, lo).first, items + slice(0, n, lo + width).first,
                                   items + slice(0, n, std::min(lo + 2 * width, threads) - 1).second, less);
    }
    if (s.cancelled) return;
    RunOnThreads(threads, [&](size_t t) {
        auto [begin, end] = slice(0, n, t);
        for (size_t p = begin; p < end; ++p) {
            size_t g = segmentOf(items[p].item);
            segments[g]->ranks[items[p].item - bases[g]] = static_cast<uint32_t>(p);
        }
    });
}

void Build(std::shared_ptr<State> state) {
    RunningThread running;
    State& s = *state;
    IndexBuild::NoteScanStart(s);
    auto start = std::chrono::steady_clock::now();
    int threads = IndexBuildThreads();
    KeyStore keys;
    KeyRefs refs;
    size_t made = 0; // items whose keys the key maker made
    std::thread keyMaker;
    try {
        keyMaker = std::thread([&s, &keys, &refs, &made] { MakeKeysDuringScan(s, keys, refs, made); });
    } catch (...) {
        // The keys are all made after the scan instead.
    }
    std::vector<std::thread> workers;
    try {
        for (int i = 1; i < threads; ++i)
            workers.emplace_back([state] { ScanLoop(*state); });
    } catch (...) {
        // Fewer scanners than asked for; the scan still completes.
    }
    ScanLoop(s);
    for (auto& w : workers)
        w.join();
    {
        std::lock_guard lock(s.segmentsMutex);
        s.scanOver = true;
    }
    s.segmentsChanged.notify_all();
    if (keyMaker.joinable()) keyMaker.join();
    {
        std::lock_guard lock(s.segmentsMutex);
        s.scanSeconds = SecondsSince(start);
    }
    if (!s.cancelled) Finalize(s, keys, refs, made);
    // The keys go back to the system before the index counts as complete.
    keys.Release();
    refs.Release();
    {
        std::lock_guard lock(s.segmentsMutex);
        if (!s.cancelled) {
            s.buildSeconds = SecondsSince(start);
            s.ranked = s.segments.size();
            s.complete = true;
            s.completeFlag = true;
        }
    }
    s.segmentsChanged.notify_all();
}

} // namespace

std::shared_ptr<TreeIndex> TreeIndex::Start(const std::wstring& root, bool watch) {
    auto state = std::make_shared<State>();
    state->root = root;
    state->AddFolder(L"", false, 0);
    state->queue.push_back(0);
    // The watch begins beside the build, which never waits for it: what changed before it listened
    // is read again once both are done.
    if (watch)
        IndexBuild::StartWatch(state);
    else
        state->unwatched = true;
    try {
        std::thread(Build, state).detach();
    } catch (...) {
        // Nothing can build it: a cancelled index never completes, and the cache starts another.
        state->Cancel();
    }
    return std::make_shared<TreeIndex>(state);
}

std::shared_ptr<TreeIndex> TreeIndex::FromItemsForTesting(const std::wstring& root,
                                                          const std::vector<FolderRecord>& folders,
                                                          const std::vector<TestItem>& items, bool complete,
                                                          double buildSeconds, uint64_t reportedItems) {
    auto state = std::make_shared<State>();
    state->root = root;
    PrivateSegment mine;
    for (const FolderRecord& f : folders) {
        const size_t cut = f.relativePath.rfind(L'\\');
        const std::wstring_view parentPath =
            cut == std::wstring_view::npos ? L"" : f.relativePath.substr(0, cut);
        uint32_t parent = 0;
        for (uint32_t n = 0; n < state->folderCount; ++n)
            if (state->Folder(n).relativePath == parentPath) parent = n;
        const uint32_t number = state->AddFolder(f.relativePath, f.hidden, parent);
        uint32_t subfolders = 0;
        for (const TestItem& item : items)
            subfolders += item.folder == number && (item.attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                          !(item.attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        mine.folders.push_back({number, subfolders});
    }
    std::vector<FolderRead> read = std::move(mine.folders);
    mine.folders.clear();
    for (const TestItem& item : items) {
        if (item.name.size() > MaxNameUnits) continue; // as a scan would
        ItemRecord r{item.size, item.modified, static_cast<uint16_t>(item.attributes & 0xFFFF)};
        mine.Add(r, item.folder, item.name);
        if (mine.records.size() >= SegmentRecords) Publish(*state, mine);
    }
    mine.folders = std::move(read);
    Publish(*state, mine);
    state->itemCount = reportedItems ? reportedItems : items.size();
    if (complete) {
        KeyStore keys;
        KeyRefs refs;
        Finalize(*state, keys, refs, 0);
        state->buildSeconds = buildSeconds;
        state->ranked = state->segments.size();
        state->complete = true;
        state->completeFlag = true;
    }
    return std::make_shared<TreeIndex>(state);
}

TreeIndex::TreeIndex(std::shared_ptr<State> state) : state_(std::move(state)) {}
TreeIndex::~TreeIndex() {
    state_->Cancel();
}

void TreeIndex::Cancel() {
    state_->Cancel();
}
bool TreeIndex::Cancelled() const {
    return state_->cancelled;
}

void TreeIndex::WaitForMore(uint64_t count, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::unique_lock lock(state_->segmentsMutex);
    state_->segmentsChanged.wait_until(
        lock, deadline, [&] { return state_->complete || state_->cancelled || state_->total > count; });
}

const std::wstring& TreeIndex::Root() const {
    return state_->root;
}
bool TreeIndex::Complete() const {
    return state_->completeFlag;
}
uint64_t TreeIndex::ItemCount() const {
    return state_->itemCount;
}
double TreeIndex::BuildSeconds() const {
    std::lock_guard lock(state_->segmentsMutex);
    return state_->buildSeconds;
}
double TreeIndex::ScanSeconds() const {
    std::lock_guard lock(state_->segmentsMutex);
    return state_->scanSeconds;
}

TreeIndex::Snapshot TreeIndex::Segments() const {
    std::lock_guard lock(state_->segmentsMutex);
    return {state_->segments, state_->total,   state_->complete,       state_->ranked,
            state_->version,  state_->removedRecords, state_->merges};
}

const FolderRecord& TreeIndex::Folder(uint32_t number) const {
    return state_->Folder(number);
}
TreeIndex::Folders TreeIndex::KeepFolders() const {
    return Folders(state_);
}
const FolderRecord& TreeIndex::Folders::Folder(uint32_t number) const {
    return state_->Folder(number);
}
uint32_t TreeIndex::FolderCount() const {
    return std::min(state_->folderCount.load(), MaxFolders);
}

size_t TreeIndex::MemoryBytes() const {
    size_t bytes = sizeof(State) + FolderChunkSlots * sizeof(std::atomic<FolderRecord*>);
    for (const auto& segment : Segments().segments)
        bytes += sizeof(Segment) + segment->records.capacity() * sizeof(ItemRecord) +
                 segment->nameLengths.capacity() + segment->narrowNames.capacity() +
                 segment->wideNames.capacity() * sizeof(wchar_t) +
                 segment->blockStarts.capacity() * sizeof(uint32_t) +
                 segment->folderRuns.capacity() * sizeof(FolderRun) +
                 segment->hiddenBits.capacity() * sizeof(uint64_t) +
                 segment->ranks.capacity() * sizeof(uint32_t) +
                 segment->folders.capacity() * sizeof(FolderRead);
    uint32_t folders = FolderCount();
    bytes +=
        size_t((folders + FolderChunkSize - 1) / FolderChunkSize) * FolderChunkSize * sizeof(FolderRecord);
    return bytes + state_->paths.Bytes();
}

} // namespace Zembra::Explorer
