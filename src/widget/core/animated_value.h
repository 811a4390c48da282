// Properties of a widget that glide to new targets on the animator of the widget's host.
#pragma once

#include "widget/core/animator.h"
#include "widget/graphics/color.h"

#include <cstdint>

namespace Zembra::Widget {

class Widget;

namespace Detail {

// What AnimatedValue and AnimatedColor share: the owner, whose list of animated values holds this
// object from construction to destruction, and the running animation. When the owner leaves its
// host the animation stops and the value keeps its last state.
class AnimatedProperty {
public:
    AnimatedProperty(const AnimatedProperty&) = delete;
    AnimatedProperty& operator=(const AnimatedProperty&) = delete;

    Widget* Owner() const { return owner; }
    bool IsAnimating() const { return animationId != 0; }

protected:
    explicit AnimatedProperty(Widget* owner);
    ~AnimatedProperty();

    // Cancels the running animation, if any, on the animator that started it.
    void CancelAnimation();
    // The owner's host animator, or null when the owner has no host.
    Animator* HostAnimator() const;
    // Asks the owner's host for a frame.
    void Repaint() const;

    Widget* owner;
    Animator* animator = nullptr;
    uint64_t animationId = 0;

private:
    friend class Zembra::Widget::Widget;
    void OwnerDestroyed();
};

} // namespace Detail

// A float that belongs to a widget.
class AnimatedValue : public Detail::AnimatedProperty {
public:
    AnimatedValue(Widget* owner, float initial);

    float Value() const { return value; }
    // Glides to target when the owner has a host, seconds > 0 and the value differs (NaN counts as
    // different); otherwise jumps there.
    void AnimateTo(float target, double seconds, Easing easing = Easing::EaseOutCubic);
    // Jumps, cancelling any animation.
    void Set(float x);

private:
    float value;
};

// A colour that blends towards a new colour (alpha included).
class AnimatedColor : public Detail::AnimatedProperty {
public:
    AnimatedColor(Widget* owner, Color initial);

    Color Current() const;
    Color Target() const { return to; }
    float Progress() const { return progress; }
    // Blends over seconds with the cubic ease-out. A fade-in from transparent takes the target's
    // hue from the start, a fade-out to transparent keeps the current hue.
    void AnimateTo(Color target, double seconds);
    void Set(Color c);

private:
    float progress = 1;
    Color from;
    Color to;
};

} // namespace Zembra::Widget
