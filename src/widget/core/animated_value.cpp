/*
 * Implements widget properties that move to new values over time. Each property registers with its
 * owning widget, asks the host's animator for an animation, and repaints the widget on every tick.
 * AnimatedValue tweens its float directly, whereas AnimatedColor animates a progress from 0 to 1
 * and blends two stored colours by it. The completion callback clears the animation id, so a
 * non-zero id means an animation is running.
 */
#include "widget/core/animated_value.h"

#include "widget/core/host.h"
#include "widget/core/widget.h"

#include <algorithm>

namespace Zembra::Widget {

namespace Detail {

// Registration lets the widget call OwnerDestroyed before the property goes; the destructor
// removes the entry again.
AnimatedProperty::AnimatedProperty(Widget* o) : owner(o) {
    if (owner) owner->animatedValues.push_back(this);
}

AnimatedProperty::~AnimatedProperty() {
    CancelAnimation();
    if (owner) std::erase(owner->animatedValues, this);
}

void AnimatedProperty::CancelAnimation() {
    // Cancels on the animator that started the animation, which may no longer be the owner's
    // current host animator.
    if (animator && animationId) animator->Cancel(animationId);
    animator = nullptr;
    animationId = 0;
}

void AnimatedProperty::OwnerDestroyed() {
    CancelAnimation();
    owner = nullptr;
}

Animator* AnimatedProperty::HostAnimator() const {
    Host* host = owner ? owner->GetHost() : nullptr;
    return host ? &host->Animator() : nullptr;
}

void AnimatedProperty::Repaint() const {
    if (owner) owner->Invalidate();
}

} // namespace Detail

// ---- AnimatedValue ----

AnimatedValue::AnimatedValue(Widget* o, float initial) : AnimatedProperty(o), value(initial) {}

void AnimatedValue::AnimateTo(float target, double seconds, Easing easing) {
    CancelAnimation();
    Animator* hostAnimator = HostAnimator();
    // Writing !(value == target) lets a NaN value or target animate, since NaN never compares
    // equal.
    if (hostAnimator && seconds > 0 && !(value == target)) {
        animator = hostAnimator;
        animationId = animator->Animate(
            value, target, seconds, easing,
            [this](float v) {
                value = v;
                Repaint();
            },
            [this] { animationId = 0; });
        return;
    }
    value = target;
    Repaint();
}

void AnimatedValue::Set(float x) {
    CancelAnimation();
    value = x;
    Repaint();
}

// ---- AnimatedColor ----

namespace {
constexpr float Transparent = 0.001f;

Color Blend(Color a, Color b, float p) {
    return {a.r + (b.r - a.r) * p, a.g + (b.g - a.g) * p, a.b + (b.b - a.b) * p, a.a + (b.a - a.a) * p};
}
} // namespace

AnimatedColor::AnimatedColor(Widget* o, Color initial) : AnimatedProperty(o), from(initial), to(initial) {}

Color AnimatedColor::Current() const {
    // At progress 1 the target is returned exactly, with no float rounding. For example, alpha
    // going from 0 to 1 at progress 0.5 blends to 0.5.
    return progress >= 1 ? to : Blend(from, to, progress);
}

void AnimatedColor::AnimateTo(Color target, double seconds) {
    // Already there or on the way there. A fade-out keeps its hue, so its end differs from a
    // transparent target in colour only; both are invisible and count as the same. A blend that a
    // detach froze half-way is neither settled nor moving: it is resumed (or settled).
    const bool same = target == to || (target.a <= Transparent && to.a == target.a);
    if (same && (progress >= 1 || animationId != 0)) return;
    Color cur = Current();
    Animator* hostAnimator = HostAnimator();
    if (!hostAnimator || !(seconds > 0)) {
        CancelAnimation();
        progress = 1;
        from = to = target;
        Repaint();
        return;
    }
    // When fading in from near-transparent, the target's hue is taken at once while the current
    // alpha is kept, so the visible colour never passes through the old hue.
    if (cur.a <= Transparent) cur = {target.r, target.g, target.b, cur.a};
    from = cur;
    to = target.a <= Transparent ? Color{cur.r, cur.g, cur.b, target.a} : target;
    // The old animation is cancelled only after Current() was read, so the new blend starts from
    // wherever the old one stood.
    CancelAnimation();
    progress = 0;
    Repaint();
    animator = hostAnimator;
    animationId = animator->Animate(
        0, 1, seconds, Easing::EaseOutCubic,
        [this](float p) {
            progress = p;
            Repaint();
        },
        [this] { animationId = 0; });
}

void AnimatedColor::Set(Color c) {
    CancelAnimation();
    progress = 1;
    from = to = c;
    Repaint();
}

} // namespace Zembra::Widget
