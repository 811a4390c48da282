#include "widget/core/timer_table.h"

#include "widget/core/clock.h"

#include <algorithm>

namespace Zembra::Widget {

TimerTable::TimerTable(std::function<void(double)> scheduleWakeup, std::function<double()> clock)
    : scheduleWakeup_(std::move(scheduleWakeup)), clock_(clock ? std::move(clock) : std::function<double()>(Now)) {}

uint64_t TimerTable::SetTimer(Widget* owner, double seconds, std::function<void()> callback, bool repeat) {
    uint64_t id = nextTimerId_++;
    timers_.push_back({id, owner, clock_() + seconds, seconds, repeat, std::move(callback)});
    Reschedule();
    return id;
}

void TimerTable::KillTimer(uint64_t id) {
    std::erase_if(timers_, [id](const Entry& e) { return e.id == id; });
    Reschedule();
}

void TimerTable::KillTimersOf(const Widget* owner) {
    if (!owner) return;
    std::erase_if(timers_, [owner](const Entry& e) { return e.owner == owner; });
    Reschedule();
}

bool TimerTable::Has(uint64_t id) const {
    return std::any_of(timers_.begin(), timers_.end(), [id](const Entry& e) { return e.id == id; });
}

void TimerTable::Reschedule() {
    if (inTimerDispatch_) return;
    ScheduleFromNow(clock_());
}

void TimerTable::ScheduleFromNow(double now) {
    if (!scheduleWakeup_) return;
    if (timers_.empty()) {
        scheduleWakeup_(-1);
        return;
    }
    double due = std::min_element(timers_.begin(), timers_.end(), [](const Entry& a, const Entry& b) {
                     return a.due < b.due;
                 })->due;
    scheduleWakeup_(std::max(0.0, due - now));
}

void TimerTable::RunTimers() {
    std::weak_ptr<bool> alive = alive_;
    inTimerDispatch_ = true;
    double now = clock_();
    std::vector<uint64_t> dueIds;
    for (const Entry& e : timers_)
        if (e.due <= now) dueIds.push_back(e.id);

    for (uint64_t id : dueIds) {
        auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Entry& e) { return e.id == id; });
        if (it == timers_.end()) continue; // killed by an earlier callback
        std::function<void()> callback = it->callback;
        if (it->repeat)
            it->due = now + std::max(it->interval, 0.001);
        else
            timers_.erase(it);
        callback();
        // The callback may have destroyed the host, and this table with it.
        if (alive.expired()) return;
    }
    inTimerDispatch_ = false;
    ScheduleFromNow(clock_());
}

} // namespace Zembra::Widget
