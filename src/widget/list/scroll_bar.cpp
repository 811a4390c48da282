/*
 * Provides a scroll bar widget that keeps an extent, a viewport and a value in [0, MaxValue()].
 * Geometry builds a ScrollBarGeometry afresh from that state and the bounds, and hit testing,
 * thumb dragging and painting all use it. Changes the user makes go through SetValueFromUser,
 * which raises valueChanged; SetValue makes no call but reports activity. Presses on the arrows or
 * track step once, then repeat on a timer. Two animations drive painting: expand widens the track
 * while it is hovered or pressed, and visibility fades an auto-hiding bar, with a hide timer that
 * delays the fade.
 */
#include "widget/list/scroll_bar.h"

#include "strings/toolkit_strings.h"
#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace Zembra::Widget::List {

namespace {

// Durations in seconds for the expand animation, the auto-hide fades, the delay before hiding, and
// the period of the press-repeat timer.
constexpr double ExpandSeconds = 0.12;
constexpr double FadeInSeconds = 0.08;
constexpr double FadeOutSeconds = 0.35;
constexpr double HideAfterSeconds = 1.0;
constexpr double RepeatSeconds = 0.06;
constexpr int RepeatStartTick = 6; // the first repeat comes 0.36 s after the press

double Finite(double v) {
    // NaN and infinities become 0, so the range and the value always stay finite.
    return std::isfinite(v) ? v : 0;
}

} // namespace

// Any orientation other than 1 is stored as 0. The bar is left out of the tab order, though a
// press still focuses it.
ScrollBar::ScrollBar(int32_t orientation) : orientation(orientation == 1 ? 1 : 0) {
    SetTabStop(false);
}

ScrollBar::~ScrollBar() = default;

ScrollBarGeometry ScrollBar::Geometry() const {
    ScrollBarGeometry g;
    g.vertical = Vertical();
    g.extent = extent;
    g.viewport = viewport;
    g.value = value;
    g.showArrows = showArrows;
    g.width = Bounds().width;
    g.height = Bounds().height;
    g.expand = expand.Value();
    return g;
}

void ScrollBar::SetRange(double newExtent, double newViewport) {
    // Whether the bar could scroll is read before the change, so a switch either way can be
    // noticed below.
    const bool wasScrollable = Scrollable();
    extent = std::max(0.0, Finite(newExtent));
    viewport = std::max(0.0, Finite(newViewport));
    // The value is clamped again because MaxValue may have shrunk; valueChanged is not raised
    // here.
    value = std::clamp(value, 0.0, MaxValue());
    Invalidate();
    // The bar comes and goes among its owner's accessible children with its range.
    if (Scrollable() != wasScrollable && Parent())
        Parent()->RaiseAccessibilityEvent(AccessibilityEvent::StructureChanged);
}

void ScrollBar::SetValue(double v) {
    v = std::clamp(Finite(v), 0.0, MaxValue());
    if (v == value) return;
    value = v;
    // A change made in code still shows an auto-hiding bar for a while.
    ReportActivity();
    Invalidate();
}

void ScrollBar::SetValueFromUser(double v) {
    v = std::clamp(Finite(v), 0.0, MaxValue());
    // Unlike SetValue, it always repaints, but it notifies only when the clamped value really
    // differs.
    const bool changed = v != value;
    value = v;
    Invalidate();
    if (changed && valueChanged) {
        auto notify = valueChanged; // the handler may replace it
        notify(value);
    }
}

void ScrollBar::SetShowArrows(bool show) {
    showArrows = show;
    Invalidate();
}

void ScrollBar::SetAutoHide(bool on) {
    // Switching the mode cancels a pending hide, and visibility jumps without animation: hidden
    // when auto-hide turns on, fully shown when it turns off.
    if (on == autoHide) return;
    autoHide = on;
    if (hideTimer) KillTimer(hideTimer);
    hideTimer = 0;
    visibility.Set(on ? 0.0f : 1.0f);
    Invalidate();
}

void ScrollBar::ReportActivity() {
    // Activity does nothing unless the bar auto-hides and has something to scroll.
    if (!autoHide || !Scrollable()) return;
    if (visibility.Value() < 1) visibility.AnimateTo(1, FadeInSeconds, Easing::EaseOutCubic);
    ArmHideTimer();
}

void ScrollBar::ArmHideTimer() {
    if (hideTimer) KillTimer(hideTimer);
    hideTimer = SetTimer(
        HideAfterSeconds,
        [this] {
            // The timer id is cleared because it has fired. While the bar is hovered, dragged or
            // pressed, the timer is armed again instead of fading, so the bar stays visible during
            // use.
            hideTimer = 0;
            if (hovered || dragging || IsPressed() || pressedPart != Part::None)
                ArmHideTimer();
            else
                visibility.AnimateTo(0, FadeOutSeconds, Easing::EaseOutCubic);
        },
        false);
}

void ScrollBar::RetargetExpand() {
    // The track opens only on a scrollable bar that is hovered, pressed or being dragged.
    const bool open = Scrollable() && (hovered || IsPressed() || dragging || pressedPart != Part::None);
    expand.AnimateTo(open ? 1.0f : 0.0f, ExpandSeconds, Easing::EaseOutCubic);
}

// Arrows move by lineStep and the track by PageStep; the thumb and None do nothing.
void ScrollBar::StepPart(Part part) {
    switch (part) {
    case Part::DecreaseArrow:
        SetValueFromUser(value - lineStep);
        break;
    case Part::IncreaseArrow:
        SetValueFromUser(value + lineStep);
        break;
    case Part::DecreaseTrack:
        SetValueFromUser(value - PageStep());
        break;
    case Part::IncreaseTrack:
        SetValueFromUser(value + PageStep());
        break;
    default:
        break;
    }
}

void ScrollBar::CancelRepeat() {
    if (repeatTimer) KillTimer(repeatTimer);
    repeatTimer = 0;
    repeatTicks = 0;
}

void ScrollBar::StartRepeat(Part part) {
    CancelRepeat();
    repeatTimer = SetTimer(
        RepeatSeconds,
        [this, part] {
            // The timer ticks every 0.06 s. Ticks 1 to 5 return early and tick 6 steps, then every
            // tick steps, which gives the press's own step a pause before the repeat starts.
            if (++repeatTicks < RepeatStartTick) return;
            const bool track = part == Part::DecreaseTrack || part == Part::IncreaseTrack;
            // A track repeats until the thumb reaches the pointer.
            if (track && Geometry().PartAt(lastPointer) != part) return;
            StepPart(part);
        },
        true);
}

Widget* ScrollBar::HitTest(Point local) {
    // A bar with nothing to scroll is never hit, so it gets no pointer events.
    return Scrollable() ? Widget::HitTest(local) : nullptr;
}

std::wstring ScrollBar::AccessibleName() const {
    std::wstring name = Widget::AccessibleName();
    if (!name.empty()) return name;
    // An empty name falls back to the localised vertical or horizontal scroll bar text.
    return ToolkitText(Vertical() ? ToolkitStr::VerticalScrollBar : ToolkitStr::HorizontalScrollBar);
}

Zembra::Widget::RangeInfo ScrollBar::RangeInfo() const {
    Zembra::Widget::RangeInfo info;
    // The range reports itself unsupported while there is nothing to scroll; it runs from 0 to
    // MaxValue.
    info.supported = Scrollable();
    info.minimum = 0;
    info.maximum = MaxValue();
    info.value = value;
    info.smallChange = lineStep;
    info.largeChange = PageStep();
    return info;
}

bool ScrollBar::SetRangeValue(double v) {
    if (!Scrollable()) return false;
    SetValueFromUser(v);
    return true;
}

bool ScrollBar::OnPointerDown(const PointerEvent& e) {
    // Only the first button starts a press, and only on a bar that can scroll.
    if (e.button != 1 || !Scrollable()) return false;
    lastPointer = e.position;
    const ScrollBarGeometry g = Geometry();
    const Part part = g.PartAt(e.position);
    if (part == Part::None) return false;
    Focus(FocusReason::Pointer);
    pressedPart = part;
    if (part == Part::Thumb) {
        float start = 0, length = 0;
        g.Thumb(start, length);
        dragging = true;
        // dragOffset is the pointer's distance past the thumb's start, measured after the arrow,
        // so ValueForDrag keeps the same grab point under the pointer. Example: with the thumb
        // starting at 40 past the arrow and the pointer at 50 past it, the offset is 10.
        dragOffset = Along(e.position) - g.Arrow() - start;
    } else {
        CancelRepeat();
        // The first step happens at once; StartRepeat then handles holding.
        StepPart(part);
        StartRepeat(part);
    }
    RetargetExpand();
    Invalidate();
    return true;
}

void ScrollBar::EndPress() {
    CancelRepeat();
    dragging = false;
    pressedPart = Part::None;
    RetargetExpand();
    Invalidate();
}

bool ScrollBar::OnPointerUp(const PointerEvent&) {
    // Returns true only when this bar had a press or drag to end.
    const bool wasPressed = dragging || pressedPart != Part::None;
    EndPress();
    return wasPressed;
}

void ScrollBar::OnCaptureLost() {
    // Losing capture ends the press just as a release does.
    EndPress();
}

bool ScrollBar::OnPointerMove(const PointerEvent& e) {
    lastPointer = e.position;
    // Any movement keeps an auto-hiding bar visible and restarts its hide delay.
    ReportActivity();
    if (dragging) {
        // While dragging, hoverPart is left unchanged.
        SetValueFromUser(Geometry().ValueForDrag(Along(e.position), dragOffset));
        return true;
    }
    const Part part = Geometry().PartAt(e.position);
    if (part != hoverPart) {
        hoverPart = part;
        Invalidate();
    }
    return false;
}

void ScrollBar::OnPointerEnter() {
    hovered = true;
    ReportActivity();
    RetargetExpand();
}

void ScrollBar::OnPointerLeave() {
    hovered = false;
    // Leaving restarts the hide delay, so the fade begins a full second after the pointer goes.
    if (autoHide && visibility.Value() > 0) ArmHideTimer();
    hoverPart = Part::None;
    RetargetExpand();
    Invalidate();
}

bool ScrollBar::OnPointerWheel(const WheelEvent& e) {
    if (!Scrollable()) return false;
    // The vertical delta wins; the horizontal one is used only when the vertical one is zero.
    const float delta = e.deltaY != 0 ? e.deltaY : e.deltaX;
    if (delta == 0) return false;
    // A positive delta lowers the value; a delta of 1 moves back three line steps.
    SetValueFromUser(value - double(delta) * lineStep * 3);
    return true;
}

bool ScrollBar::OnKeyDown(const KeyEvent& e) {
    if (!Scrollable()) return false;
    switch (e.key) {
    // Keys act the same on either orientation: Right and Down go forward one line, Left and Up go
    // back one.
    case VK_PRIOR:
        SetValueFromUser(value - PageStep());
        return true;
    case VK_NEXT:
        SetValueFromUser(value + PageStep());
        return true;
    case VK_END:
        SetValueFromUser(MaxValue());
        return true;
    case VK_HOME:
        SetValueFromUser(0);
        return true;
    case VK_RIGHT:
    case VK_DOWN:
        SetValueFromUser(value + lineStep);
        return true;
    case VK_LEFT:
    case VK_UP:
        SetValueFromUser(value - lineStep);
        return true;
    default:
        return false;
    }
}

Size ScrollBar::OnMeasure(Size) {
    // Gives only the thickness across the bar and 0 along it, leaving the length to the layout.
    return Vertical() ? Size{Thickness, 0} : Size{0, Thickness};
}

void ScrollBar::OnPaint(Canvas& canvas) {
    if (!Scrollable()) return;
    const Theme& theme = GetTheme();
    const ScrollBarGeometry g = Geometry();
    const float e = expand.Value();
    const Color thumbColor = theme.textSecondary;
    // The track and arrows fade in with expand and are skipped while it stays under 0.01.
    if (e > 0.01f) {
        const Rect track = {1, 1, std::max(0.0f, g.width - 2), std::max(0.0f, g.height - 2)};
        canvas.FillRoundedRect(track, theme.cornerRadius, Faded(theme.cardBackground, e * 0.92f));
        canvas.StrokeRoundedRect(track, theme.cornerRadius, Faded(theme.controlStroke, e),
                                 1.0f / std::max(canvas.Scale(), 0.01f));
        if (showArrows) {
            const Color arrow = Faded(thumbColor, e);
            const float a = ScrollBarGeometry::ArrowLength;
            if (Vertical()) {
                canvas.DrawIconGlyph(0xE70E, {0, 0, g.width, a}, 8, arrow);
                canvas.DrawIconGlyph(0xE70D, {0, g.height - a, g.width, a}, 8, arrow);
            } else {
                canvas.DrawIconGlyph(0xE76B, {0, 0, a, g.height}, 8, arrow);
                canvas.DrawIconGlyph(0xE76C, {g.width - a, 0, a, g.height}, 8, arrow);
            }
        }
    }
    // The thumb uses the larger of expand and visibility, so an expanded bar shows its thumb even
    // while auto-hide has faded it.
    const float o = std::max(e, visibility.Value());
    if (o < 0.01f) return;
    const Rect thumb = g.ThumbRect();
    if (thumb.width <= 0 || thumb.height <= 0) return;
    // The thumb's strength is 1 while dragging, 0.9 when hovered and 0.55 otherwise, times that
    // opacity.
    const float f = dragging ? 1.0f : hoverPart == Part::Thumb ? 0.9f : 0.55f;
    // A radius of half the shorter side makes the thumb a pill.
    canvas.FillRoundedRect(thumb, std::min(thumb.width, thumb.height) * 0.5f, Faded(thumbColor, o * f));
}

void ScrollBar::OnThemeChanged() {
    // A theme change snaps both animations to their end states instead of animating them.
    const bool open = Scrollable() && (hovered || IsPressed() || dragging || pressedPart != Part::None);
    expand.Set(open ? 1.0f : 0.0f);
    visibility.Set(!autoHide || hideTimer != 0 || hovered ? 1.0f : 0.0f);
    Invalidate();
}

void ScrollBar::OnDetached() {
    // The host took the timers with it.
    hideTimer = 0;
    // The press and hover state is also reset, so a bar attached again starts idle. KillTimer is
    // not called because those timers no longer exist.
    repeatTimer = 0;
    repeatTicks = 0;
    dragging = false;
    pressedPart = Part::None;
    hovered = false;
}

} // namespace Zembra::Widget::List
