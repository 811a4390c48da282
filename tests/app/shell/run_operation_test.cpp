#include "app/shell/run_operation.h"

#include "app/shell/running_operations.h"
#include "shell_test_support.h"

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
