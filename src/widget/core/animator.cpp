#include "widget/core/animator.h"

#include "widget/core/clock.h"

#include <algorithm>
#include <cmath>

namespace Zembra::Widget {

double Ease(Easing easing, double t) {
    t = t > 0 ? std::min(t, 1.0) : 0.0;
    switch (easing) {
    case Easing::EaseOutQuad:
        return 1 - (1 - t) * (1 - t);
    case Easing::EaseOutCubic:
        return 1 - (1 - t) * (1 - t) * (1 - t);
    case Easing::EaseInOutCubic: {
        if (t < 0.5) return 4 * t * t * t;
        double u = 2 - 2 * t;
        return 1 - u * u * u / 2;
    }
    default:
        return t;
    }
}

Animator::Animator(std::function<double()> clock)
    : clock_(clock ? std::move(clock) : std::function<double()>(Zembra::Widget::Now)) {}

Animator::~Animator() = default;

void Animator::SetClock(std::function<double()> clock) {
    clock_ = clock ? std::move(clock) : std::function<double()>(Zembra::Widget::Now);
}

void Animator::SetWake(std::function<void()> wake) {
    wake_ = std::move(wake);
}

bool Animator::IsRunning() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return !e->done; });
}

uint64_t Animator::Animate(float from, float to, double duration, Easing easing,
                           std::function<void(float)> onUpdate, std::function<void()> onComplete,
                           bool repeat) {
    if (!(duration > 0) && !repeat) {
        const AliveGuard life = alive_.Guard();
        if (onUpdate) onUpdate(to);
        if (life.Alive() && onComplete) onComplete();
        return 0;
    }
    // "Empty" is judged by what runs: ended entries wait in the list only until the outermost step
    // sweeps them, and an animation started from a completion callback must still wake the host.
    const bool wasIdle = !IsRunning();
    auto entry = std::make_shared<Entry>();
    entry->id = nextId_++;
    entry->from = from;
    entry->to = to;
    entry->duration = duration;
    entry->easing = easing;
    entry->start = clock_();
    entry->repeat = repeat;
    entry->onUpdate = std::move(onUpdate);
    entry->onComplete = std::move(onComplete);
    entries_.push_back(entry);
    const uint64_t id = entry->id;
    if (wasIdle && wake_) {
        auto wake = wake_; // the wake may replace itself or destroy this animator
        wake();
    }
    return id;
}

void Animator::Cancel(uint64_t id) {
    if (id == 0) return;
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id; });
    if (it == entries_.end()) return;
    (*it)->done = true;
    (*it)->cancelled = true;
    // A step in progress still holds its copy; the outermost step sweeps the entry.
    if (!stepping_) entries_.erase(it);
}

bool Animator::Finish(Entry& e, const AliveGuard& life) {
    e.done = true;
    if (e.onUpdate) e.onUpdate(e.to);
    if (!life.Alive()) return false;
    // The final update may have cancelled its own animation: then it does not complete.
    if (!e.cancelled && e.onComplete) e.onComplete();
    return life.Alive();
}

void Animator::EndStep(bool outer) {
    if (!outer) return;
    stepping_ = false;
    std::erase_if(entries_, [](const auto& e) { return e->done; });
}

bool Animator::Step(double now) {
    const AliveGuard life = alive_.Guard();
    const bool outer = !stepping_;
    stepping_ = true;
    // Callbacks may add or cancel animations; the copy keeps every entry (and its callbacks) alive
    // while it is being called, even when the animator itself goes.
    const std::vector<std::shared_ptr<Entry>> copy = entries_;
    for (const auto& entry : copy) {
        Entry& e = *entry;
        if (e.done) continue;
        double t = e.duration > 0 ? (now - e.start) / e.duration : 1;
        if (!(t > 0)) t = 0; // a clock that goes backwards holds the start value
        if (e.repeat) {
            t -= std::floor(t);
        } else if (t >= 1) {
            if (!Finish(e, life)) return false;
            continue;
        }
        if (e.onUpdate) e.onUpdate(static_cast<float>(e.from + (e.to - e.from) * Ease(e.easing, t)));
        if (!life.Alive()) return false;
    }
    EndStep(outer);
    return !entries_.empty();
}

bool Animator::Step() {
    return Step(clock_());
}

void Animator::FinishAll() {
    const AliveGuard life = alive_.Guard();
    const bool outer = !stepping_;
    stepping_ = true;
    const std::vector<std::shared_ptr<Entry>> copy = entries_;
    for (const auto& entry : copy)
        if (!entry->done && !entry->repeat && !Finish(*entry, life)) return;
    EndStep(outer);
}

} // namespace Zembra::Widget
