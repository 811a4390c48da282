#include "platform/small_blocks.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace Zembra::SmallBlocks {

namespace {

// Block sizes: 16-byte steps up to 128, then four sizes per doubling up to 1 KiB.
constexpr uint32_t ClassSizes[] = {16,  32,  48,  64,  80,  96,  112, 128, 160, 192,
                                   224, 256, 320, 384, 448, 512, 640, 768, 896, 1024};
constexpr int ClassCount = sizeof(ClassSizes) / sizeof(ClassSizes[0]);

struct ClassTable {
    uint8_t bySixteenths[Largest / 16 + 1] = {};
    constexpr ClassTable() {
        int c = 0;
        for (uint32_t k = 0; k <= Largest / 16; ++k) {
            while (ClassSizes[c] < k * 16) ++c;
            bySixteenths[k] = static_cast<uint8_t>(c);
        }
    }
};
constexpr ClassTable Classes;

inline int ClassOf(size_t size) { return Classes.bySixteenths[(size + 15) / 16]; }

// Small blocks live in spans of 64 KiB, each cut into blocks of one size, inside regions of address
// space reserved up front and committed a span at a time.
constexpr size_t SpanBytes = 64 * 1024;
constexpr size_t RegionBytes = size_t(4) << 30;
constexpr size_t SpansPerRegion = RegionBytes / SpanBytes;
constexpr int MaxRegions = 16;

// A free block links to the next one of its chain. The first block of a chain in a shared list
// also links to the next chain, with its own chain's length in the top 16 bits: chains move between
// threads whole, without walking them (their blocks are seldom in the cache any more).
struct FreeBlock {
    FreeBlock* next;
    uintptr_t nextChain;
};
constexpr int LengthShift = 48;

struct SharedList {
    SRWLOCK lock;
    FreeBlock* chains;
    size_t count; // blocks in all chains
};

struct Regions {
    SRWLOCK lock;
    char* bases[MaxRegions];
    std::atomic<int> count;
    size_t spansUsed; // in the newest region
    uint8_t spanClass[MaxRegions][SpansPerRegion];
};

// Plain zero-initialised data: usable by the first operator new of the process, before any
// constructor has run, and never destroyed.
constinit SharedList shared[ClassCount] = {};
constinit Regions regions = {};

// Each thread's own free lists; limited so that a thread never sits on much memory.
struct ThreadLists {
    FreeBlock* head[ClassCount];
    uint32_t count[ClassCount];
};
// A thread whose lists were handed back at its exit frees straight to the shared lists.
ThreadLists* const Retired = reinterpret_cast<ThreadLists*>(uintptr_t(1));

uint32_t KeepLimit(int c) { return ClassSizes[c] <= 128 ? 256 : 65536 / ClassSizes[c]; }

constinit INIT_ONCE slotsOnce = INIT_ONCE_STATIC_INIT;
constinit DWORD tlsSlot = TLS_OUT_OF_INDEXES;
constinit DWORD flsSlot = FLS_OUT_OF_INDEXES;

int RegionOf(const void* p) {
    int n = regions.count.load(std::memory_order_acquire);
    for (int r = 0; r < n; ++r)
        if (static_cast<uintptr_t>(static_cast<const char*>(p) - regions.bases[r]) < RegionBytes) return r;
    return -1;
}

// A new span cut into free blocks of class c, chained; null when no address space is left.
FreeBlock* NewSpan(int c, size_t& blocks) {
    AcquireSRWLockExclusive(&regions.lock);
    int n = regions.count.load(std::memory_order_relaxed);
    if (n == 0 || regions.spansUsed == SpansPerRegion) {
        void* base = n < MaxRegions ? VirtualAlloc(nullptr, RegionBytes, MEM_RESERVE, PAGE_NOACCESS) : nullptr;
        if (!base) {
            ReleaseSRWLockExclusive(&regions.lock);
            return nullptr;
        }
        regions.bases[n] = static_cast<char*>(base);
        regions.spansUsed = 0;
        regions.count.store(++n, std::memory_order_release);
    }
    char* span = regions.bases[n - 1] + regions.spansUsed * SpanBytes;
    if (!VirtualAlloc(span, SpanBytes, MEM_COMMIT, PAGE_READWRITE)) {
        ReleaseSRWLockExclusive(&regions.lock);
        return nullptr;
    }
    regions.spanClass[n - 1][regions.spansUsed++] = static_cast<uint8_t>(c);
    ReleaseSRWLockExclusive(&regions.lock);

    const size_t size = ClassSizes[c];
    blocks = SpanBytes / size;
    for (size_t k = 0; k + 1 < blocks; ++k)
        reinterpret_cast<FreeBlock*>(span + k * size)->next = reinterpret_cast<FreeBlock*>(span + (k + 1) * size);
    reinterpret_cast<FreeBlock*>(span + (blocks - 1) * size)->next = nullptr;
    return reinterpret_cast<FreeBlock*>(span);
}

// A chain of free blocks of class c from the shared list, or a new span; null when none can be had.
FreeBlock* TakeShared(int c, size_t& length) {
    SharedList& list = shared[c];
    AcquireSRWLockExclusive(&list.lock);
    FreeBlock* chain = list.chains;
    if (chain) {
        list.chains = reinterpret_cast<FreeBlock*>(chain->nextChain & ((uintptr_t(1) << LengthShift) - 1));
        length = chain->nextChain >> LengthShift;
        list.count -= length;
    }
    ReleaseSRWLockExclusive(&list.lock);
    if (chain) return chain;
    return NewSpan(c, length);
}

void GiveShared(int c, FreeBlock* chain, size_t length) {
    SharedList& list = shared[c];
    AcquireSRWLockExclusive(&list.lock);
    chain->nextChain = reinterpret_cast<uintptr_t>(list.chains) | (uintptr_t(length) << LengthShift);
    list.chains = chain;
    list.count += length;
    ReleaseSRWLockExclusive(&list.lock);
}

// At a thread's exit: everything it kept goes to the shared lists.
void WINAPI RetireThread(void* value) {
    auto* lists = static_cast<ThreadLists*>(value);
    if (!lists || lists == Retired) return;
    TlsSetValue(tlsSlot, Retired);
    for (int c = 0; c < ClassCount; ++c)
        if (lists->head[c]) GiveShared(c, lists->head[c], lists->count[c]);
    HeapFree(GetProcessHeap(), 0, lists);
}

constinit std::atomic<bool> slotsMade{false};

BOOL CALLBACK MakeSlots(INIT_ONCE*, void*, void**) {
    tlsSlot = TlsAlloc();
    flsSlot = FlsAlloc(RetireThread);
    slotsMade.store(true, std::memory_order_release);
    return TRUE;
}

// The calling thread's lists, made on first use; null when the thread has none (slots missing,
// memory short, or the thread is ending).
ThreadLists* MyLists() {
    if (!slotsMade.load(std::memory_order_acquire)) InitOnceExecuteOnce(&slotsOnce, MakeSlots, nullptr, nullptr);
    if (tlsSlot == TLS_OUT_OF_INDEXES || flsSlot == FLS_OUT_OF_INDEXES) return nullptr;
    DWORD error = GetLastError(); // TlsGetValue clears it; operator new must not change it
    auto* lists = static_cast<ThreadLists*>(TlsGetValue(tlsSlot));
    if (!lists) {
        lists = static_cast<ThreadLists*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ThreadLists)));
        if (lists) {
            // The exit callback is asked for before the lists are used, so none are ever lost.
            if (!FlsSetValue(flsSlot, lists)) {
                HeapFree(GetProcessHeap(), 0, lists);
                lists = nullptr;
            } else {
                TlsSetValue(tlsSlot, lists);
            }
        }
    }
    SetLastError(error);
    return lists == Retired ? nullptr : lists;
}

void* Allocate(size_t size) {
    const int c = ClassOf(size);
    ThreadLists* lists = MyLists();
    size_t length = 0;
    if (!lists) {
        FreeBlock* block = TakeShared(c, length);
        if (block && block->next) GiveShared(c, block->next, length - 1);
        return block;
    }
    FreeBlock* block = lists->head[c];
    if (!block) {
        block = TakeShared(c, length);
        if (!block) return nullptr;
        lists->count[c] = static_cast<uint32_t>(length);
    }
    // The next block is asked for now: by the time it is handed out it is in the cache.
    FreeBlock* next = block->next;
    if (next) __builtin_prefetch(next, 1);
    lists->head[c] = next;
    --lists->count[c];
    return block;
}

void Release(void* p, int region) {
    const size_t span = static_cast<size_t>(static_cast<char*>(p) - regions.bases[region]) / SpanBytes;
    const int c = regions.spanClass[region][span];
    auto* block = static_cast<FreeBlock*>(p);
    ThreadLists* lists = MyLists();
    if (!lists) {
        block->next = nullptr;
        GiveShared(c, block, 1);
        return;
    }
    block->next = lists->head[c];
    lists->head[c] = block;
    if (++lists->count[c] <= KeepLimit(c)) return;
    // Too many kept: the newest half, still in the cache, goes to the shared list as one chain.
    const uint32_t half = KeepLimit(c) / 2;
    FreeBlock* last = block;
    for (uint32_t k = 1; k < half; ++k) last = last->next;
    lists->head[c] = last->next;
    last->next = nullptr;
    lists->count[c] -= half;
    GiveShared(c, block, half);
}

void* AllocateOrNull(size_t size) noexcept {
    if (size <= Largest) {
        if (void* p = Allocate(size)) return p;
    }
    return std::malloc(size ? size : 1);
}

void* AllocateOrThrow(size_t size) {
    for (;;) {
        if (void* p = AllocateOrNull(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void Free(void* p) noexcept {
    if (!p) return;
    int region = RegionOf(p);
    if (region >= 0)
        Release(p, region);
    else
        std::free(p);
}

void* AllocateAligned(size_t size, std::align_val_t alignment) noexcept {
    return _aligned_malloc(size ? size : 1, static_cast<size_t>(alignment));
}

} // namespace

bool Owns(const void* p) { return p && RegionOf(p) >= 0; }

size_t BlockSize(const void* p) {
    int region = p ? RegionOf(p) : -1;
    if (region < 0) return 0;
    const size_t span = static_cast<size_t>(static_cast<const char*>(p) - regions.bases[region]) / SpanBytes;
    return ClassSizes[regions.spanClass[region][span]];
}

Counts FreeBlocks(size_t size) {
    Counts counts;
    if (size > Largest) return counts;
    const int c = ClassOf(size);
    if (ThreadLists* lists = MyLists()) counts.threadCached = lists->count[c];
    AcquireSRWLockShared(&shared[c].lock);
    counts.shared = shared[c].count;
    ReleaseSRWLockShared(&shared[c].lock);
    return counts;
}

} // namespace Zembra::SmallBlocks

// The replaceable allocation functions of the whole program. Over-aligned requests keep to the C
// heap's aligned blocks, and the matching deletes free them there.
using Zembra::SmallBlocks::AllocateAligned;
using Zembra::SmallBlocks::AllocateOrNull;
using Zembra::SmallBlocks::AllocateOrThrow;
using Zembra::SmallBlocks::Free;

void* operator new(size_t size) { return AllocateOrThrow(size); }
void* operator new[](size_t size) { return AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }

void* operator new(size_t size, std::align_val_t alignment) {
    for (;;) {
        if (void* p = AllocateAligned(size, alignment)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}
void* operator new[](size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void operator delete(void* p, std::align_val_t) noexcept { _aligned_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { _aligned_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { _aligned_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { _aligned_free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { _aligned_free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { _aligned_free(p); }
