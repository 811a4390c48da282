// The timers of one host: every widget timer of a window lives here and shares one system timer,
// which the host re-arms to the earliest due time after every change.
#pragma once

#include "platform/liveness.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Zembra::Widget {

class Widget;

class TimerTable {
public:
    // scheduleWakeup(seconds) asks the window to call RunTimers after that long; a negative value
    // means no timer is pending. clock reads the toolkit clock (a test may pass its own).
    explicit TimerTable(std::function<void(double)> scheduleWakeup, std::function<double()> clock = {});
    TimerTable(const TimerTable&) = delete;
    TimerTable& operator=(const TimerTable&) = delete;

    uint64_t SetTimer(Widget* owner, double seconds, std::function<void()> callback, bool repeat);
    void KillTimer(uint64_t id);
    // A widget that leaves its host takes its timers with it.
    void KillTimersOf(const Widget* owner);
    // Fires every due timer, in creation order. A callback may set or kill any timer, may even
    // destroy the host that owns this table, and may open a modal loop in which the other timers
    // fire (a repeating one is not fired again while its own callback runs).
    void RunTimers();

    // Replaces the clock (empty: the toolkit clock); pending timers keep their due times.
    void SetClock(std::function<double()> clock);

    size_t Count() const { return timers_.size(); }
    bool Has(uint64_t id) const;

private:
    struct Entry {
        uint64_t id;
        Widget* owner; // observed only, to drop the widget's timers when it leaves
        double due;
        double interval;
        bool repeat;
        std::function<void()> callback;
        bool running = false; // a repeating timer's callback has not returned yet
    };

    void Reschedule();
    void ScheduleFromNow(double now);

    std::vector<Entry> timers_;
    uint64_t nextTimerId_ = 1;
    std::function<void(double)> scheduleWakeup_;
    std::function<double()> clock_;
    Liveness alive_;
};

} // namespace Zembra::Widget
