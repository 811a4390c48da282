// The program's allocator for small blocks. Every operator new of up to 1 KiB is served from
// blocks of a few fixed sizes, each thread keeping a short list of free ones, so that building a
// search result with a hundred thousand rows costs a few milliseconds and not a lock and a free-list
// walk of the process heap per string. Larger blocks and over-aligned ones come from the C heap.
// Freed small blocks are kept for reuse and never given back to the system: the pools stay as large
// as the most small blocks the program ever held at once.
#pragma once

#include <cstddef>

namespace Zembra::SmallBlocks {

inline constexpr size_t Largest = 1024;

// The block holding p came from the small-block pools (not the C heap).
bool Owns(const void* p);
// The usable size of a small block, 0 for anything else.
size_t BlockSize(const void* p);

// Blocks that threads have freed and nobody has taken again: kept by threads, and shared.
struct Counts {
    size_t threadCached = 0; // in the calling thread's own lists
    size_t shared = 0;       // in the lists every thread takes from
};
Counts FreeBlocks(size_t size);

} // namespace Zembra::SmallBlocks
