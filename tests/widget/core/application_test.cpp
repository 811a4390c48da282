/*
 * Drives the toolkit's Application singleton on the test thread. One test calls Init with a class
 * name that collides with a window class registered beforehand. The fixture tests rely on
 * SetUpTestSuite initializing the application once. They check that Post runs work on the UI
 * thread in each poster's order, that work posted by work waits behind queued messages, and that
 * nested RunUntil loops keep posting order, timers and quit requests. TestWindow gives tests a
 * hidden window whose WM_USER-range messages and widget timer they can observe. TearDown removes
 * any WM_QUIT left behind so it cannot reach the next test's loop.
 */
#include "widget/core/application.h"

#include "support/test_window.h"
#include "support/ui_loop.h"
#include "widget/core/timer_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Zembra::Widget::Application;
using Zembra::Widget::TimerTable;

namespace {

// A hidden window of the test's own: messages from WM_USER on go to onUser, and its widget timer
// runs a timer table, as a toolkit window's does.
class TestWindow : public TestSupport::TestWindow {
public:
    // The handler returns true only for the widget timer it ran. Every other message returns
    // false, including the ones passed to onUser.
    TestWindow() {
        onMessage = [this](UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
            if (msg == WM_TIMER && wParam == Zembra::Widget::WidgetTimerId && timers) {
                // The widget timer is killed before RunTimers, so each arming fires once. The
                // table's schedule callback arms it again while timers remain. The last test
                // relies on this: once every timer is gone, it finds no system timer left to kill.
                KillTimer(hwnd, wParam);
                timers->RunTimers();
                return true;
            }
            // Only messages in the half-open range from WM_USER to WM_APP reach onUser.
            if (msg >= WM_USER && msg < WM_APP && onUser) onUser(msg, wParam);
            return false;
        };
    }

    std::function<void(UINT, WPARAM)> onUser;
    // This is not owned. A test that sets it keeps the TimerTable alive for as long as this
    // window's widget timer can fire.
    TimerTable* timers = nullptr;
};

// Removes every WM_QUIT waiting in this thread's queue, whether left by Quit or by
// PostQuitMessage. Otherwise a later test's loop would read it as its own quit.
void DropPendingQuit() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

class ApplicationLoop : public ::testing::Test {
protected:
    // Runs once for the whole suite. If initialization fails, the ASSERT fails the suite's setup.
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::InitTestApplication()); }
    void TearDown() override { DropPendingQuit(); }
};

} // namespace

TEST(ApplicationInit, ReportsFailureWhenTheMessageWindowCannotBeMade) {
    auto& app = Application::Instance();
    // Init can only be seen failing before any Init has succeeded, so a process that already
    // initialized the application skips this test.
    if (app.Initialized()) GTEST_SKIP() << "runs in a process of its own (as ctest runs it)";
    // Another window class already holds the name the message window needs.
    WNDCLASSEXW foreign = {};
    foreign.cbSize = sizeof(foreign);
    foreign.lpfnWndProc = DefWindowProcW;
    foreign.hInstance = GetModuleHandleW(nullptr);
    // The message window's class is the option className plus ".Message", as the later test reads
    // back. Taking "Taken.Message" here makes Init with className Taken fail.
    foreign.lpszClassName = L"Taken.Message";
    ASSERT_NE(RegisterClassExW(&foreign), 0);
    Zembra::Widget::ApplicationOptions bad;
    bad.prewarmGraphics = false;
    bad.className = L"Taken";
    EXPECT_FALSE(app.Init(bad));
    EXPECT_FALSE(app.Initialized());
    EXPECT_EQ(app.MessageWindow(), nullptr);

    // Work posted meanwhile waits and runs once a later Init succeeds.
    bool ran = false;
    // Post is static and accepted before any successful Init. The item waits and runs after the
    // later Init, as the pump below shows.
    Application::Post([&] { ran = true; });
    ASSERT_TRUE(TestSupport::InitTestApplication());
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return ran; }));
}

TEST_F(ApplicationLoop, InitOnceThenNothingChanges) {
    auto& app = Application::Instance();
    HWND window = app.MessageWindow();
    ASSERT_NE(window, nullptr);
    // Init records the calling thread as the UI thread, and every posted item is expected to run
    // there.
    EXPECT_EQ(app.UiThreadId(), GetCurrentThreadId());
    Zembra::Widget::ApplicationOptions other;
    other.className = L"Other";
    // A second Init returns true but applies nothing. The window, the stored options and the
    // window class all stay as the first Init made them.
    EXPECT_TRUE(app.Init(other));
    EXPECT_EQ(app.MessageWindow(), window);
    EXPECT_EQ(app.Options().className, L"ZuviroVodazezuTest");
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    EXPECT_STREQ(className, L"ZuviroVodazezuTest.Message");
}

TEST_F(ApplicationLoop, PostsFromManyThreadsRunOnceEachInOrderOnTheUiThread) {
    // 10 threads times 2000 posts makes 20000 items. Each thread's items must run in the order
    // that thread posted them, while items from different threads may interleave.
    constexpr int Threads = 10, PerThread = 2000;
    std::vector<std::vector<int>> seen(Threads);
    std::atomic<int> total{0};
    bool offThread = false;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i)
                Application::Post([&, t, i] {
                    if (GetCurrentThreadId() != Application::Instance().UiThreadId()) offThread = true;
                    // Each seen vector and offThread are touched only by work items, which are
                    // expected to run one at a time on the UI thread.
                    seen[t].push_back(i);
                    ++total;
                });
        });
    }
    for (auto& w : workers) w.join();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return total == Threads * PerThread; }));
    // With total already at 20000, this extra 0.05 s pump would push the count above 20000 if any
    // item ran a second time.
    TestSupport::PumpUntil([] { return false; }, 0.05); // nothing runs twice
    EXPECT_EQ(total, Threads * PerThread);
    EXPECT_FALSE(offThread);
    for (int t = 0; t < Threads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(PerThread));
        for (int i = 0; i < PerThread; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

TEST_F(ApplicationLoop, WorkPostedByWorkRunsInALaterDrainBehindWaitingMessages) {
    TestWindow window;
    std::vector<std::string> order;
    // The WM_USER message is posted during the first drain and "second" is posted after it, yet
    // "second" lands after "message". So work posted while a drain runs waits for a later drain,
    // behind messages already queued.
    window.onUser = [&](UINT, WPARAM) { order.push_back("message"); };
    Application::Post([&] {
        order.push_back("first");
        PostMessageW(window.hwnd, WM_USER, 0, 0);
        Application::Post([&] { order.push_back("second"); });
    });
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "message", "second"}));
}

TEST_F(ApplicationLoop, WorkThatRepostsItselfDoesNotStarveInput) {
    TestWindow window;
    bool messageSeen = false, stop = false;
    int runs = 0;
    // spin posts itself again on every run. The WM_USER message must still be seen within 5 s,
    // which shows a drain does not keep running newly posted items forever.
    std::function<void()> spin = [&] {
        ++runs;
        if (!stop) Application::Post(spin);
    };
    window.onUser = [&](UINT, WPARAM) { messageSeen = true; };
    Application::Post(spin);
    PostMessageW(window.hwnd, WM_USER, 0, 0);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return messageSeen; }, 5));
    stop = true;
    // Once stop is set, this pump lets the last reposted spin run out before the test ends.
    TestSupport::PumpUntil([] { return false; }, 0.05);
    EXPECT_GE(runs, 1);
}

TEST_F(ApplicationLoop, WorkRunsInTheOrderPostedEvenWhenAnItemOpensAModalLoop) {
    // The first item waits in a modal loop (a message box) for work it posts itself: the item
    // posted before that one runs first, inside the loop.
    auto& app = Application::Instance();
    TestWindow ticker;
    SetTimer(ticker.hwnd, 99, 50, nullptr); // wakes the loop to see its deadline
    std::vector<std::string> order;
    Application::Post([&] {
        order.push_back("box");
        Application::Post([&] { order.push_back("newer"); });
        const ULONGLONG deadline = GetTickCount64() + 5000; // a loop that never ends fails instead
        // The nested loop runs inside the "box" item. "older" was queued before "box" started, so
        // it runs first inside the loop, followed by "newer", which "box" posted itself. That
        // yields box, older, newer.
        app.RunUntil([&] { return order.size() == 3 || GetTickCount64() > deadline; });
    });
    Application::Post([&] { order.push_back("older"); });
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"box", "older", "newer"}));
}

TEST_F(ApplicationLoop, WindowTimersFireInsideAModalLoopThatATimerOpened) {
    TestWindow window;
    // The table's schedule callback arms this window's widget timer for s seconds, and the
    // window's handler runs the table when that timer fires.
    TimerTable table([&](double s) { Zembra::Widget::ScheduleWindowTimer(window.hwnd, s); });
    window.timers = &table;
    SetTimer(window.hwnd, 99, 50, nullptr); // wakes the loop to see its deadline
    bool stepRan = false, modalEnded = false, stepRanInside = false;
    // Two one-shot timers with zero delay. The first opens a nested RunUntil that waits for the
    // second. stepRanInside being true shows the second fired while the first callback was still
    // on the stack.
    table.SetTimer(
        nullptr, 0,
        [&] {
            const ULONGLONG deadline = GetTickCount64() + 5000;
            Application::Instance().RunUntil([&] { return stepRan || GetTickCount64() > deadline; });
            stepRanInside = stepRan;
            modalEnded = true;
        },
        false);
    table.SetTimer(nullptr, 0, [&] { stepRan = true; }, false);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return modalEnded; }));
    EXPECT_TRUE(stepRanInside);
}

TEST_F(ApplicationLoop, QuitDuringAModalLoopTakesEffectWhenTheModalLoopEnds) {
    auto& app = Application::Instance();
    bool done = false, modalResult = false, afterModal = false, quitSeenInModal = false;
    Application::Post([&] {
        // Quit(7) runs inside the nested loop. That loop still runs the next item and returns true
        // for its own predicate. Only then does the outer Run return 7.
        Application::Post([&] { app.Quit(7); });
        Application::Post([&] {
            quitSeenInModal = true;
            done = true;
        });
        modalResult = app.RunUntil([&] { return done; });
        afterModal = true;
    });
    EXPECT_EQ(app.Run(), 7);
    EXPECT_TRUE(quitSeenInModal);
    EXPECT_TRUE(modalResult);
    EXPECT_TRUE(afterModal);
    EXPECT_EQ(app.ExitCode(), 7);
}

TEST_F(ApplicationLoop, AForeignQuitMessageEndsNestedLoopsAndIsPostedAgain) {
    auto& app = Application::Instance();
    bool modalResult = true, modalReturned = false;
    Application::Post([&] {
        PostQuitMessage(5);
        // The foreign WM_QUIT ends this nested loop with false, then ends Run. Afterwards it is
        // found in the queue again carrying its code 5.
        modalResult = app.RunUntil([] { return false; });
        modalReturned = true;
    });
    app.Run();
    EXPECT_TRUE(modalReturned);
    EXPECT_FALSE(modalResult);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(ApplicationLoop, AModalLoopEndsWhenItsOwnerWindowIsDestroyed) {
    TestWindow owner;
    HWND hwnd = owner.hwnd;
    Application::Post([hwnd] { DestroyWindow(hwnd); });
    // The second argument names an owner window. Destroying it ends the loop with false even
    // though the predicate never holds.
    EXPECT_FALSE(Application::Instance().RunUntil([] { return false; }, hwnd));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(ApplicationLoop, PumpPendingRunsWhatIsQueuedWithoutWaiting) {
    int ran = 0;
    Application::Post([&] { ++ran; });
    Application::Post([&] { ++ran; });
    Application::Instance().PumpPending();
    EXPECT_EQ(ran, 2);
    // With the queue empty, PumpPending returns without waiting.
    Application::Instance().PumpPending(); // nothing queued: returns at once
    EXPECT_EQ(ran, 2);
}

TEST_F(ApplicationLoop, WindowTimersFireThroughTheSharedSystemTimer) {
    TestWindow window;
    TimerTable table([&](double s) { Zembra::Widget::ScheduleWindowTimer(window.hwnd, s); });
    window.timers = &table;
    int once = 0, repeats = 0;
    uint64_t repeating = 0;
    // A zero-delay one-shot timer, and a 0.01 s repeating timer that kills itself from inside its
    // own third callback.
    table.SetTimer(nullptr, 0, [&] { ++once; }, false);
    repeating = table.SetTimer(
        nullptr, 0.01,
        [&] {
            if (++repeats == 3) table.KillTimer(repeating);
        },
        true);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return repeats == 3; }));
    // The extra 0.1 s pump would catch a fourth repeat or a second run of the one-shot timer.
    // Count 0 shows the one-shot timer was removed after it fired.
    TestSupport::PumpUntil([] { return false; }, 0.1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(table.Count(), 0u);
    // With no timer left the window's system timer is gone too.
    EXPECT_FALSE(KillTimer(window.hwnd, Zembra::Widget::WidgetTimerId));
}
