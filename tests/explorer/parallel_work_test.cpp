#include "explorer/parallel_work.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Zembra::Explorer;

TEST(ParallelWork, EveryPartRunsOnceEvenWhenTheWorkersAreBusy) {
    // Several callers at once, with more parts than workers, and parts that run parallel work of
    // their own: every part runs exactly once and every call returns.
    constexpr size_t Callers = 3, Parts = 20;
    std::vector<std::atomic<int>> runs(Callers * Parts * Parts);
    std::vector<std::thread> callers;
    for (size_t c = 0; c < Callers; ++c) {
        callers.emplace_back([&, c] {
            RunParallel(Parts, [&](size_t outer) {
                RunParallel(Parts, [&](size_t inner) { ++runs[(c * Parts + outer) * Parts + inner]; });
            });
        });
    }
    for (auto& caller : callers) caller.join();
    for (size_t k = 0; k < runs.size(); ++k) ASSERT_EQ(runs[k].load(), 1) << k;
    EXPECT_GE(ParallelWorkers(), 1u);
    EXPECT_LE(ParallelWorkers(), 7u);

    int alone = 0;
    RunParallel(1, [&](size_t t) { alone += int(t) + 1; });
    RunParallel(0, [&](size_t) { alone += 100; });
    EXPECT_EQ(alone, 1);
}

TEST(ParallelWork, AFailingPartEndsTheJobOnlyWhenEveryPartIsOver) {
    std::atomic<int> finished{0};
    EXPECT_THROW(RunParallel(4,
                             [&](size_t t) {
                                 if (t == 0) throw std::runtime_error("part 0");
                                 Sleep(20);
                                 ++finished;
                             }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 3);

    // A worker's failure reaches the caller too. The failing part runs on a worker: the caller
    // stays in its own part until a worker has failed, so it never takes that part back.
    finished = 0;
    std::atomic<bool> failedOnWorker{false};
    const DWORD caller = GetCurrentThreadId();
    EXPECT_THROW(RunParallel(3,
                             [&](size_t t) {
                                 if (t == 2 && GetCurrentThreadId() != caller) {
                                     failedOnWorker = true;
                                     throw std::runtime_error("part 2");
                                 }
                                 for (int wait = 0; t == 0 && !failedOnWorker && wait < 1000; ++wait) Sleep(10);
                                 ++finished;
                             }),
                 std::runtime_error);
    EXPECT_TRUE(failedOnWorker);
    EXPECT_EQ(finished.load(), 2);
}
