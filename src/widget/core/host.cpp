/*
 * Holds the state of one widget tree (root, theme, DPI, size, timers, animations, tooltips) and
 * routes platform input into it. Pointer and key events go through a shared bubbling loop that
 * walks from a starting widget up through its parents, skipping disabled ones, and stops at the
 * first handler that returns true. Most entry points take an AliveGuard before calling into
 * widgets and return at once when the host died during a callback. They also re-check through
 * WidgetLink objects whether a widget was destroyed, because any hook may remove widgets, move
 * focus or close the window. Focus, hover, capture and the pressed widget are raw pointers that
 * Forget clears when their widget leaves the tree.
 */
#include "widget/core/host.h"

#include "widget/core/widget.h"
#include "widget/graphics/access_key_text.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace Zembra::Widget {

namespace {

// Pre-order, skipping every subtree whose root is hidden or disabled by its own flag.
void CollectLive(Widget& w, const std::function<bool(Widget&)>& wanted, std::vector<Widget*>& out) {
    // A hidden or disabled root excludes its whole subtree, even descendants whose own flags are
    // set.
    if (!w.VisibleFlag() || !w.EnabledFlag()) return;
    if (wanted(w)) out.push_back(&w);
    for (auto& child : w.Children())
        CollectLive(*child, wanted, out);
}

// Tab order is this pre-order: parents come before their children, and siblings follow their order
// in Children().
void CollectFocusable(Widget& from, std::vector<Widget*>& out) {
    CollectLive(
        from, [](Widget& w) { return w.CanFocus(); }, out);
}

// Returns -1 when w is absent, including when w is null and the list holds no null.
ptrdiff_t IndexOf(const std::vector<Widget*>& list, const Widget* w) {
    auto it = std::find(list.begin(), list.end(), w);
    return it == list.end() ? -1 : it - list.begin();
}

// Unlike CollectLive, this visits hidden and disabled widgets too, so theme and DPI changes reach
// the whole tree.
void ForEachPreOrder(Widget* w, const std::function<void(Widget&)>& f) {
    if (!w) return;
    f(*w);
    for (auto& child : w->Children())
        ForEachPreOrder(child.get(), f);
}

// The chain from w up to the root, as links, so a notification that destroys part of it is seen.
std::vector<std::shared_ptr<Detail::WidgetLink>> ChainOf(Widget* w) {
    // The chain starts at w and ends at the root, so callers walking it in order notify the
    // deepest widget first; a null w yields an empty chain.
    std::vector<std::shared_ptr<Detail::WidgetLink>> chain;
    for (; w; w = w->Parent())
        chain.push_back(w->Link());
    return chain;
}

bool InChain(const std::vector<std::shared_ptr<Detail::WidgetLink>>& chain, const Widget* w) {
    return std::any_of(chain.begin(), chain.end(), [w](const auto& l) { return l->widget == w; });
}

// The deepest visible widget under a point, whether or not it takes pointer input.
Widget* DeepestVisibleAt(Widget* w, Point local) {
    // local is relative to w's top-left corner, and the right and bottom edges are exclusive: for
    // a width of 100, x = 100 misses.
    if (!w->VisibleFlag() || local.x < 0 || local.y < 0 || local.x >= w->Bounds().width ||
        local.y >= w->Bounds().height)
        return nullptr;
    const auto& children = w->Children();
    // Children are tried from last to first, so where siblings overlap, the later one wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Rect b = (*it)->Bounds();
        if (Widget* hit = DeepestVisibleAt(it->get(), {local.x - b.x, local.y - b.y})) return hit;
    }
    return w;
}

} // namespace

// The timer table asks the platform for a wakeup through ScheduleTimerWakeup whenever its earliest
// deadline changes.
Host::Host()
    : timers([this](double seconds) { ScheduleTimerWakeup(seconds); }) {
    // The first frame of a new animation must not be missed.
    animator.SetWake([this] { Invalidate(); });
}

void Host::SetClock(std::function<double()> clock) {
    animator.SetClock(clock);
    // The animator receives a copy before the clock is moved into the timers, so both end up with
    // the same function.
    timers.SetClock(std::move(clock));
}

Host::~Host() {
    // Set first so that Forget, called while the tree is destroyed below, skips capture release,
    // focus notifications and invalidation.
    destroying = true;
    // Ended before the tree goes, so any guard taken by a widget destructor or hook already
    // reports the host as dead.
    alive.End();
    root.reset();
}

// ---- Tree, theme, size ----

Widget* Host::SetRoot(std::unique_ptr<Widget> newRoot) {
    // A widget that still has a parent is refused, and null is returned without touching the
    // current root.
    if (newRoot && newRoot->Parent()) return nullptr;
    if (root) {
        // The old tree is detached first, then destroyed while root is already empty, so its
        // destructors cannot reach it through Root().
        root->DetachFromHost();
        std::unique_ptr<Widget> old = std::move(root);
        old.reset();
    }
    root = std::move(newRoot);
    if (root) root->AttachTo(this);
    RequestLayout();
    return root.get();
}

void Host::SetTheme(const Zembra::Widget::Theme& t) {
    theme = t;
    // Each widget is notified before its layout is invalidated, so the next measure sees the new
    // theme.
    ForEachPreOrder(root.get(), [](Widget& w) { w.OnThemeChanged(); });
    if (root) root->InvalidateLayout();
    RequestLayout();
}

void Host::SetDpi(float d) {
    // Rejects zero, negative and NaN values (for NaN, d > 0 is false), and ignores changes of 0.01
    // or less: 96 to 96.005 does nothing.
    if (!(d > 0) || std::fabs(d - dpi) <= 0.01f) return;
    dpi = d;
    ForEachPreOrder(root.get(), [](Widget& w) {
        w.OnDpiChanged();
        // Clears each widget's cached measure and arrange results, since sizes in pixels depend on
        // the DPI.
        w.measureValid = 0;
        w.arrangeValid = 0;
    });
    if (root) root->InvalidateLayout();
    RequestLayout();
}

void Host::Resize(Size s) {
    // An unchanged size triggers no layout pass.
    if (s == size) return;
    size = s;
    if (root) root->InvalidateLayout();
    RequestLayout();
}

void Host::SetActive(bool a) {
    active = a;
    if (!a) {
        accessKeysShown = false;
        // As when the capture is lost: input after this must not bubble from a widget that still
        // believes it holds the pointer, nor find one pressed. The hooks may destroy anything.
        const AliveGuard life = alive.Guard();
        // The link is taken before the capture is dropped, so the hooks below cannot leave a
        // dangling pointer to the holder.
        std::shared_ptr<Detail::WidgetLink> holder = captured ? captured->Link() : nullptr;
        if (holder) {
            captured = nullptr;
            SetPointerCapture(false);
        }
        SetPressed(nullptr);
        if (!life.Alive()) return;
        // OnCaptureLost runs only if the widget still exists and still belongs to this host after
        // SetPressed's hooks.
        if (holder && holder->widget && holder->widget->host == this) holder->widget->OnCaptureLost();
        if (!life.Alive()) return;
        HideTooltip();
        if (!life.Alive()) return;
    }
    Invalidate();
}

// ---- Layout and painting ----

Widget* Host::HitTest(Point p) {
    if (!root) return nullptr;
    Rect b = root->Bounds();
    // Converts the point from host coordinates into the root's own coordinates before descending.
    return root->HitTest({p.x - b.x, p.y - b.y});
}

void Host::Invalidate() {
    // Coalesces requests: RequestRender is called once, and again only after UpdateLayout clears
    // the flag.
    if (renderRequested) return;
    renderRequested = true;
    RequestRender();
}

void Host::RequestLayout() {
    layoutDirty = true;
    Invalidate();
}

bool Host::UpdateLayout() {
    // Animation callbacks run first, so what they change is laid out in this same pass. One of
    // them may close the window and destroy this host.
    const AliveGuard life = alive.Guard();
    animator.Step();
    if (!life.Alive()) return false;
    // Cleared before the pass, so a RequestLayout issued while measuring or arranging sets it
    // again and is caught below.
    layoutDirty = false;
    if (root) {
        root->Measure(size);
        // The root always gets the full client area at the origin, whatever its own bounds were.
        root->Arrange({0, 0, size.width, size.height});
    }
    // What the pass drew on is painted now; a layout invalidated during the pass (a widget that
    // changes another while it is arranged) needs a frame of its own, and so does every frame of a
    // running animation.
    renderRequested = false;
    // Invalidate sets renderRequested again here, so a running animation keeps asking for one
    // frame after another.
    if (layoutDirty || animator.IsRunning()) Invalidate();
    return true;
}

void Host::Render(Canvas& canvas) {
    if (root) root->Render(canvas);
}

// ---- Timers ----

uint64_t Host::SetTimer(Widget* owner, double seconds, std::function<void()> callback, bool repeat) {
    return timers.SetTimer(owner, seconds, std::move(callback), repeat);
}

void Host::KillTimer(uint64_t id) {
    timers.KillTimer(id);
}

void Host::RunTimers() {
    timers.RunTimers();
}

// ---- Tooltips ----

void Host::SetTooltipPresenter(TooltipPresenter presenter) {
    // The pending timer is cancelled and the shown flag reset; the old presenter is not told to
    // hide anything.
    if (tooltipTimer) timers.KillTimer(tooltipTimer);
    tooltipTimer = 0;
    tooltipShown = false;
    // The old presenter may own windows: it goes after the host's state is consistent again.
    TooltipPresenter old = std::move(tooltipPresenter);
    tooltipPresenter = std::move(presenter);
}

void Host::ArmTooltip() {
    // Does nothing without a presenter, and during destruction, when no new timer should be armed.
    if (!tooltipPresenter || destroying) return;
    Widget* owner = hovered;
    // Walks up from the hovered widget to the nearest one with non-empty text; with none, no timer
    // is armed.
    while (owner && owner->ToolTipText().empty())
        owner = owner->parent;
    if (!owner) return;
    // Example: a tip hidden at 10.0 and a new one armed at 10.3 with the default 0.5 window uses
    // tooltipReshowDelay (0) instead of 0.5. The initial -1e9 keeps the first tip on the long
    // delay.
    const bool justHidden = animator.Now() - tooltipLastHide <= tooltipReshowWindow;
    const double delay = justHidden ? tooltipReshowDelay : tooltipInitialDelay;
    // The timer is owned by owner, so Forget's KillTimersOf cancels it when that widget leaves the
    // tree.
    tooltipTimer = timers.SetTimer(
        owner, delay,
        [this, owner] {
            tooltipTimer = 0;
            // Read again: the text may have changed, or gone, while the pointer rested.
            std::wstring text = owner->ToolTipText();
            if (text.empty() || !tooltipPresenter) return;
            tooltipShown = true;
            // A local copy keeps the function alive if the presenter replaces itself while it
            // runs.
            TooltipPresenter presenter = tooltipPresenter;
            presenter(owner, text, lastPointer);
        },
        false);
}

void Host::HideTooltip() {
    if (tooltipTimer) {
        timers.KillTimer(tooltipTimer);
        tooltipTimer = 0;
    }
    if (!tooltipShown) return;
    tooltipShown = false;
    tooltipLastHide = animator.Now();
    // Hiding uses a null widget, an empty text and a default point, and is sent only if a tip was
    // actually shown.
    if (TooltipPresenter presenter = tooltipPresenter) presenter(nullptr, std::wstring(), Point{});
}

// ---- Forgetting ----

void Host::Forget(Widget* w) {
    // Records w only while some Bubble is running, so the walk can stop before it touches a
    // removed widget or its former parent.
    if (dispatchDepth > 0) removedDuringDispatch.push_back(w);
    if (hovered == w) {
        // Clears the hovered flag on w and each of its ancestors without leave notifications,
        // since the widget is going.
        for (Widget* a = w; a; a = a->parent)
            a->hovered = 0;
        hovered = nullptr;
    }
    if (captured == w) {
        captured = nullptr;
        if (!destroying) SetPointerCapture(false);
    }
    if (pressed == w) {
        pressed = nullptr;
        // Only w's own flags are reset here; no visual-state hooks run for a widget that is
        // leaving.
        w->pressed = 0;
    }
    if (focused == w) {
        focused = nullptr;
        w->focused = 0;
        if (!destroying) OnFocusChanged();
    }
    // Cancels w's timers, which also cancels a pending tooltip that belongs to w.
    timers.KillTimersOf(w);
    if (!destroying) Invalidate();
}

void Host::FocusLeaves(Widget* subtree) {
    // Focus moves to nothing, not to another widget, when the focused widget lies inside the
    // subtree.
    if (focused && subtree->Contains(focused)) SetFocus(nullptr, FocusReason::Programmatic);
}

bool Host::RemovedDuringDispatch(const Widget* w) const {
    return std::find(removedDuringDispatch.begin(), removedDuringDispatch.end(), w) !=
           removedDuringDispatch.end();
}

void Host::SetPressed(Widget* w) {
    // Each change notifies the old widget first, then the new one; a widget from another host only
    // clears the old one.
    if (pressed == w) return;
    if (Widget* old = pressed) {
        pressed = nullptr;
        old->pressed = 0;
        old->OnVisualStateChanged();
        old->Invalidate();
    }
    if (w && w->host == this) {
        pressed = w;
        w->pressed = 1;
        w->OnVisualStateChanged();
        w->Invalidate();
    }
}

// ---- Bubbling ----

Widget* Host::Bubble(Widget* first, const std::function<bool(Widget&)>& handler) {
    const AliveGuard life = alive.Guard();
    // The removal list is cleared only by the outermost dispatch, so nested bubbles started from
    // handlers share it.
    if (dispatchDepth++ == 0) removedDuringDispatch.clear();
    Widget* result = nullptr;
    for (Widget* current = first; current;) {
        // A disabled widget is skipped, but the walk still continues to its parent.
        if (!current->IsEnabled()) {
            current = current->parent;
            continue;
        }
        bool handled = handler(*current);
        if (!life.Alive()) return nullptr;
        // A handler that removed its own widget (even one that reports success) ends the walk:
        // neither the widget nor its former parent may be touched.
        if (RemovedDuringDispatch(current)) break;
        if (handled) {
            result = current;
            break;
        }
        current = current->parent;
    }
    --dispatchDepth;
    return result;
}

namespace {
template <class Handler> std::function<bool(Widget&)> AtLocal(const PointerEvent& e, Handler call) {
    // e is captured by reference, so the returned function must be used only within the call that
    // receives it, as every Bubble caller here does.
    return [&e, call](Widget& w) {
        PointerEvent local = e;
        // Each widget receives the event in its own coordinates, computed again at each level of
        // the walk.
        local.position = w.PointFromHost(e.position);
        return call(w, local);
    };
}
} // namespace

Widget* Host::BubblePointerDown(Widget* first, const PointerEvent& e) {
    return Bubble(first, AtLocal(e, [](Widget& w, const PointerEvent& l) { return w.OnPointerDown(l); }));
}

Widget* Host::BubblePointerUp(Widget* first, const PointerEvent& e) {
    return Bubble(first, AtLocal(e, [](Widget& w, const PointerEvent& l) { return w.OnPointerUp(l); }));
}

Widget* Host::BubblePointerMove(Widget* first, const PointerEvent& e) {
    return Bubble(first, AtLocal(e, [](Widget& w, const PointerEvent& l) { return w.OnPointerMove(l); }));
}

Widget* Host::BubbleWheel(Widget* first, const WheelEvent& e) {
    return Bubble(first, [&e](Widget& w) {
        WheelEvent local = e;
        local.position = w.PointFromHost(e.position);
        return w.OnPointerWheel(local);
    });
}

Widget* Host::BubbleKeyDown(Widget* first, const KeyEvent& e) {
    // Key, character and IME events carry no position, so they are passed on unchanged.
    return Bubble(first, [&e](Widget& w) { return w.OnKeyDown(e); });
}

Widget* Host::BubbleKeyUp(Widget* first, const KeyEvent& e) {
    return Bubble(first, [&e](Widget& w) { return w.OnKeyUp(e); });
}

Widget* Host::BubbleChar(Widget* first, const CharEvent& e) {
    return Bubble(first, [&e](Widget& w) { return w.OnChar(e); });
}

Widget* Host::BubbleIme(Widget* first, const ImeEvent& e) {
    return Bubble(first, [&e](Widget& w) { return w.OnIme(e); });
}

// ---- Pointer input ----

bool Host::SetHoverFlag(Detail::WidgetLink& link, bool on) {
    const AliveGuard life = alive.Guard();
    // w is kept as a raw pointer, but each later step first checks link.widget, so a widget
    // destroyed by OnPointerEnter or OnPointerLeave is not touched again.
    Widget* w = link.widget;
    w->hovered = on;
    if (on)
        w->OnPointerEnter();
    else
        w->OnPointerLeave();
    if (!life.Alive()) return false;
    if (link.widget) w->OnVisualStateChanged();
    if (!life.Alive()) return false;
    if (link.widget) w->Invalidate();
    return true;
}

void Host::UpdateHover(Point p) {
    Widget* h = HitTest(p);
    if (h == hovered) return;
    // Both chains are built as links before any hook runs, so widgets destroyed by a notification
    // are seen as null.
    auto oldChain = ChainOf(hovered);
    auto newChain = ChainOf(h);
    // Set before the notifications, so a hook that reads Hovered() already sees the new target.
    hovered = h;
    // Widgets that are in the old chain but not the new one get leave notifications first,
    // starting from the deepest; common ancestors are left alone.
    for (auto& l : oldChain)
        if (l->widget && !InChain(newChain, l->widget) && l->widget->hovered && !SetHoverFlag(*l, false))
            return;
    // Enter notifications then go to new-chain widgets not yet flagged, skipping any that moved to
    // another host.
    for (auto& l : newChain)
        if (l->widget && !l->widget->hovered && l->widget->host == this && !SetHoverFlag(*l, true)) return;
}

void Host::FocusForPointerPress(Widget* w) {
    // Non-focusable targets give focus to their nearest focusable ancestor; if none qualifies,
    // focus stays where it was.
    for (; w; w = w->parent)
        if (CanTakeFocus(w)) {
            SetFocus(w, FocusReason::Pointer);
            return;
        }
}

bool Host::PointerDown(const PointerEvent& e) {
    const AliveGuard life = alive.Guard();
    lastPointer = e.position;
    HideTooltip();
    if (!life.Alive()) return false;
    // A press hides access keys that Alt had shown.
    if (accessKeysShown) {
        accessKeysShown = false;
        Invalidate();
    }
    UpdateHover(e.position);
    if (!life.Alive()) return false;
    FocusForPointerPress(hovered);
    if (!life.Alive()) return false;
    const uint32_t releasesBefore = pointerReleases;
    // While a widget holds the capture, it receives the press instead of the widget under the
    // pointer.
    Widget* handler = BubblePointerDown(captured ? captured : hovered, e);
    // Nothing is captured or pressed when no widget handled the press.
    if (!life.Alive() || !handler) return false;
    // A handler that ran a nested message loop (a message box after a double click) may have seen
    // the press end, here or in another window: nothing is captured or pressed after that.
    if (pointerReleases != releasesBefore || !ButtonStillDown(e.button)) return true;
    // An existing capture is kept; otherwise the handling widget, which may be an ancestor of the
    // hovered one, takes the capture.
    if (!captured) {
        captured = handler;
        SetPointerCapture(true);
    }
    SetPressed(handler);
    return true;
}

bool Host::PointerMove(const PointerEvent& e) {
    const AliveGuard life = alive.Guard();
    lastPointer = e.position;
    Widget* before = hovered;
    UpdateHover(e.position);
    if (!life.Alive()) return false;
    // Every move restarts the wait, so a tip shows only once the pointer rests; a tip on display
    // stays while the pointer moves within its widget.
    if (hovered != before || !tooltipShown) {
        HideTooltip();
        if (!life.Alive()) return false;
        ArmTooltip();
    }
    // Moves are bubbled to the captured widget while there is one, so dragging keeps reaching it
    // outside its bounds.
    return BubblePointerMove(captured ? captured : hovered, e) != nullptr;
}

bool Host::PointerUp(const PointerEvent& e) {
    const AliveGuard life = alive.Guard();
    // Counted before anything else, so a PointerDown whose handler ran a nested loop sees this
    // release.
    ++pointerReleases;
    lastPointer = e.position;
    Widget* target = HitTest(e.position);
    Widget* wasPressed = pressed;
    // Cleared before the bubble, so up handlers see no pressed widget; its flag is reset below,
    // after the bubble.
    pressed = nullptr;
    Widget* handler = BubblePointerUp(captured ? captured : target, e);
    if (!life.Alive()) return false;
    // The visual reset is skipped for a widget removed during the bubble, or one whose flag a
    // handler already cleared.
    if (wasPressed && !RemovedDuringDispatch(wasPressed) && wasPressed->pressed) {
        wasPressed->pressed = 0;
        wasPressed->OnVisualStateChanged();
        if (!life.Alive()) return false;
        Invalidate();
    }
    // Capture always ends with the button release, and the holder is told after the host's state
    // is consistent.
    if (Widget* holder = captured) {
        captured = nullptr;
        SetPointerCapture(false);
        holder->OnCaptureLost();
        if (!life.Alive()) return false;
    }
    // Hover is recomputed, since handlers may have changed the tree under the pointer.
    UpdateHover(e.position);
    return handler != nullptr;
}

bool Host::PointerWheel(const WheelEvent& e) {
    const AliveGuard life = alive.Guard();
    HideTooltip();
    if (!life.Alive()) return false;
    // The capture takes precedence over hit testing, as for other pointer events.
    Widget* target = captured ? captured : HitTest(e.position);
    if (!target && root) {
        Rect b = root->Bounds();
        // When no widget takes pointer input at the point, the deepest visible widget is used
        // instead, so the wheel still bubbles to its ancestors.
        target = DeepestVisibleAt(root.get(), {e.position.x - b.x, e.position.y - b.y});
    }
    return BubbleWheel(target, e) != nullptr;
}

void Host::PointerLeave() {
    // While captured, the pointer is treated as still inside, and hover stays as it is.
    if (captured) return;
    const AliveGuard life = alive.Guard();
    auto chain = ChainOf(hovered);
    hovered = nullptr;
    for (auto& l : chain)
        if (l->widget && l->widget->hovered && !SetHoverFlag(*l, false)) return;
    if (life.Alive()) HideTooltip();
}

void Host::CaptureLost() {
    Widget* holder = captured;
    if (!holder) return;
    const AliveGuard life = alive.Guard();
    // Cleared before any hook, so OnCaptureLost cannot see itself as still captured.
    captured = nullptr;
    SetPressed(nullptr);
    if (!life.Alive() || holder->host != this) return;
    holder->OnCaptureLost();
}

// ---- Keys ----

bool Host::KeyDown(const KeyEvent& e) {
    const AliveGuard life = alive.Guard();
    // A preview that returns true consumes the key before tooltips, access keys or widgets see it.
    if (keyDownPreview && keyDownPreview(e)) return true;
    if (!life.Alive()) return false;
    HideTooltip();
    if (!life.Alive()) return false;
    // AltGr arrives as Ctrl+Alt and types a character: it shows no access keys.
    if (e.key == VK_MENU && !(e.modifiers & Modifiers::Ctrl) && !(focused && focused->WantsAltKeys())) {
        if (!accessKeysShown) {
            accessKeysShown = true;
            Invalidate();
        }
        return false;
    }
    if (e.key == VK_ESCAPE && accessKeysShown) {
        accessKeysShown = false;
        Invalidate();
    }
    // Without a focused widget, keys start at the root.
    if (BubbleKeyDown(focused ? focused : root.get(), e)) return true;
    if (!life.Alive()) return false;
    // Tab and arrow navigation run only when no widget handled the key, and only without Ctrl or
    // Alt.
    if (!(e.modifiers & (Modifiers::Ctrl | Modifiers::Alt))) {
        if (e.key == VK_TAB) {
            MoveFocus(!(e.modifiers & Modifiers::Shift));
            return true;
        }
        bool arrow = e.key == VK_LEFT || e.key == VK_UP || e.key == VK_RIGHT || e.key == VK_DOWN;
        if (arrow && !(e.modifiers & Modifiers::Shift) && MoveFocusInGroup(e.key)) return true;
        if (!life.Alive()) return false;
    }
    return OnUnhandledKeyDown(e);
}

bool Host::KeyUp(const KeyEvent& e) {
    const AliveGuard life = alive.Guard();
    if (keyUpPreview && keyUpPreview(e)) return true;
    if (!life.Alive()) return false;
    return BubbleKeyUp(focused ? focused : root.get(), e) != nullptr;
}

bool Host::Char(const CharEvent& e) {
    const AliveGuard life = alive.Guard();
    if (charPreview && charPreview(e)) return true;
    if (!life.Alive()) return false;
    // System characters (typed with Alt) go only to access-key matching, never to the focused
    // widget.
    if (e.system) return HandleAccessKey(e.codePoint);
    return BubbleChar(focused ? focused : root.get(), e) != nullptr;
}

bool Host::Ime(const ImeEvent& e) {
    const AliveGuard life = alive.Guard();
    if (imePreview && imePreview(e)) return true;
    if (!life.Alive()) return false;
    return BubbleIme(focused ? focused : root.get(), e) != nullptr;
}

// ---- Focus ----

bool Host::BelongsHere(const Widget* w) const {
    return w && w->host == this;
}

bool Host::CanTakeFocus(Widget* w) const {
    // IsEnabled and IsVisible are used here, not the own flags that CollectLive checks.
    return BelongsHere(w) && w->CanFocus() && w->IsEnabled() && w->IsVisible();
}

bool Host::SetFocus(Widget* w, FocusReason reason) {
    if (w && !CanTakeFocus(w)) return false;
    if (w == focused) {
        // Re-focusing the same widget from the keyboard still turns focus visuals on; a null w
        // that is already focused succeeds.
        if (w && reason == FocusReason::Keyboard && !focusVisualsShown) {
            focusVisualsShown = true;
            w->Invalidate();
        }
        return true;
    }
    const AliveGuard life = alive.Guard();
    // A link to the target, so it can be checked for destruction after the old widget's hooks.
    std::shared_ptr<Detail::WidgetLink> target = w ? w->Link() : nullptr;

    // Every hook below may move focus itself; the host's pointer is re-checked after each, so that
    // exactly one widget ever carries the focused flag and the latest move stands.
    if (Widget* old = focused) {
        auto oldLink = old->Link();
        focused = nullptr;
        old->focused = 0;
        old->OnFocusChanged(false);
        if (!life.Alive()) return false;
        if (oldLink->widget) old->OnVisualStateChanged();
        if (!life.Alive()) return false;
        if (oldLink->widget) old->Invalidate();
        // A hook moved focus; the result is true only if it landed on w anyway.
        if (focused) return focused == w;
        // The target died or became unfocusable during the hooks: focus is left empty and the
        // platform is told.
        if (w && (!target->widget || !CanTakeFocus(w))) {
            OnFocusChanged();
            return false;
        }
    }

    if (reason == FocusReason::Keyboard) focusVisualsShown = true;
    // Programmatic moves leave the visuals setting as it was.
    if (reason == FocusReason::Pointer) focusVisualsShown = false;
    focused = w;
    if (w) {
        w->focused = 1;
        w->OnFocusChanged(true);
        // Each step stops if the host died or a hook moved focus elsewhere; the later move stands.
        if (!life.Alive() || focused != w) return false;
        w->OnVisualStateChanged();
        if (!life.Alive() || focused != w) return false;
        w->Invalidate();
        // Ancestors are told from the nearest parent up to the root.
        for (Widget* a = w->parent; a; a = a->parent) {
            a->OnDescendantFocused(w);
            if (!life.Alive() || focused != w) return false;
        }
    }
    OnFocusChanged();
    if (!life.Alive()) return false;
    // The accessibility event is raised only if the focus survived OnFocusChanged.
    if (w && focused == w)
        RaiseAccessibilityEvent(w, static_cast<int32_t>(AccessibilityEvent::FocusChanged), nullptr);
    return true;
}

bool Host::MoveFocus(bool forward) {
    if (!root) return false;
    std::vector<Widget*> candidates;
    CollectFocusable(*root, candidates);
    ptrdiff_t count = static_cast<ptrdiff_t>(candidates.size());
    ptrdiff_t b = IndexOf(candidates, focused);
    // Example: four candidates, focus at index 0, moving backward with i = 1 gives ((0 - 1) % 4 +
    // 4) % 4 = 3. With no focused candidate, forward starts at index 0 and backward at 3.
    for (ptrdiff_t i = 1; i <= count; ++i) {
        ptrdiff_t index = b < 0 ? (forward ? i - 1 : count - i)
                                : (forward ? (b + i) % count : ((b - i) % count + count) % count);
        Widget* candidate = candidates[index];
        // Candidates that can focus but are not tab stops are stepped over; trying every count
        // offset wraps back to the current widget last.
        if (candidate->IsTabStop() && CanTakeFocus(candidate)) {
            SetFocus(candidate, FocusReason::Keyboard);
            return true;
        }
    }
    return false;
}

bool Host::MoveFocusInGroup(uint32_t key) {
    Widget* group = focused;
    // The nearest ancestor-or-self marked as an arrow group bounds the move.
    while (group && !group->arrowGroup)
        group = group->parent;
    if (!group) return false;
    std::vector<Widget*> candidates;
    CollectFocusable(*group, candidates);
    ptrdiff_t count = static_cast<ptrdiff_t>(candidates.size());
    ptrdiff_t at = IndexOf(candidates, focused);
    // With fewer than two candidates, or a focused widget not among them, the arrow key falls
    // through to OnUnhandledKeyDown.
    if (count < 2 || at < 0) return false;
    bool next = key == VK_RIGHT || key == VK_DOWN;
    // Right and Down go to the next candidate, Left and Up to the previous, wrapping: from index 0
    // of 3, Left goes to 2.
    ptrdiff_t index = next ? (at + 1) % count : (at - 1 + count) % count;
    return SetFocus(candidates[index], FocusReason::Keyboard);
}

bool Host::HandleAccessKey(uint32_t codePoint) {
    // A focused widget that wants Alt keys consumes the character, so no access key fires.
    if (focused && focused->WantsAltKeys()) return true;
    // Only code points from 1 to 0xFFFF are matched, since the key is compared as a single
    // wchar_t.
    if (codePoint < 1 || codePoint > 0xFFFF || !root) return false;
    wchar_t key = AccessKeyUpperCase(static_cast<wchar_t>(codePoint));
    std::vector<Widget*> matches;
    CollectLive(
        *root, [key](Widget& w) { return w.AccessKey() == key; }, matches);
    if (matches.empty()) return false;
    if (matches.size() == 1) {
        // A single match is activated even if it cannot take focus; CollectLive has already
        // excluded hidden and disabled subtrees.
        matches[0]->OnAccessKey();
        return true;
    }
    // Several widgets share the key: each press moves focus to the next of them and none is
    // activated, so the user can reach the one meant without triggering the others.
    ptrdiff_t count = static_cast<ptrdiff_t>(matches.size());
    ptrdiff_t at = IndexOf(matches, focused);
    for (ptrdiff_t i = 1; i <= count; ++i) {
        // Starts after the focused match, or at the first match when none is focused, and stops at
        // the first that can take focus.
        Widget* candidate = matches[at < 0 ? i - 1 : (at + i) % count];
        if (CanTakeFocus(candidate)) {
            SetFocus(candidate, FocusReason::Keyboard);
            break;
        }
    }
    return true;
}

} // namespace Zembra::Widget
