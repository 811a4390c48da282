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

void TimerTable::SetClock(std::function<double()> clock) {
    clock_ = clock ? std::move(clock) : std::function<double()>(Now);
    Reschedule();
}

void TimerTable::Reschedule() { ScheduleFromNow(clock_()); }

void TimerTable::ScheduleFromNow(double now) {
    if (!scheduleWakeup_) return;
    // A repeating timer whose callback still runs (it opened a modal loop) waits for it to return;
    // counting it would wake the loop again and again.
    double due = -1;
    for (const Entry& e : timers_)
        if (!e.running && (due < 0 || e.due < due)) due = e.due;
    scheduleWakeup_(due < 0 ? -1 : std::max(0.0, due - now));
}

void TimerTable::RunTimers() {
    const AliveGuard alive = alive_.Guard();
    const double now = clock_();
    std::vector<uint64_t> dueIds;
    for (const Entry& e : timers_)
        if (e.due <= now && !e.running) dueIds.push_back(e.id);

    auto find = [this](uint64_t id) {
        return std::find_if(timers_.begin(), timers_.end(), [id](const Entry& e) { return e.id == id; });
    };
    for (uint64_t id : dueIds) {
        auto it = find(id);
        // Killed by an earlier callback, or fired already by a dispatch nested in one (a modal loop).
        if (it == timers_.end() || it->due > now || it->running) continue;
        std::function<void()> callback = it->callback;
        if (it->repeat) {
            it->due = now + std::max(it->interval, 0.001);
            it->running = true;
        } else {
            timers_.erase(it);
        }
        // The window timer is armed for the rest before the callback runs: a callback may open a
        // modal loop (a menu, a message box), and the other timers must go on firing inside it.
        ScheduleFromNow(clock_());
        callback();
        // The callback may have destroyed the host, and this table with it.
        if (!alive.Alive()) return;
        it = find(id);
        if (it != timers_.end()) it->running = false;
    }
    ScheduleFromNow(clock_());
}

} // namespace Zembra::Widget
