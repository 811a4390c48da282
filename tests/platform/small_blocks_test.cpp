#include "platform/small_blocks.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace SmallBlocks = Zembra::SmallBlocks;

namespace {

TEST(SmallBlocks, EverySizeGetsABlockThatHoldsIt) {
    // Up to the largest small size the pools serve; past it, and for over-aligned requests, the C heap.
    for (size_t size : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(128), size_t(129),
                        size_t(500), size_t(1023), size_t(1024)}) {
        void* p = ::operator new(size);
        EXPECT_TRUE(SmallBlocks::Owns(p)) << size;
        EXPECT_GE(SmallBlocks::BlockSize(p), std::max<size_t>(size, 1)) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
        std::memset(p, 0xAB, size);
        ::operator delete(p);
    }
    void* large = ::operator new(1025);
    EXPECT_FALSE(SmallBlocks::Owns(large));
    EXPECT_EQ(SmallBlocks::BlockSize(large), 0u);
    ::operator delete(large);

    void* aligned = ::operator new(64, std::align_val_t(256));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 256, 0u);
    EXPECT_FALSE(SmallBlocks::Owns(aligned));
    ::operator delete(aligned, std::align_val_t(256));

    // A freed block is handed out again before anything new is cut.
    void* first = ::operator new(40);
    ::operator delete(first);
    void* again = ::operator new(48);
    EXPECT_EQ(again, first);
    ::operator delete(again);
}

TEST(SmallBlocks, AllocationLeavesTheLastErrorAlone) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    auto text = std::make_unique<std::wstring>(200, L'x'); // a new thread-list lookup on the way
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Blocks made on some threads and freed on others, all at once: no block is ever handed out twice
// (each one's contents stay what its owner wrote until the owner frees it).
TEST(SmallBlocks, ThreadsShareBlocksWithoutHandingOneOutTwice) {
    constexpr int Producers = 3, PerProducer = 40000;
    std::atomic<int> corrupted{0};
    auto check = [&](std::string* s) {
        if (s->find_first_not_of(s->front()) != std::string::npos) ++corrupted;
        delete s;
    };
    auto produce = [&](int t, std::vector<std::string*>& kept) {
        for (int i = 0; i < PerProducer; ++i) {
            size_t length = 20 + (i * 7 + t * 13) % 900;
            kept.push_back(new std::string(length, static_cast<char>('a' + (i + t) % 26)));
            if (i % 3 == 0) { // some are freed at once, by their own thread
                check(kept.back());
                kept.pop_back();
            }
        }
    };
    std::vector<std::vector<std::string*>> first(Producers), second(Producers);
    std::vector<std::thread> threads;
    for (int t = 0; t < Producers; ++t) threads.emplace_back(produce, t, std::ref(first[t]));
    for (auto& thread : threads) thread.join();
    threads.clear();
    // Then other threads free them, while yet others keep allocating.
    for (int t = 0; t < Producers; ++t) {
        threads.emplace_back([&, t] {
            for (std::string* s : first[t]) check(s);
        });
        threads.emplace_back(produce, t, std::ref(second[t]));
    }
    for (auto& thread : threads) thread.join();
    for (auto& kept : second)
        for (std::string* s : kept) check(s);
    EXPECT_EQ(corrupted.load(), 0);
}

TEST(SmallBlocks, AThreadsKeptBlocksAreSharedWhenItEnds) {
    constexpr size_t Size = 1000; // a size no other test here uses
    size_t keptByThread = 0;
    std::thread([&] {
        std::vector<void*> blocks;
        for (int i = 0; i < 40; ++i) blocks.push_back(::operator new(Size));
        for (void* p : blocks) ::operator delete(p);
        keptByThread = SmallBlocks::FreeBlocks(Size).threadCached;
    }).join();
    EXPECT_GT(keptByThread, 0u);
    // Everything the thread kept went to the shared list at its exit.
    EXPECT_GE(SmallBlocks::FreeBlocks(Size).shared, keptByThread);
}

} // namespace
