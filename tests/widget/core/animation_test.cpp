#include "test_widgets.h"

#include "widget/core/animated_value.h"
#include "widget/core/animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

using namespace TestWidgets;

namespace {

// ---- The animator on a clock the test moves by hand ----

struct Recorder {
    std::vector<float> updates;
    int completions = 0;
    std::function<void(float)> Update() {
        return [this](float v) { updates.push_back(v); };
    }
    std::function<void()> Complete() {
        return [this] { ++completions; };
    }
};

struct AnimationCase {
    const char* name;
    float from, to;
    double duration;
    Easing easing;
    bool repeat;
    std::vector<double> steps; // seconds after the start
    bool finishAll;            // FinishAll after the steps
    std::vector<float> updates;
    int completions;
    bool runningAfter;
};

const AnimationCase AnimationCases[] = {
    // The easings, each sampled once on a 1-second animation from 0 to 1.
    {"linear at 0.3", 0, 1, 1, Easing::Linear, false, {0.3}, false, {0.3f}, 0, true},
    {"ease-out quad at 0.5", 0, 1, 1, Easing::EaseOutQuad, false, {0.5}, false, {0.75f}, 0, true},
    {"ease-out cubic at 0.5", 0, 1, 1, Easing::EaseOutCubic, false, {0.5}, false, {0.875f}, 0, true},
    {"ease-in-out cubic at 0.5", 0, 1, 1, Easing::EaseInOutCubic, false, {0.5}, false, {0.5f}, 0, true},
    {"ease-in-out cubic at 0.25", 0, 1, 1, Easing::EaseInOutCubic, false, {0.25}, false, {0.0625f}, 0, true},
    {"ease-in-out cubic at 0.75", 0, 1, 1, Easing::EaseInOutCubic, false, {0.75}, false, {0.9375f}, 0, true},
    {"ease-out quad at 0.1", 0, 1, 1, Easing::EaseOutQuad, false, {0.1}, false, {0.19f}, 0, true},
    {"an unknown easing is linear", 0, 1, 1, Easing(7), false, {0.4}, false, {0.4f}, 0, true},
    {"downwards", 10, 0, 1, Easing::EaseOutQuad, false, {0.5}, false, {2.5f}, 0, true},
    // The Part's cases.
    {"0 to 10 over 0.2 s: 5 halfway, 10 once at the end, then gone",
     0,
     10,
     0.2,
     Easing::Linear,
     false,
     {0.1, 0.25, 0.3},
     false,
     {5, 10},
     1,
     false},
    {"repeating: the fractional part, never ends",
     0,
     1,
     1,
     Easing::Linear,
     true,
     {2.25},
     false,
     {0.25f},
     0,
     true},
    {"FinishAll leaves a repeating animation running",
     0,
     1,
     1,
     Easing::Linear,
     true,
     {0.5},
     true,
     {0.5f},
     0,
     true},
    {"FinishAll ends the others", 0, 8, 1, Easing::Linear, false, {0.5}, true, {4, 8}, 1, false},
    {"a clock that goes backwards holds the start value",
     2,
     4,
     1,
     Easing::EaseOutCubic,
     false,
     {-0.5},
     false,
     {2},
     0,
     true},
    {"zero duration completes at once", 0, 10, 0, Easing::Linear, false, {0.5}, false, {10}, 1, false},
    {"negative duration completes at once", 3, 6, -1, Easing::Linear, false, {}, false, {6}, 1, false},
};

TEST(Animator, EasingsAndAnimationsOnAFakeClock) {
    for (const AnimationCase& c : AnimationCases) {
        SCOPED_TRACE(c.name);
        double now = 50;
        Animator animator([&] { return now; });
        Recorder r;
        const double start = now;
        uint64_t id =
            animator.Animate(c.from, c.to, c.duration, c.easing, r.Update(), r.Complete(), c.repeat);
        EXPECT_EQ(id == 0, c.duration <= 0 && !c.repeat);
        for (double t : c.steps) {
            now = start + t;
            animator.Step();
        }
        if (c.finishAll) animator.FinishAll();
        ASSERT_EQ(r.updates.size(), c.updates.size());
        for (size_t i = 0; i < c.updates.size(); ++i)
            EXPECT_NEAR(r.updates[i], c.updates[i], 1e-5) << "update " << i;
        EXPECT_EQ(r.completions, c.completions);
        EXPECT_EQ(animator.IsRunning(), c.runningAfter);
        EXPECT_EQ(animator.Count(), c.runningAfter ? 1u : 0u);
    }
}

TEST(Animator, EaseClampsItsInput) {
    EXPECT_EQ(Ease(Easing::EaseOutCubic, -2), 0);
    EXPECT_EQ(Ease(Easing::EaseInOutCubic, 3), 1);
    EXPECT_EQ(Ease(Easing::Linear, std::nan("")), 0);
}

TEST(Animator, CancellingFromACompletionCallbackTakesEffectInTheSameStep) {
    double now = 0;
    Animator animator([&] { return now; });
    Recorder early, late, first;
    // first comes before the one that cancels it, late after.
    uint64_t firstId = animator.Animate(0, 1, 1, Easing::Linear, first.Update(), first.Complete());
    uint64_t lateId = 0;
    animator.Animate(0, 1, 0.1, Easing::Linear, early.Update(), [&] {
        ++early.completions;
        animator.Cancel(lateId);
        animator.Cancel(firstId);
        animator.Cancel(12345);          // unknown: nothing
        EXPECT_EQ(animator.Count(), 3u); // marked, swept at the end of the step
    });
    lateId = animator.Animate(0, 1, 1, Easing::Linear, late.Update(), late.Complete());

    now = 0.5;
    EXPECT_FALSE(animator.Step());
    EXPECT_EQ(early.completions, 1);
    EXPECT_EQ(first.updates.size(), 1u); // it ran before the cancel
    EXPECT_TRUE(late.updates.empty());   // skipped although the step's copy still held it
    EXPECT_EQ(animator.Count(), 0u);
    now = 2;
    animator.Step();
    EXPECT_EQ(first.updates.size(), 1u);
    EXPECT_EQ(first.completions + late.completions, 0);

    // Cancelled outside a step: removed at once, callbacks never called.
    uint64_t id = animator.Animate(0, 1, 1, Easing::Linear, late.Update(), late.Complete());
    animator.Cancel(id);
    EXPECT_EQ(animator.Count(), 0u);
    EXPECT_TRUE(late.updates.empty());

    // An animation that cancels itself in its final update does not complete.
    Recorder self;
    uint64_t selfId = 0;
    selfId = animator.Animate(
        0, 1, 0.1, Easing::Linear, [&](float) { animator.Cancel(selfId); }, self.Complete());
    now = 3;
    animator.Step();
    EXPECT_EQ(self.completions, 0);
}

TEST(Animator, WakesOnlyWhenTheFirstAnimationStarts) {
    double now = 0;
    Animator animator([&] { return now; });
    int wakes = 0;
    animator.SetWake([&] { ++wakes; });
    uint64_t a = animator.Animate(0, 1, 1, Easing::Linear, {});
    EXPECT_EQ(wakes, 1);
    uint64_t b = animator.Animate(0, 1, 1, Easing::Linear, {});
    EXPECT_EQ(wakes, 1);
    animator.Animate(0, 1, 0, Easing::Linear, {}); // completes at once: nothing starts
    EXPECT_EQ(wakes, 1);
    animator.Cancel(a);
    animator.Cancel(b);
    animator.Animate(0, 1, 0.5, Easing::Linear, {});
    EXPECT_EQ(wakes, 2);
    now = 1;
    EXPECT_FALSE(animator.Step());
    animator.Animate(0, 1, 1, Easing::Linear, {}, {}, true);
    EXPECT_EQ(wakes, 3);
    // One started from a completion callback, when nothing else runs any more, wakes too: the
    // ended entry that is still listed until the step ends does not count.
    Animator second([&] { return now; });
    int secondWakes = 0;
    second.SetWake([&] { ++secondWakes; });
    second.Animate(0, 1, 0.1, Easing::Linear, {}, [&] { second.Animate(0, 1, 1, Easing::Linear, {}); });
    now = 2;
    second.Step();
    EXPECT_EQ(secondWakes, 2);
    EXPECT_TRUE(second.IsRunning());
}

// The memory of an object that a callback destroys is overwritten at once: anything the step does
// with it afterwards shows up as a changed byte (or a crash on a poisoned pointer).
template <class T> struct Poisonable {
    alignas(T) unsigned char storage[sizeof(T)];
    T* object = nullptr;
    template <class... Args> T* Make(Args&&... args) {
        return object = new (storage) T(std::forward<Args>(args)...);
    }
    void DestroyAndPoison() {
        object->~T();
        object = nullptr;
        std::memset(storage, 0xA5, sizeof storage);
    }
    bool StillPoisoned() const {
        for (unsigned char byte : storage)
            if (byte != 0xA5) return false;
        return true;
    }
};

TEST(Animator, AStepEndsAtOnceWhenACallbackDestroysTheAnimator) {
    double now = 0;
    Poisonable<Animator> p;
    Animator* animator = p.Make([&] { return now; });
    bool laterCalled = false;
    animator->Animate(0, 1, 1, Easing::Linear, [&](float) { p.DestroyAndPoison(); });
    animator->Animate(0, 1, 1, Easing::Linear, [&](float) { laterCalled = true; });
    now = 0.5;
    EXPECT_FALSE(animator->Step());
    EXPECT_FALSE(laterCalled);
    EXPECT_TRUE(p.StillPoisoned());

    // The same from a completion, and from FinishAll.
    Animator* second = p.Make([&] { return now; });
    second->Animate(0, 1, 0.1, Easing::Linear, {}, [&] { p.DestroyAndPoison(); });
    second->Animate(0, 1, 0.1, Easing::Linear, [&](float) { laterCalled = true; });
    now = 1;
    second->Step();
    EXPECT_FALSE(laterCalled);
    EXPECT_TRUE(p.StillPoisoned());

    Animator* third = p.Make([&] { return now; });
    third->Animate(0, 1, 1, Easing::Linear, [&](float) { p.DestroyAndPoison(); });
    third->Animate(0, 1, 1, Easing::Linear, [&](float) { laterCalled = true; });
    third->FinishAll();
    EXPECT_FALSE(laterCalled);
    EXPECT_TRUE(p.StillPoisoned());
}

// ---- The host ----

// Counts the frames the host asks its window for.
class FrameHost : public Host {
public:
    int renders = 0;
    void RequestRender() override { ++renders; }
};

// A widget with an animated value and an animated colour.
class Fader : public Probe {
public:
    AnimatedValue value{this, 0};
    AnimatedColor color{this, Color{0, 0, 0, 0}};
};

struct HostTree {
    double now = 10;
    std::unique_ptr<FrameHost> host = std::make_unique<FrameHost>();
    Widget* root = host->SetRoot(std::make_unique<Widget>());
    HostTree() {
        host->SetClock([this] { return now; });
        host->UpdateLayout();
        host->renders = 0;
    }
};

TEST(HostAnimation, TheLayoutPassStepsAnimationsAndAsksForFramesWhileTheyRun) {
    HostTree t;
    Fader* fader = Add<Fader>(*t.root);
    t.host->UpdateLayout();
    t.host->renders = 0;
    EXPECT_FALSE(t.host->RenderRequested());

    fader->value.AnimateTo(10, 1, Easing::Linear);
    EXPECT_EQ(t.host->renders, 1); // the wake: the first frame is not missed
    EXPECT_TRUE(fader->value.IsAnimating());
    EXPECT_EQ(fader->value.Value(), 0);

    t.now += 0.5;
    EXPECT_TRUE(t.host->UpdateLayout());
    EXPECT_NEAR(fader->value.Value(), 5, 1e-5);
    EXPECT_TRUE(t.host->RenderRequested()); // the next frame is on its way
    EXPECT_EQ(t.host->renders, 2);

    t.now += 0.6;
    t.host->UpdateLayout();
    EXPECT_EQ(fader->value.Value(), 10);
    EXPECT_FALSE(fader->value.IsAnimating());
    EXPECT_FALSE(t.host->RenderRequested()); // nothing runs: no more frames
    EXPECT_EQ(t.host->renders, 2);
    t.host->UpdateLayout();
    EXPECT_EQ(t.host->renders, 2);
}

TEST(HostAnimation, AValueWithoutAHostOrTimeJumps) {
    Fader loose;
    loose.value.AnimateTo(4, 1, Easing::Linear);
    EXPECT_EQ(loose.value.Value(), 4);
    EXPECT_FALSE(loose.value.IsAnimating());
    loose.color.AnimateTo({1, 0, 0, 1}, 1);
    EXPECT_EQ(loose.color.Current(), (Color{1, 0, 0, 1}));

    HostTree t;
    Fader* fader = Add<Fader>(*t.root);
    fader->value.AnimateTo(3, 0, Easing::Linear);
    EXPECT_EQ(fader->value.Value(), 3);
    fader->value.AnimateTo(3, 1, Easing::Linear); // already there
    EXPECT_FALSE(fader->value.IsAnimating());
    fader->value.Set(NAN);
    fader->value.AnimateTo(5, 1, Easing::Linear); // NaN differs from everything
    EXPECT_TRUE(fader->value.IsAnimating());
    fader->value.Set(1);
    EXPECT_FALSE(fader->value.IsAnimating());
    EXPECT_FALSE(t.host->Animator().IsRunning());
}

TEST(HostAnimation, ColoursFadeInWithTheTargetHueAndOutWithTheirOwn) {
    HostTree t;
    Fader* fader = Add<Fader>(*t.root);
    const Color red{1, 0, 0, 1};
    fader->color.AnimateTo(red, 1);
    EXPECT_EQ(fader->color.Current(), (Color{1, 0, 0, 0})); // red at no alpha, not black
    t.now += 0.5;
    t.host->UpdateLayout();
    Color mid = fader->color.Current();
    EXPECT_EQ(mid.r, 1); // no dark fringe on the way
    EXPECT_NEAR(mid.a, 0.875f, 1e-5);
    t.now += 1;
    t.host->UpdateLayout();
    EXPECT_EQ(fader->color.Current(), red);

    const Color clear{0, 0, 0, 0};
    fader->color.AnimateTo(clear, 1);
    t.now += 0.5;
    t.host->UpdateLayout();
    EXPECT_EQ(fader->color.Current().r, 1); // fading out keeps the hue
    const float progress = fader->color.Progress();
    fader->color.AnimateTo(clear, 1); // on its way there already: not restarted
    EXPECT_EQ(fader->color.Progress(), progress);
    t.now += 1;
    t.host->UpdateLayout();
    EXPECT_EQ(fader->color.Current().a, 0);
}

TEST(HostAnimation, LeavingTheTreeStopsAWidgetsAnimationsAndKeepsTheirState) {
    HostTree t;
    Fader* fader = Add<Fader>(*t.root);
    fader->value.AnimateTo(10, 1, Easing::Linear);
    fader->color.AnimateTo({0, 0, 1, 1}, 1);
    t.now += 0.5;
    t.host->UpdateLayout();

    std::unique_ptr<Widget> removed = t.root->RemoveChild(fader);
    EXPECT_FALSE(t.host->Animator().IsRunning());
    EXPECT_FALSE(fader->value.IsAnimating());
    EXPECT_FALSE(fader->color.IsAnimating());
    t.now += 2;
    t.host->UpdateLayout();
    EXPECT_NEAR(fader->value.Value(), 5, 1e-5);
    const float frozen = fader->color.Progress();
    EXPECT_LT(frozen, 1);

    // Back in the tree the same targets are taken up again from where they stopped: a colour
    // blend frozen half-way is not mistaken for a finished one.
    t.root->AddChild(std::move(removed));
    fader->value.AnimateTo(10, 1, Easing::Linear);
    fader->color.AnimateTo({0, 0, 1, 1}, 1);
    EXPECT_TRUE(fader->value.IsAnimating());
    EXPECT_TRUE(fader->color.IsAnimating());
    t.now += 2;
    t.host->UpdateLayout();
    EXPECT_EQ(fader->value.Value(), 10);
    EXPECT_EQ(fader->color.Current(), (Color{0, 0, 1, 1}));

    // A subtree that leaves takes its descendants' animations along; so does a new root.
    Widget* holder = Add<Widget>(*t.root);
    Fader* inner = Add<Fader>(*holder);
    inner->value.AnimateTo(1, 1, Easing::Linear);
    auto gone = t.root->RemoveChild(holder);
    EXPECT_FALSE(inner->value.IsAnimating());
    fader->value.AnimateTo(0, 1, Easing::Linear);
    t.host->SetRoot(std::make_unique<Widget>());
    EXPECT_FALSE(t.host->Animator().IsRunning());
}

TEST(HostAnimation, DestroyingAWidgetOrItsValueCancelsTheAnimation) {
    HostTree t;
    Fader* fader = Add<Fader>(*t.root);
    fader->value.AnimateTo(10, 1, Easing::Linear);
    t.root->ClearChildren();
    EXPECT_FALSE(t.host->Animator().IsRunning());

    // A value held outside its owner outlives it without animating.
    Probe* owner = Add(*t.root);
    auto value = std::make_unique<AnimatedValue>(owner, 0.0f);
    value->AnimateTo(1, 1, Easing::Linear);
    t.root->ClearChildren();
    EXPECT_EQ(value->Owner(), nullptr);
    EXPECT_FALSE(t.host->Animator().IsRunning());
    value->AnimateTo(2, 1, Easing::Linear);
    EXPECT_EQ(value->Value(), 2);
}

TEST(HostAnimation, ACallbackThatDestroysTheHostEndsTheLayoutPass) {
    double now = 0;
    Poisonable<FrameHost> p;
    FrameHost* host = p.Make();
    host->SetClock([&] { return now; });
    host->SetRoot(std::make_unique<Widget>());
    bool laterCalled = false;
    host->Animator().Animate(0, 1, 1, Easing::Linear, [&](float) { p.DestroyAndPoison(); });
    host->Animator().Animate(0, 1, 1, Easing::Linear, [&](float) { laterCalled = true; });
    now = 0.5;
    EXPECT_FALSE(host->UpdateLayout());
    EXPECT_FALSE(laterCalled);
    EXPECT_TRUE(p.StillPoisoned()); // neither the animator nor the host was written after
}

TEST(HostAnimation, TheHostClockAlsoDrivesItsTimers) {
    HostTree t;
    int fired = 0;
    t.root->SetTimer(
        1, [&] { ++fired; }, false);
    t.now += 0.5;
    t.host->RunTimers();
    EXPECT_EQ(fired, 0);
    t.now += 0.6;
    t.host->RunTimers();
    EXPECT_EQ(fired, 1);
}

} // namespace
