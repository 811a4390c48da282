#include "explorer/tree_index.h"

#include "explorer/name_order.h"
#include "explorer/paths.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace Zembra::Explorer {

namespace {

constexpr uint32_t FolderChunkSize = 4096;
constexpr uint32_t FolderChunkSlots = 16384;
constexpr uint32_t MaxFolders = FolderChunkSize * FolderChunkSlots;
constexpr size_t SegmentRecords = 8192;
constexpr size_t SegmentReserve = 8448;
constexpr uint64_t PublishMs = 100;
constexpr uint64_t SortKeyItemLimit = 6000000;
constexpr uint64_t ParallelItems = 50000;

std::atomic<int> buildThreadSetting{0};
std::atomic<int> searchThreadSetting{0};
std::atomic<int> threadsRunning{0};

int HardwareThreads() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 8); }

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Counts a thread of an index build for as long as it runs.
struct RunningThread {
    RunningThread() { ++threadsRunning; }
    ~RunningThread() { --threadsRunning; }
};

// Links that lead somewhere else in the name space (symbolic links, junctions, mount points) are
// listed but never followed, and neither is a reparse point of a kind we do not know: some systems
// report links with no tag at all, and following one back to its parent never ends. Folders that
// only store their data elsewhere (cloud files, deduplication, compression) are real folders.
bool FollowReparseFolder(DWORD tag) {
    if (tag & 0x20000000) return false; // name surrogate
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
    default: return false;
    }
}

} // namespace

void SetIndexBuildThreads(int threads) { buildThreadSetting = std::max(threads, 0); }
void SetSearchThreads(int threads) { searchThreadSetting = std::max(threads, 0); }
int IndexBuildThreads() {
    int setting = buildThreadSetting.load();
    return setting > 0 ? setting : HardwareThreads();
}
int SearchThreadsFor(uint64_t items) {
    int setting = searchThreadSetting.load();
    if (setting > 0) return setting;
    return items < ParallelItems ? 1 : HardwareThreads();
}
int IndexThreadsRunning() { return threadsRunning.load(); }

struct TreeIndex::State {
    std::wstring root;
    std::atomic<bool> cancelled{false};
    std::atomic<uint64_t> itemCount{0};

    // Folders: chunks are allocated when first needed and never move, so a record's address is
    // stable while others are added.
    std::unique_ptr<std::atomic<FolderRecord*>[]> chunks{new std::atomic<FolderRecord*>[FolderChunkSlots]};
    std::mutex chunkMutex;
    std::atomic<uint32_t> folderCount{0};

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

    State() {
        for (uint32_t i = 0; i < FolderChunkSlots; ++i) chunks[i].store(nullptr, std::memory_order_relaxed);
    }
    ~State() {
        for (uint32_t i = 0; i < FolderChunkSlots; ++i) delete[] chunks[i].load();
    }

    FolderRecord& Folder(uint32_t n) { return chunks[n / FolderChunkSize].load()[n % FolderChunkSize]; }

    // A new folder number with its record, or MaxFolders when the table is full.
    uint32_t AddFolder(FolderRecord record) {
        record.keyPart = EntryKeyFolderPart(record.relativePath);
        uint32_t n = folderCount.fetch_add(1);
        if (n >= MaxFolders) return MaxFolders;
        std::atomic<FolderRecord*>& chunk = chunks[n / FolderChunkSize];
        if (!chunk.load()) {
            std::lock_guard lock(chunkMutex);
            if (!chunk.load()) chunk.store(new FolderRecord[FolderChunkSize]);
        }
        Folder(n) = std::move(record);
        return n;
    }

    void Cancel() {
        cancelled = true;
        { std::lock_guard lock(queueMutex); }
        queueChanged.notify_all();
        { std::lock_guard lock(segmentsMutex); }
        segmentsChanged.notify_all();
    }
};

namespace {

using State = TreeIndex::State;

struct PrivateSegment {
    std::vector<ItemRecord> records;
    std::vector<wchar_t> names;
    PrivateSegment() {
        records.reserve(SegmentReserve);
        names.reserve(SegmentReserve * 32);
    }
};

void Publish(State& s, PrivateSegment& mine) {
    if (mine.records.empty()) return;
    // The segment gets buffers of exactly its size; the thread keeps its own, grown once, for the
    // next segment. Growing and dropping buffers for every segment would leave the freed ones
    // scattered through the heap for as long as the index lives.
    auto segment = std::make_shared<Segment>();
    segment->records.assign(mine.records.begin(), mine.records.end());
    segment->names.assign(mine.names.begin(), mine.names.end());
    mine.records.clear();
    mine.names.clear();
    for (const ItemRecord& r : segment->records)
        segment->hiddenCount += (r.attributes & FILE_ATTRIBUTE_HIDDEN) || r.inHiddenFolder;
    size_t count = segment->records.size();
    {
        std::lock_guard lock(s.segmentsMutex);
        s.segments.push_back(std::move(segment));
        s.total += count;
    }
    s.segmentsChanged.notify_all();
}

void ScanFolder(State& s, uint32_t number, PrivateSegment& mine, std::vector<uint32_t>& found) {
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
        if (length > 0xFFFF) continue;
        bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        ItemRecord r;
        r.size = isFolder ? 0 : (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        r.modified = (int64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        r.nameOffset = static_cast<uint32_t>(mine.names.size());
        r.folder = number;
        r.nameLength = static_cast<uint16_t>(length);
        r.attributes = static_cast<uint16_t>(data.dwFileAttributes & 0xFFFF);
        r.inHiddenFolder = folder.hidden ? 1 : 0;
        mine.names.insert(mine.names.end(), name, name + length);
        mine.records.push_back(r);
        ++items;
        bool follow = isFolder && (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                                   FollowReparseFolder(data.dwReserved0));
        if (follow) {
            FolderRecord child;
            // Exactly as long as it needs to be: the index keeps one for every folder.
            if (!folder.relativePath.empty()) {
                child.relativePath.reserve(folder.relativePath.size() + 1 + length);
                child.relativePath.append(folder.relativePath).append(1, L'\\');
            }
            child.relativePath.append(name, length);
            child.hidden = folder.hidden || (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
            uint32_t childNumber = s.AddFolder(std::move(child));
            if (childNumber < MaxFolders) found.push_back(childNumber);
        }
    } while (!s.cancelled && FindNextFileW(find, &data));
    FindClose(find);
    s.itemCount += items;
}

void ScanLoop(State& s) {
    RunningThread running;
    PrivateSegment mine;
    std::vector<uint32_t> found;
    uint64_t lastPublish = GetTickCount64();
    std::unique_lock lock(s.queueMutex);
    for (;;) {
        if (s.queue.empty() && !mine.records.empty()) {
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
        if (mine.records.size() >= SegmentRecords || (!mine.records.empty() && now - lastPublish >= PublishMs)) {
            Publish(s, mine);
            lastPublish = now;
        }
        lock.lock();
    }
    lock.unlock();
    Publish(s, mine);
    s.queueChanged.notify_all();
}

// Sort keys made while the scan goes on: the keys of the first segments, in segment order, back
// to back, and where each record's key starts. Both only grow, in large blocks that go back to the
// system when the build is over.
struct KeyStore {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> offsets;
    size_t segments = 0; // segments whose keys are here
};

// Appends the sort key of name to buffer (a failed key counts as the empty key); returns where it
// starts.
uint32_t AppendKey(std::wstring_view name, std::vector<uint8_t>& buffer) {
    const auto offset = static_cast<uint32_t>(buffer.size());
    if (!NameSortKey(name, buffer)) buffer.push_back(0);
    return offset;
}

// While the scan goes on, makes the sort keys of each segment as it is published: the scanners
// mostly wait for the file system, so the keys cost the build next to nothing. Stops when the scan
// is over and every published segment has its keys, when cancelled, or when the index grows past
// the size that is ordered without keys.
void MakeKeysDuringScan(State& s, KeyStore& store) {
    RunningThread running;
    store.bytes.reserve(size_t(1) << 20);
    store.offsets.reserve(size_t(1) << 18);
    for (;;) {
        std::shared_ptr<Segment> segment;
        {
            std::unique_lock lock(s.segmentsMutex);
            s.segmentsChanged.wait(lock, [&] {
                return s.cancelled || s.scanOver || store.segments < s.segments.size();
            });
            if (s.cancelled || s.total > SortKeyItemLimit) return;
            if (store.segments == s.segments.size()) return; // the scan is over
            segment = s.segments[store.segments];
        }
        for (const ItemRecord& record : segment->records) {
            if (s.cancelled) return;
            store.offsets.push_back(AppendKey(segment->Name(record), store.bytes));
        }
        ++store.segments;
    }
}

// One item of the global name order while ranks are computed. Keys live in buffers that grow while
// keys are added, so they are found by buffer and offset.
struct RankItem {
    uint64_t prefix; // first 8 bytes of the key, big-endian
    uint32_t buffer;
    uint32_t offset;
    uint32_t segment;
    uint32_t record;
};

void Finalize(State& s, KeyStore& store) {
    std::vector<std::shared_ptr<Segment>> segments;
    {
        std::lock_guard lock(s.segmentsMutex);
        segments = s.segments;
    }
    size_t n = 0;
    for (auto& segment : segments) {
        segment->ranks.assign(segment->records.size(), 0);
        n += segment->records.size();
    }
    const bool useKeys = n <= SortKeyItemLimit;
    const size_t threads = n >= ParallelItems ? static_cast<size_t>(IndexBuildThreads()) : 1;
    // Buffers 0 .. threads-1 are the threads' own; the last one holds the keys made during the scan.
    std::vector<std::vector<uint8_t>> buffers(threads + 1);
    const uint32_t storeBuffer = static_cast<uint32_t>(threads);
    const size_t made = useKeys ? store.offsets.size() : 0; // one offset per record of the finished segments
    buffers[storeBuffer] = std::move(store.bytes);

    std::vector<RankItem> items;
    items.reserve(n);
    for (uint32_t g = 0; g < segments.size(); ++g)
        for (uint32_t r = 0; r < segments[g]->records.size(); ++r) {
            size_t i = items.size();
            items.push_back({0, storeBuffer, i < made ? store.offsets[i] : 0, g, r});
        }
    store.offsets = {};

    auto name = [&](const RankItem& item) {
        const Segment& g = *segments[item.segment];
        return g.Name(g.records[item.record]);
    };
    auto less = [&](const RankItem& a, const RankItem& b) {
        int c = 0;
        if (useKeys) {
            c = CompareSortKeys(a.prefix, buffers[a.buffer].data() + a.offset, b.prefix,
                                buffers[b.buffer].data() + b.offset);
        } else {
            c = CompareNames(name(a), name(b));
        }
        if (c != 0) return c < 0;
        if (a.segment != b.segment) return a.segment < b.segment;
        return a.record < b.record;
    };
    auto work = [&](size_t t) {
        RunningThread running;
        size_t begin = n * t / threads, end = n * (t + 1) / threads;
        if (useKeys) {
            // The keys the scan left unmade: the last segments, or all of them when no key maker ran.
            std::vector<uint8_t>& buffer = buffers[t];
            size_t from = std::max(begin, made);
            if (from < end) buffer.reserve((end - from) * 64);
            for (size_t i = from; i < end && !s.cancelled; ++i) {
                items[i].buffer = static_cast<uint32_t>(t);
                items[i].offset = AppendKey(name(items[i]), buffer);
            }
            for (size_t i = begin; i < end && !s.cancelled; ++i)
                items[i].prefix = SortKeyPrefix(buffers[items[i].buffer].data() + items[i].offset);
        }
        if (!s.cancelled) std::sort(items.begin() + begin, items.begin() + end, less);
    };
    std::vector<std::thread> workers;
    size_t started = 1;
    try {
        for (; started < threads; ++started) workers.emplace_back(work, started);
    } catch (...) {
        // No more threads to be had: this thread does the remaining slices.
    }
    for (size_t t = started; t < threads; ++t) work(t);
    work(0);
    for (auto& w : workers) w.join();
    if (s.cancelled) return;

    for (size_t width = 1; width < threads; width *= 2) {
        for (size_t lo = 0; lo + width < threads; lo += 2 * width) {
            size_t mid = lo + width, hi = std::min(lo + 2 * width, threads);
            std::inplace_merge(items.begin() + n * lo / threads, items.begin() + n * mid / threads,
                               items.begin() + n * hi / threads, less);
        }
    }
    for (size_t p = 0; p < n; ++p) segments[items[p].segment]->ranks[items[p].record] = static_cast<uint32_t>(p);
}

void Build(std::shared_ptr<State> state) {
    RunningThread running;
    State& s = *state;
    auto start = std::chrono::steady_clock::now();
    int threads = IndexBuildThreads();
    KeyStore keys;
    std::thread keyMaker;
    try {
        keyMaker = std::thread([&s, &keys] { MakeKeysDuringScan(s, keys); });
    } catch (...) {
        // The keys are all made after the scan instead.
    }
    std::vector<std::thread> workers;
    try {
        for (int i = 1; i < threads; ++i) workers.emplace_back([state] { ScanLoop(*state); });
    } catch (...) {
        // Fewer scanners than asked for; the scan still completes.
    }
    ScanLoop(s);
    for (auto& w : workers) w.join();
    {
        std::lock_guard lock(s.segmentsMutex);
        s.scanOver = true;
    }
    s.segmentsChanged.notify_all();
    if (keyMaker.joinable()) keyMaker.join();
    s.scanSeconds = SecondsSince(start);
    if (!s.cancelled) Finalize(s, keys);
    {
        std::lock_guard lock(s.segmentsMutex);
        if (!s.cancelled) {
            s.buildSeconds = SecondsSince(start);
            s.complete = true;
            s.completeFlag = true;
        }
    }
    s.segmentsChanged.notify_all();
}

} // namespace

std::shared_ptr<TreeIndex> TreeIndex::Start(const std::wstring& root) {
    auto state = std::make_shared<State>();
    state->root = root;
    state->AddFolder(FolderRecord{});
    state->queue.push_back(0);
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
    for (const FolderRecord& f : folders) state->AddFolder(f);
    PrivateSegment mine;
    for (const TestItem& item : items) {
        ItemRecord r{item.size,
                     item.modified,
                     static_cast<uint32_t>(mine.names.size()),
                     item.folder,
                     static_cast<uint16_t>(item.name.size()),
                     static_cast<uint16_t>(item.attributes & 0xFFFF),
                     static_cast<uint8_t>(state->Folder(item.folder).hidden ? 1 : 0)};
        mine.names.insert(mine.names.end(), item.name.begin(), item.name.end());
        mine.records.push_back(r);
        if (mine.records.size() >= SegmentRecords) Publish(*state, mine);
    }
    Publish(*state, mine);
    state->itemCount = reportedItems ? reportedItems : items.size();
    if (complete) {
        KeyStore keys;
        Finalize(*state, keys);
        state->buildSeconds = buildSeconds;
        state->complete = true;
        state->completeFlag = true;
    }
    return std::make_shared<TreeIndex>(state);
}

TreeIndex::TreeIndex(std::shared_ptr<State> state) : state_(std::move(state)) {}
TreeIndex::~TreeIndex() { state_->Cancel(); }

void TreeIndex::Cancel() { state_->Cancel(); }
bool TreeIndex::Cancelled() const { return state_->cancelled; }

void TreeIndex::WaitForMore(uint64_t count, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::unique_lock lock(state_->segmentsMutex);
    state_->segmentsChanged.wait_until(lock, deadline, [&] {
        return state_->complete || state_->cancelled || state_->total > count;
    });
}

const std::wstring& TreeIndex::Root() const { return state_->root; }
bool TreeIndex::Complete() const { return state_->completeFlag; }
uint64_t TreeIndex::ItemCount() const { return state_->itemCount; }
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
    return {state_->segments, state_->total, state_->complete};
}

const FolderRecord& TreeIndex::Folder(uint32_t number) const { return state_->Folder(number); }
uint32_t TreeIndex::FolderCount() const { return std::min(state_->folderCount.load(), MaxFolders); }

size_t TreeIndex::MemoryBytes() const {
    size_t bytes = sizeof(State) + FolderChunkSlots * sizeof(std::atomic<FolderRecord*>);
    for (const auto& segment : Segments().segments)
        bytes += sizeof(Segment) + segment->records.capacity() * sizeof(ItemRecord) +
                 segment->names.capacity() * sizeof(wchar_t) + segment->ranks.capacity() * sizeof(uint32_t);
    uint32_t folders = FolderCount();
    bytes += size_t((folders + FolderChunkSize - 1) / FolderChunkSize) * FolderChunkSize * sizeof(FolderRecord);
    for (uint32_t f = 0; f < folders; ++f) {
        size_t capacity = state_->Folder(f).relativePath.capacity();
        if (capacity > 7) bytes += (capacity + 1) * sizeof(wchar_t); // beyond the string's own buffer
    }
    return bytes;
}

} // namespace Zembra::Explorer
