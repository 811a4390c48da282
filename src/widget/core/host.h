// The root of one widget tree: owns the root widget, the theme copy, the DPI, the size, the timers
// and the interaction state (hovered, captured, pressed and focused widget), and routes input into
// the tree. It knows no platform window: a window binds to it through the virtual operations.
#pragma once

#include "widget/core/animator.h"
#include "widget/core/events.h"
#include "widget/graphics/geometry.h"
#include "widget/core/theme.h"
#include "widget/core/timer_table.h"
#include "widget/core/widget_info.h"
#include "platform/liveness.h"
#include "widget/core/widget_link.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zembra::Widget {

class Canvas;
class KeyRoute;
class Widget;
class Window;
namespace Detail {
class KeyRouter;
}

class Host {
public:
    Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Platform hooks, in slot order; a window overrides most of them.
    virtual ~Host();
    virtual void SetTheme(const Zembra::Widget::Theme& theme);
    virtual Point ClientToScreen(Point p) { return p; }
    virtual void RequestRender() {}
    virtual void SetPointerCapture(bool) {}
    // Asks the window to call RunTimers after that long; negative: no timer is pending.
    virtual void ScheduleTimerWakeup(double) {}
    virtual void OnFocusChanged() {}
    virtual bool OnUnhandledKeyDown(const KeyEvent&) { return false; }
    virtual void EndModal(int32_t) {}
    virtual void RaiseAccessibilityEvent(Widget*, int32_t, void*) {}
    // Asked after a press was handled: false when the button (1 left, 2 right, 3 middle) was let go
    // meanwhile, somewhere else than in this host. Nothing captures the pointer then.
    virtual bool ButtonStillDown(uint8_t) { return true; }

    // Destroys the old root (after detaching it) and attaches the new one.
    Widget* SetRoot(std::unique_ptr<Widget> root);
    template <class T> T* SetRoot(std::unique_ptr<T> root) {
        return static_cast<T*>(SetRoot(std::unique_ptr<Widget>(std::move(root))));
    }
    Widget* Root() const { return root.get(); }
    const Zembra::Widget::Theme& Theme() const { return theme; }
    float Dpi() const { return dpi; }
    void SetDpi(float d);
    Size ClientSize() const { return size; }
    void Resize(Size s);
    bool IsActive() const { return active; }
    void SetActive(bool a);
    // Watches this host: it ends as the host's destruction begins, before its tree goes.
    Zembra::AliveGuard Guard() const { return alive.Guard(); }
    // The window this host is; none for a bare host.
    virtual Window* AsWindow() { return nullptr; }

    // Input, in host coordinates. True when some widget handled the event.
    bool PointerDown(const PointerEvent& e);
    bool PointerUp(const PointerEvent& e);
    bool PointerMove(const PointerEvent& e);
    bool PointerWheel(const WheelEvent& e);
    void PointerLeave();
    void CaptureLost();
    bool KeyDown(const KeyEvent& e);
    bool KeyUp(const KeyEvent& e);
    bool Char(const CharEvent& e);
    bool Ime(const ImeEvent& e);

    // Bubbles an event from first up to the root, skipping disabled widgets, until a handler
    // returns true; that widget is the result. A handler may remove or destroy any widget, the tree
    // or the host: the walk then stops with no result. Pointer positions are in host coordinates.
    Widget* BubblePointerDown(Widget* first, const PointerEvent& e);
    Widget* BubblePointerUp(Widget* first, const PointerEvent& e);
    Widget* BubblePointerMove(Widget* first, const PointerEvent& e);
    Widget* BubbleWheel(Widget* first, const WheelEvent& e);
    Widget* BubbleKeyDown(Widget* first, const KeyEvent& e);
    Widget* BubbleKeyUp(Widget* first, const KeyEvent& e);
    Widget* BubbleChar(Widget* first, const CharEvent& e);
    Widget* BubbleIme(Widget* first, const ImeEvent& e);

    // Focus. w may be null (no widget focused).
    bool SetFocus(Widget* w, FocusReason reason);
    // Tab and Shift+Tab: the next (or previous) tab stop, wrapping; false when there is none.
    bool MoveFocus(bool forward);
    // Left, Up, Right or Down inside the nearest arrow group around the focused widget.
    bool MoveFocusInGroup(uint32_t key);
    // A character typed with Alt; true when it was consumed.
    bool HandleAccessKey(uint32_t codePoint);
    // The first focusable widget from w upward takes focus for a pointer press.
    void FocusForPointerPress(Widget* w);
    Widget* Focused() const { return focused; }
    bool FocusVisualsShown() const { return focusVisualsShown; }
    // After Alt was pressed, or always when the system is set to underline access keys.
    bool AccessKeysShown() const { return accessKeysShown || keyboardCues; }
    void SetKeyboardCues(bool on) {
        keyboardCues = on;
        Invalidate();
    }

    Widget* Hovered() const { return hovered; }
    Widget* Captured() const { return captured; }
    Widget* Pressed() const { return pressed; }
    // Sets the hovered widget to the one under the point, with enter and leave notifications.
    void UpdateHover(Point p);

    Widget* HitTest(Point p);
    void Invalidate();
    void RequestLayout();
    // The layout pass run at the start of every paint: advances the animations, measures and
    // arranges, and asks for the next frame while an animation runs. False when an animation
    // callback destroyed the host: the caller must not touch it either.
    bool UpdateLayout();
    void Render(Canvas& canvas);
    bool LayoutDirty() const { return layoutDirty; }
    bool RenderRequested() const { return renderRequested; }

    // The animations of this tree; stepped by UpdateLayout.
    Zembra::Widget::Animator& Animator() { return animator; }
    // The clock of the animations and the timers (seconds); empty: the toolkit clock. For tests.
    void SetClock(std::function<double()> clock);

    uint64_t SetTimer(Widget* owner, double seconds, std::function<void()> callback, bool repeat);
    void KillTimer(uint64_t id);
    void RunTimers();
    const TimerTable& Timers() const { return timers; }

    // Tooltips. The presenter shows a widget's text at a point in host coordinates, or hides what
    // it shows when called with a null widget; without one no tooltip ever appears.
    using TooltipPresenter = std::function<void(Widget*, const std::wstring&, Point)>;
    void SetTooltipPresenter(TooltipPresenter presenter);
    // Starts the wait for the tooltip of the hovered widget (or its nearest ancestor that has one).
    void ArmTooltip();
    // Cancels a pending tooltip and hides a shown one.
    void HideTooltip();
    bool TooltipShown() const { return tooltipShown; }
    // Seconds of rest before a tooltip shows, and the shorter wait right after one was hidden.
    double tooltipInitialDelay = 0.5;
    double tooltipReshowWindow = 0.5;
    double tooltipReshowDelay = 0;

private:
    friend class Widget;
    friend class KeyRoute;

    // Drops every reference the host keeps to w: hover, capture, pressed, focus and timers.
    void Forget(Widget* w);
    // Moves focus off a subtree that is being hidden or disabled.
    void FocusLeaves(Widget* subtree);
    bool CanTakeFocus(Widget* w) const;
    bool BelongsHere(const Widget* w) const;
    Widget* Bubble(Widget* first, const std::function<bool(Widget&)>& handler);
    bool RemovedDuringDispatch(const Widget* w) const;
    void SetPressed(Widget* w);
    // Sets or clears a widget's hovered flag with its notifications; false when the host died.
    bool SetHoverFlag(Detail::WidgetLink& link, bool on);

    bool accessKeysShown = false;
    Zembra::Widget::Theme theme;
    float dpi = 96;
    Size size{800, 600};
    bool layoutDirty = true;
    bool renderRequested = true;
    bool active = true;
    Zembra::Widget::Animator animator;
    // Observed only: each is cleared when its widget leaves the tree (Forget).
    Widget* hovered = nullptr;
    Widget* captured = nullptr;
    Widget* pressed = nullptr;
    Widget* focused = nullptr;
    bool focusVisualsShown = false;
    bool keyboardCues = false;
    Point lastPointer;
    uint32_t pointerReleases = 0; // counts PointerUp calls, so a press sees one during its handler
    // Installed by the first KeyRoute of this host: they see each key before the widgets do.
    std::function<bool(const KeyEvent&)> keyDownPreview;
    std::function<bool(const KeyEvent&)> keyUpPreview;
    std::function<bool(const CharEvent&)> charPreview;
    std::function<bool(const ImeEvent&)> imePreview;
    std::weak_ptr<Detail::KeyRouter> keyRouter;
    TimerTable timers;
    TooltipPresenter tooltipPresenter;
    double tooltipLastHide = -1e9;
    uint64_t tooltipTimer = 0;
    bool tooltipShown = false;
    int32_t dispatchDepth = 0;
    std::vector<const Widget*> removedDuringDispatch; // compared, never dereferenced
    bool destroying = false;
    Liveness alive;
    std::unique_ptr<Widget> root;
};

} // namespace Zembra::Widget
