// Time-based interpolations of one float, advanced once per layout pass of a host. There is no
// timer per animation: while anything runs the host keeps asking for frames.
#pragma once

#include "platform/liveness.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Zembra::Widget {

// The shaping function of the progress t in [0, 1].
enum class Easing : int32_t {
    Linear = 0,         // t
    EaseOutQuad = 1,    // 1 - (1 - t)^2
    EaseOutCubic = 2,   // 1 - (1 - t)^3
    EaseInOutCubic = 3, // 4t^3 below 0.5, else 1 - (2 - 2t)^3 / 2
};

// f(t) after clamping t to [0, 1] (NaN counts as 0); any other easing value is linear.
double Ease(Easing easing, double t);

class Animator {
public:
    struct Entry {
        uint64_t id = 0;
        float from = 0;
        float to = 0;
        double duration = 0; // seconds
        Easing easing = Easing::Linear;
        double start = 0; // clock seconds at creation
        bool repeat = false;
        bool done = false;
        std::function<void(float)> onUpdate;
        std::function<void()> onComplete;
        bool cancelled = false; // done through Cancel: no callback may run any more
    };

    // clock: seconds; empty means the toolkit clock (Now).
    explicit Animator(std::function<double()> clock = {});
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // Starts an animation from from to to over duration seconds; 0 when nothing was scheduled (a
    // duration of 0 or less without repeat completes at once: onUpdate(to), then onComplete()).
    // A repeating animation uses the fractional part of its progress and never ends by itself.
    uint64_t Animate(float from, float to, double duration, Easing easing,
                     std::function<void(float)> onUpdate, std::function<void()> onComplete = {},
                     bool repeat = false);
    // Stops an animation without calling its callbacks; an unknown id does nothing.
    void Cancel(uint64_t id);
    // Advances every animation to now; true while entries remain. Callbacks may start, cancel or
    // step animations, and may destroy this animator (and the host that owns it): the step then
    // ends at once without touching either.
    bool Step(double now);
    bool Step();
    // Ends every animation that is neither done nor repeating at once (onUpdate(to),
    // onComplete()); repeating ones keep running.
    void FinishAll();
    // Some animation has not ended.
    bool IsRunning() const;
    // Called when an animation is added while none runs; the host requests a frame with it.
    void SetWake(std::function<void()> wake);
    void SetClock(std::function<double()> clock);
    double Now() const { return clock_(); }
    // Entries held, ended ones included while a step is in progress.
    size_t Count() const { return entries_.size(); }

private:
    // Ends one entry with its final update and completion; false when a callback destroyed this.
    bool Finish(Entry& e, const AliveGuard& life);
    void EndStep(bool outer);

    std::vector<std::shared_ptr<Entry>> entries_; // in creation order
    std::function<double()> clock_;
    uint64_t nextId_ = 1;
    std::function<void()> wake_;
    bool stepping_ = false;
    Liveness alive_;
};

} // namespace Zembra::Widget
