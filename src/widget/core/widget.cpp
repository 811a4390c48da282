/*
 * Implements the base widget: a tree that owns its children through unique_ptr, attachment to a
 * host that spreads down the subtree, and layout in two passes (Measure then Arrange) whose
 * results are cached until InvalidateLayout clears them on the widget and every ancestor.
 * Rendering pushes a transform, an optional opacity layer and an optional clip around the widget's
 * own paint and its children, then pops them in reverse order. Hit testing and coordinate
 * conversion walk the same parent-relative bounds. Setters that call host hooks hold the shared
 * link and check it afterwards, because a hook may destroy the widget.
 */
#include "widget/core/widget.h"

#include "widget/core/animated_value.h"
#include "widget/core/host.h"
#include "widget/graphics/canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Zembra::Widget {

namespace Detail {
// Shared by all threads through the atomic; each call returns the value before the increment, so
// the first serial is 1.
int32_t NextWidgetLinkSerial() {
    static std::atomic<int32_t> counter{1};
    return counter.fetch_add(1);
}
} // namespace Detail

namespace {

// Infinity counts as a number here; only NaN marks an automatic size.
bool IsNumber(float v) {
    return !std::isnan(v);
}

// Where a length of w starts inside a space of length available.
float AlignedOffset(Alignment a, float available, float w) {
    // Start and Stretch both fall through to 0. With available 100 and w 40, End gives 60 and
    // Center gives 30.
    if (a == Alignment::End) return available - w;
    if (a == Alignment::Center) return (available - w) * 0.5f;
    return 0;
}

} // namespace

Widget::Widget() : width(NAN), height(NAN) {}

Widget::~Widget() {
    // Clearing the link first lets every holder of Link() see the widget as gone; SetVisible and
    // SetEnabled rely on this.
    if (link) link->widget = nullptr;
    if (host) host->Forget(this);
    link.reset();
    // Values that outlive their owner (held elsewhere) must neither animate nor unregister.
    for (Detail::AnimatedProperty* value : std::vector<Detail::AnimatedProperty*>(animatedValues))
        value->OwnerDestroyed();
    animatedValues.clear();
    // Children go while this widget is still whole, so their own clean-up may look at it.
    for (auto& child : children)
        child.reset();
    children.clear();
}

// ---- Tree ----

Widget* Widget::AddChild(std::unique_ptr<Widget> child) {
    return InsertChild(children.size(), std::move(child));
}

Widget* Widget::InsertChild(size_t index, std::unique_ptr<Widget> child) {
    // Rejects null, a child that already has a parent, and the widget itself; nothing changes in
    // those cases.
    if (!child || child->parent || child.get() == this) return nullptr;
    Widget* raw = child.get();
    raw->parent = this;
    // An index past the end appends: index 10 with 3 children inserts at position 3.
    children.insert(children.begin() + std::min(index, children.size()), std::move(child));
    // AttachTo recurses, so the whole inserted subtree joins the host, and only when this widget
    // has one.
    if (host && raw->host != host) raw->AttachTo(host);
    InvalidateLayout();
    RaiseAccessibilityEvent(AccessibilityEvent::StructureChanged);
    return raw;
}

std::unique_ptr<Widget> Widget::RemoveChild(Widget* child) {
    auto it = std::find_if(children.begin(), children.end(),
                           [child](const std::unique_ptr<Widget>& c) { return c.get() == child; });
    // The search runs before the null check, but a null child returns null either way.
    if (!child || it == children.end()) return nullptr;
    std::unique_ptr<Widget> owned = std::move(*it);
    children.erase(it);
    // Detaching happens while parent is still set, so the detach hooks still see the old tree.
    if (owned->host) owned->DetachFromHost();
    owned->parent = nullptr;
    InvalidateLayout();
    RaiseAccessibilityEvent(AccessibilityEvent::StructureChanged);
    return owned;
}

void Widget::ClearChildren() {
    // Taking the last child each time keeps the loop simple; the returned unique_ptr is discarded,
    // so each child is destroyed at once.
    while (!children.empty())
        RemoveChild(children.back().get());
}

bool Widget::Contains(const Widget* w) const {
    // Walks from w up through its ancestors, so w equal to this also returns true.
    for (; w; w = w->parent)
        if (w == this) return true;
    return false;
}

void Widget::AttachTo(Host* h) {
    // Focus, hover and press flags start cleared under the new host. Children attach before this
    // widget's OnAttached runs, so the hook sees an attached subtree.
    host = h;
    focused = 0;
    hovered = 0;
    pressed = 0;
    for (auto& child : children)
        child->AttachTo(h);
    OnAttached();
}

void Widget::StopAnimations() {
    for (Detail::AnimatedProperty* value : animatedValues)
        value->CancelAnimation();
}

void Widget::DetachFromHost() {
    // Animations stop before the host forgets the widget; children detach before this widget's
    // OnDetached runs.
    StopAnimations();
    if (host) host->Forget(this);
    host = nullptr;
    for (auto& child : children)
        if (child->host) child->DetachFromHost();
    OnDetached();
}

void Widget::ForEachPreOrder(const std::function<void(Widget&)>& f) {
    // Pre-order: a widget is visited before its children, and the children in order.
    f(*this);
    for (auto& child : children)
        child->ForEachPreOrder(f);
}

// ---- Properties ----

void Widget::SetWidth(float w) {
    width = w;
    InvalidateLayout();
}

void Widget::SetHeight(float h) {
    height = h;
    InvalidateLayout();
}

void Widget::SetMinSize(float w, float h) {
    // NaN resets a minimum to 0 and a maximum to Infinity, which means no limit.
    minWidth = IsNumber(w) ? w : 0;
    minHeight = IsNumber(h) ? h : 0;
    InvalidateLayout();
}

void Widget::SetMaxSize(float w, float h) {
    maxWidth = IsNumber(w) ? w : Infinity;
    maxHeight = IsNumber(h) ? h : Infinity;
    InvalidateLayout();
}

void Widget::SetMargin(Thickness m) {
    margin = m;
    InvalidateLayout();
}

void Widget::SetHorizontalAlignment(Alignment a) {
    horizontalAlignment = a;
    InvalidateLayout();
}

void Widget::SetVerticalAlignment(Alignment a) {
    verticalAlignment = a;
    InvalidateLayout();
}

void Widget::SetVisible(bool v) {
    // No change, no work: no layout pass, repaint or accessibility event.
    if ((visible != 0) == v) return;
    visible = v;
    if (!v && host) {
        // Keys must not keep going to a widget nobody can see. The focus-loss hook may destroy this
        // widget (an editor that commits and removes itself).
        std::shared_ptr<Detail::WidgetLink> self = Link();
        // FocusLeaves may destroy this widget; self keeps the link alive, so self->widget reads
        // null afterwards.
        host->FocusLeaves(this);
        if (!self->widget) return;
        // host is checked again because the focus hook may have detached the widget.
        if (host) host->Forget(this);
    }
    InvalidateLayout();
    Invalidate();
    // The parent raises the event because its set of visible children changed.
    if (parent) parent->RaiseAccessibilityEvent(AccessibilityEvent::StructureChanged);
}

void Widget::SetEnabled(bool e) {
    if ((enabled != 0) == e) return;
    enabled = e;
    if (!e && host) {
        // The hooks below may destroy this widget.
        std::shared_ptr<Detail::WidgetLink> self = Link();
        // Press, then capture, then focus are released, with a check for destruction after every
        // hook that could run user code.
        if (host->pressed == this) {
            host->SetPressed(nullptr);
            if (!self->widget) return;
        }
        if (host && host->captured == this) {
            host->captured = nullptr;
            host->SetPointerCapture(false);
            OnCaptureLost();
            if (!self->widget) return;
        }
        // A disabled widget takes no keys, so focus must not stay inside it.
        if (host) host->FocusLeaves(this);
        if (!self->widget) return;
    }
    // The whole subtree is refreshed because IsEnabled of every descendant depends on this flag.
    ForEachPreOrder([](Widget& w) { w.OnVisualStateChanged(); });
    Invalidate();
    RaiseAccessibilityEvent(AccessibilityEvent::EnabledChanged);
}

void Widget::SetClipToBounds(bool c) {
    clipToBounds = c;
    Invalidate();
}

void Widget::SetOpacity(float o) {
    opacity = o;
    Invalidate();
}

void Widget::SetAccessibleName(std::wstring name) {
    accessibleName = std::move(name);
    RaiseAccessibilityEvent(AccessibilityEvent::NameChanged);
}

bool Widget::IsVisible() const {
    for (const Widget* w = this; w; w = w->parent)
        if (!w->visible) return false;
    return true;
}

bool Widget::IsEnabled() const {
    for (const Widget* w = this; w; w = w->parent)
        if (!w->enabled) return false;
    return true;
}

// ---- Accessibility defaults ----

bool Widget::SupportsValue() const {
    auto r = Role();
    return r == Zembra::Widget::Role::Edit || r == Zembra::Widget::Role::ComboBox;
}

bool Widget::SupportsInvoke() const {
    auto r = Role();
    return r == Zembra::Widget::Role::Button || r == Zembra::Widget::Role::MenuItem;
}

bool Widget::Select(int32_t action) {
    // Only the plain select action on a radio button invokes it; add and remove return false.
    if (action == 0 && Role() == Zembra::Widget::Role::RadioButton) return Invoke();
    return false;
}

namespace {
// A radio button below w, looking through plain panes but not into other accessible elements.
bool HasRadioButtonBelow(const Widget& w) {
    // Looks at direct children and, recursively, inside Pane children only.
    for (const auto& child : w.Children()) {
        if (child->Role() == Role::RadioButton) return true;
        if (child->Role() == Role::Pane && HasRadioButtonBelow(*child)) return true;
    }
    return false;
}

void CollectSelected(const Widget& w, ItemId parentItem, std::vector<ItemId>& out) {
    size_t count = w.ItemCount(parentItem);
    for (size_t i = 0; i < count; ++i) {
        ItemId item = w.ItemAt(parentItem, i);
        AccessItemInfo info;
        // Null items and items with no info are skipped. Only expanded items (expandState 2) are
        // entered, so selections inside collapsed branches are not reported.
        if (!item || !w.GetItemInfo(item, info)) continue;
        if (info.isSelected) out.push_back(item);
        if (info.expandState == 2) CollectSelected(w, item, out);
    }
}
} // namespace

bool Widget::SupportsSelection() const {
    switch (Role()) {
    case Zembra::Widget::Role::ComboBox:
    case Zembra::Widget::Role::List:
    case Zembra::Widget::Role::Tree:
    case Zembra::Widget::Role::DataGrid:
        return true;
    case Zembra::Widget::Role::Group:
        return HasRadioButtonBelow(*this);
    default:
        return false;
    }
}

std::vector<ItemId> Widget::GetSelection() const {
    std::vector<ItemId> out;
    // Item 0 stands for the root when asking for the top-level items.
    CollectSelected(*this, 0, out);
    return out;
}

// ---- Layout ----

Size Widget::Measure(Size available) {
    // A hidden widget desires zero size and counts as measured for that constraint.
    if (!visible) {
        desiredSize = {0, 0};
        measureValid = 1;
        lastMeasureConstraint = available;
        return desiredSize;
    }
    // The same constraint with a valid measure returns the cached size without calling OnMeasure.
    if (measureValid && available == lastMeasureConstraint) return desiredSize;
    lastMeasureConstraint = available;

    // With available width 200, margins 10 and 10, and automatic width, the content gets 180, then
    // min and max clamp it.
    float cw = IsNumber(width) ? width : NonNegative(available.width - margin.left - margin.right);
    float ch = IsNumber(height) ? height : NonNegative(available.height - margin.top - margin.bottom);
    cw = ClampSize(cw, minWidth, maxWidth);
    ch = ClampSize(ch, minHeight, maxHeight);
    Size content = OnMeasure({cw, ch});
    // An explicit size obeys the limits like any other.
    float w = ClampSize(IsNumber(width) ? width : content.width, minWidth, maxWidth);
    float h = ClampSize(IsNumber(height) ? height : content.height, minHeight, maxHeight);
    measureValid = 1;
    // The desired size includes the margins; Arrange removes them again.
    desiredSize = {w + margin.left + margin.right, h + margin.top + margin.bottom};
    return desiredSize;
}

void Widget::Arrange(const Rect& slot) {
    if (!visible) {
        arrangeValid = 1;
        lastArrangeRect = slot;
        return;
    }
    // A cleared measure forces a new arrange even for the same slot.
    if (arrangeValid && measureValid && slot == lastArrangeRect) return;
    lastArrangeRect = slot;

    float aw = NonNegative(slot.width - margin.left - margin.right);
    float ah = NonNegative(slot.height - margin.top - margin.bottom);
    float w = aw, h = ah;
    // Stretch with automatic width fills the slot; otherwise the desired width without margins is
    // used, capped by the slot. Slot 100, no margins, desired 40, Center: w 40, offset 30.
    if (horizontalAlignment != Alignment::Stretch || IsNumber(width))
        w = std::min(NonNegative(desiredSize.width - margin.left - margin.right), aw);
    if (verticalAlignment != Alignment::Stretch || IsNumber(height))
        h = std::min(NonNegative(desiredSize.height - margin.top - margin.bottom), ah);
    // Clamping comes after the slot cap, so a minimum can make the widget larger than its slot.
    w = ClampSize(w, minWidth, maxWidth);
    h = ClampSize(h, minHeight, maxHeight);

    float x = slot.x + margin.left + AlignedOffset(horizontalAlignment, aw, w);
    float y = slot.y + margin.top + AlignedOffset(verticalAlignment, ah, h);
    bounds = {x, y, w, h};
    OnArrange({w, h});
    arrangeValid = 1;
    Invalidate();
}

// The default overlays the children: each gets the full space and the result is the largest width
// and height.
Size Widget::OnMeasure(Size available) {
    Size result;
    for (auto& child : children) {
        Size d = child->Measure(available);
        result.width = std::max(result.width, d.width);
        result.height = std::max(result.height, d.height);
    }
    return result;
}

void Widget::OnArrange(Size finalSize) {
    for (auto& child : children)
        child->Arrange({0, 0, finalSize.width, finalSize.height});
}

void Widget::InvalidateLayout() {
    // Every ancestor is marked too, since a parent's size can depend on this widget's size.
    for (Widget* w = this; w; w = w->parent) {
        w->measureValid = 0;
        w->arrangeValid = 0;
    }
    if (host) host->RequestLayout();
}

void Widget::Invalidate() {
    if (host) host->Invalidate();
}

void Widget::Render(Canvas& canvas) {
    // The negated test also skips a NaN opacity.
    if (!visible || !(opacity > 0)) return;
    // Translating by the bounds origin lets OnPaint and the children draw in local coordinates.
    canvas.PushTransform(Matrix::Translation(bounds.x, bounds.y));
    bool layer = opacity < 1;
    if (layer) canvas.PushOpacity(opacity);
    if (clipToBounds) canvas.PushClip({0, 0, bounds.width, bounds.height});
    OnPaint(canvas);
    for (auto& child : children)
        child->Render(canvas);
    OnPaintOver(canvas);
    if (clipToBounds) canvas.PopClip();
    if (layer) canvas.PopOpacity();
    canvas.PopTransform();
}

Widget* Widget::HitTest(Point local) {
    // local is in this widget's coordinates; the right and bottom edges are outside.
    if (!visible || local.x < 0 || local.y < 0 || local.x >= bounds.width || local.y >= bounds.height)
        return nullptr;
    // The last child paints on top, so it is tested first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Widget& child = **it;
        if (!child.visible) continue;
        if (Widget* hit = child.HitTest({local.x - child.bounds.x, local.y - child.bounds.y})) return hit;
    }
    // A widget that is not hit-test visible still lets its children receive hits.
    return IsHitTestVisible() ? this : nullptr;
}

// ---- Coordinates ----

Point Widget::PointToHost(Point local) const {
    // Adds the offsets of this widget and every ancestor: a child at x 5 inside a parent at x 20
    // adds 25.
    for (const Widget* w = this; w; w = w->parent) {
        local.x += w->bounds.x;
        local.y += w->bounds.y;
    }
    return local;
}

Point Widget::PointFromHost(Point p) const {
    for (const Widget* w = this; w; w = w->parent) {
        p.x -= w->bounds.x;
        p.y -= w->bounds.y;
    }
    return p;
}

Rect Widget::RectToScreen(const Rect& local) const {
    // Both corners are converted and the size is taken from their difference.
    Point a = PointToHost({local.x, local.y});
    Point b = PointToHost({local.x + local.width, local.y + local.height});
    if (host) {
        a = host->ClientToScreen(a);
        b = host->ClientToScreen(b);
    }
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

Rect Widget::ScreenBounds() const {
    return RectToScreen({0, 0, bounds.width, bounds.height});
}

Rect Widget::VisibleRect() const {
    if (!IsVisible()) return {};
    Point origin = PointToHost({0, 0});
    float left = origin.x, top = origin.y;
    float right = left + bounds.width, bottom = top + bounds.height;
    for (const Widget* w = parent; w; w = w->parent) {
        // Only clipping ancestors cut the rect; the widget's own clip does not.
        if (!w->clipToBounds) continue;
        Point o = w->PointToHost({0, 0});
        left = std::max(left, o.x);
        top = std::max(top, o.y);
        right = std::min(right, o.x + w->bounds.width);
        bottom = std::min(bottom, o.y + w->bounds.height);
    }
    // An empty Rect is returned when the clips leave no area.
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// ---- Focus, capture, timers ----

bool Widget::Focus(FocusReason reason) {
    return host && host->SetFocus(this, reason);
}

bool Widget::ShowsFocusVisual() const {
    return focused && host && host->FocusVisualsShown();
}

bool Widget::HasCapture() const {
    return host && host->Captured() == this;
}

uint64_t Widget::SetTimer(double seconds, std::function<void()> callback, bool repeat) {
    // Without a host the callback is dropped; KillTimer ignores the returned 0.
    if (!host) return 0;
    return host->SetTimer(this, seconds, std::move(callback), repeat);
}

void Widget::KillTimer(uint64_t id) {
    if (id != 0 && host) host->KillTimer(id);
}

// ---- Other ----

const Zembra::Widget::Theme& Widget::GetTheme() const {
    return host ? host->Theme() : DefaultTheme();
}

std::shared_ptr<Detail::WidgetLink> Widget::Link() {
    // The link is created once, on first use, and later calls share it.
    if (!link)
        link = std::make_shared<Detail::WidgetLink>(Detail::WidgetLink{this, Detail::NextWidgetLinkSerial()});
    return link;
}

void Widget::RaiseAccessibilityEvent(int32_t event, void* argument) {
    if (host) host->RaiseAccessibilityEvent(this, event, argument);
}

} // namespace Zembra::Widget
