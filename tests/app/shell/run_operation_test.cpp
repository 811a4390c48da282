#include "app/shell/run_operation.h"

#include "app/shell/running_operations.h"
#include "shell_test_support.h"
#include "support/ui_loop.h"

#include <ole2.h>

#include <new>
#include <system_error>
#include <thread>

using App::Shell::RunningOperations;
using App::Shell::RunOperation;
using ShellTest::Await;

namespace {

class RunOperationTest : public ShellTest::ShellFixture {};

} // namespace

TEST_F(RunOperationTest, WorkRunsOnItsOwnThreadWithOleAndDoneOnTheUiThread) {
    DWORD uiThread = GetCurrentThreadId();
    DWORD workThread = 0;
    HRESULT oleOnWorker = E_FAIL;
    DWORD doneThread = 0;
    HANDLE counted = CreateEventW(nullptr, TRUE, FALSE, nullptr); // the work waits until it is counted
    std::optional<bool> outcome = Await([&](std::function<void(bool)> done) {
        RunOperation(
            [&] {
                WaitForSingleObject(counted, 10000);
                workThread = GetCurrentThreadId();
                // Already initialised by the worker: a second initialisation only counts up.
                oleOnWorker = OleInitialize(nullptr);
                if (SUCCEEDED(oleOnWorker)) OleUninitialize();
                return true;
            },
            [&, done](bool ok) {
                doneThread = GetCurrentThreadId();
                done(ok);
            });
        EXPECT_EQ(RunningOperations(), 1);
        SetEvent(counted);
    });
    CloseHandle(counted);
    EXPECT_EQ(outcome, ShellTest::Succeeded);
    EXPECT_NE(workThread, uiThread);
    EXPECT_EQ(oleOnWorker, S_FALSE);
    EXPECT_EQ(doneThread, uiThread);
    EXPECT_EQ(RunningOperations(), 0);
}

// A finished worker takes the next operation rather than ending: a worker's end could deadlock
// with this thread under the compatibility layer, and every operation after it then hung.
TEST_F(RunOperationTest, AFinishedWorkerTakesTheNextOperation) {
    DWORD first = 0, second = 0;
    EXPECT_EQ(
        Await([&](auto done) { RunOperation([&] { return (first = GetCurrentThreadId()) != 0; }, done); }),
        ShellTest::Succeeded);
    EXPECT_EQ(
        Await([&](auto done) { RunOperation([&] { return (second = GetCurrentThreadId()) != 0; }, done); }),
        ShellTest::Succeeded);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(second, first);
    HANDLE worker = OpenThread(SYNCHRONIZE, FALSE, first);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(WaitForSingleObject(worker, 0), DWORD(WAIT_TIMEOUT)) << "the worker is still there";
    CloseHandle(worker);

    // Two at once still run side by side, each on a worker of its own.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD a = 0, b = 0;
    int finished = 0;
    RunOperation(
        [&] {
            a = GetCurrentThreadId();
            return WaitForSingleObject(release, 30000) == WAIT_OBJECT_0;
        },
        [&](bool ok) { finished += ok; });
    RunOperation(
        [&] {
            b = GetCurrentThreadId();
            return true;
        },
        [&](bool ok) { finished += ok; });
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return finished == 1; }, 30))
        << "the second ran while the first waited";
    SetEvent(release);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return finished == 2 && RunningOperations() == 0; }, 30));
    CloseHandle(release);
    EXPECT_NE(a, b);
}

TEST_F(RunOperationTest, FailedWorkAndThrowingWorkReportFalse) {
    EXPECT_EQ(Await([](auto done) { RunOperation([] { return false; }, done); }), ShellTest::Failed);
    EXPECT_EQ(Await([](auto done) { RunOperation([]() -> bool { throw std::bad_alloc(); }, done); }),
              ShellTest::Failed);
    // Not a standard exception: still a failure, not the end of the process.
    EXPECT_EQ(Await([](auto done) { RunOperation([]() -> bool { throw 42; }, done); }), ShellTest::Failed);
    EXPECT_EQ(RunningOperations(), 0);
}

TEST_F(RunOperationTest, ThreadThatCannotStartReportsFalseAndLowersTheCounter) {
    bool workRan = false;
    auto refuse = [](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    std::optional<bool> outcome = Await([&](std::function<void(bool)> done) {
        auto reported = std::make_shared<bool>(false);
        RunOperation([&] { return workRan = true; },
                     [reported, done](bool ok) {
                         *reported = true;
                         done(ok);
                     },
                     refuse);
        // Reported later, like any result, never from inside the call.
        EXPECT_FALSE(*reported);
        EXPECT_EQ(RunningOperations(), 0);
    });
    EXPECT_EQ(outcome, ShellTest::Failed);
    EXPECT_FALSE(workRan);
}
