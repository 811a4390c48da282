#include "widget/core/timer_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Zembra::Widget::TimerTable;
using Zembra::Widget::Widget;

namespace {

// A table on a clock the test moves by hand, recording every wake-up request.
struct Fixture {
    double now = 100.0;
    std::vector<double> wakeups;
    std::vector<std::string> fired;
    TimerTable table{[this](double s) { wakeups.push_back(s); }, [this] { return now; }};

    std::function<void()> Record(std::string name) {
        return [this, name] { fired.push_back(name); };
    }
};

Widget* FakeWidget(uintptr_t n) { return reinterpret_cast<Widget*>(n); }

} // namespace

TEST(TimerTable, FiresDueTimersInCreationOrderAndReschedulesForTheRest) {
    Fixture f;
    f.table.SetTimer(nullptr, 0.5, f.Record("late"), false);
    f.table.SetTimer(nullptr, 0.2, f.Record("b"), false);
    f.table.SetTimer(nullptr, 0.1, f.Record("a"), false);
    ASSERT_EQ(f.wakeups.size(), 3u);
    EXPECT_NEAR(f.wakeups[0], 0.5, 1e-9);
    EXPECT_NEAR(f.wakeups[1], 0.2, 1e-9);
    EXPECT_NEAR(f.wakeups[2], 0.1, 1e-9);

    f.now += 0.3;
    f.table.RunTimers();
    EXPECT_EQ(f.fired, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(f.table.Count(), 1u);
    EXPECT_NEAR(f.wakeups.back(), 0.2, 1e-9);

    f.now += 1;
    f.table.RunTimers();
    EXPECT_EQ(f.fired.back(), "late");
    EXPECT_EQ(f.wakeups.back(), -1);
}

TEST(TimerTable, ZeroSecondTimersFireOnceAndZeroIntervalRepeatsAtMostEveryMillisecond) {
    Fixture f;
    f.table.SetTimer(nullptr, 0, f.Record("once"), false);
    uint64_t repeating = f.table.SetTimer(nullptr, 0, f.Record("repeat"), true);
    EXPECT_EQ(f.wakeups.back(), 0);

    f.table.RunTimers();
    f.table.RunTimers(); // same instant: the repeating timer is not due again yet
    EXPECT_EQ(f.fired, (std::vector<std::string>{"once", "repeat"}));
    EXPECT_NEAR(f.wakeups.back(), 0.001, 1e-9);

    f.now += 0.001;
    f.table.RunTimers();
    EXPECT_EQ(f.fired.size(), 3u);
    EXPECT_TRUE(f.table.Has(repeating));
}

TEST(TimerTable, CallbacksMayKillThemselvesOrOthersAndSetNewTimers) {
    Fixture f;
    uint64_t self = 0, victim = 0;
    self = f.table.SetTimer(
        nullptr, 0.1,
        [&] {
            f.fired.push_back("self");
            f.table.KillTimer(self);
            f.table.KillTimer(victim);
            f.table.SetTimer(nullptr, 5, f.Record("new"), false);
        },
        true);
    victim = f.table.SetTimer(nullptr, 0.1, f.Record("victim"), false);
    size_t wakeupsBefore = f.wakeups.size();

    f.now += 1;
    f.table.RunTimers();
    EXPECT_EQ(f.fired, (std::vector<std::string>{"self"}));
    ASSERT_GT(f.wakeups.size(), wakeupsBefore);
    EXPECT_NEAR(f.wakeups.back(), 5, 1e-9);

    f.now += 1;
    f.table.RunTimers();
    EXPECT_EQ(f.fired.size(), 1u);
    f.table.KillTimer(f.table.SetTimer(nullptr, 1, {}, false));
    EXPECT_EQ(f.table.Count(), 1u);
}

TEST(TimerTable, ACallbackThatDestroysTheHostEndsTheDispatch) {
    double now = 0;
    int wakeups = 0;
    bool laterFired = false;
    auto table = std::make_unique<TimerTable>([&](double) { ++wakeups; }, [&] { return now; });
    table->SetTimer(nullptr, 0, [&] { table.reset(); }, false);
    table->SetTimer(nullptr, 0, [&] { laterFired = true; }, false);
    int before = wakeups;
    table->RunTimers();
    EXPECT_EQ(table, nullptr);
    EXPECT_FALSE(laterFired);
    EXPECT_EQ(wakeups, before + 1); // armed before the callback, never after it
}

TEST(TimerTable, TimersFireInsideAModalLoopThatACallbackOpens) {
    // A callback that opens a modal loop (a menu, a message box) dispatches the table again from
    // inside itself: the other due timers fire there, once each.
    Fixture f;
    double armedForMenu = -2, armedInsideBox = -2;
    f.table.SetTimer(
        nullptr, 0.1,
        [&] {
            armedForMenu = f.wakeups.back();
            f.fired.push_back("menu");
            f.table.RunTimers();
        },
        false);
    f.table.SetTimer(nullptr, 0.1, f.Record("step"), false);
    f.table.SetTimer(nullptr, 0.35, f.Record("tick"), true);
    f.table.SetTimer(
        nullptr, 0.1,
        [&] {
            f.fired.push_back("box");
            f.now += 0.2; // the box waits past its own next due time
            f.table.RunTimers();
            armedInsideBox = f.wakeups.back();
        },
        true);
    f.now += 0.4;
    f.table.RunTimers();
    EXPECT_EQ(armedForMenu, 0); // the rest were due: the window timer was armed for them first
    // Each fired once: "tick" and "box" repeat, but the outer dispatch finds them fired already,
    // and "box" is not entered again while it waits in its own loop.
    EXPECT_EQ(f.fired, (std::vector<std::string>{"menu", "step", "tick", "box"}));
    EXPECT_NEAR(armedInsideBox, 0.15, 1e-9); // for "tick", not for the waiting "box"
    EXPECT_EQ(f.table.Count(), 2u);
}

TEST(TimerTable, AWidgetLeavingTakesOnlyItsOwnTimers) {
    Fixture f;
    f.table.SetTimer(FakeWidget(8), 0, f.Record("gone"), true);
    f.table.SetTimer(FakeWidget(16), 0, f.Record("kept"), true);
    f.table.SetTimer(FakeWidget(8), 0, f.Record("gone too"), false);
    f.table.KillTimersOf(FakeWidget(8));
    f.table.KillTimersOf(nullptr);
    EXPECT_EQ(f.table.Count(), 1u);
    f.table.RunTimers();
    EXPECT_EQ(f.fired, (std::vector<std::string>{"kept"}));
}
