/*
 * Turns weak element references back into live widgets and items, and walks the accessible tree
 * around them. Resolve checks the host link, the window handle, the widget link and the item in
 * that order, so each later step runs only on something that still exists. The tree is flattened:
 * AccessibleChildren lifts the element descendants of widgets that are not elements,
 * AccessibleParent climbs past such widgets, and during navigation a widget's virtual items come
 * after its widget children. Navigate dispatches on the kind of element (window, item or widget),
 * and the state queries at the end read the item info for items, the widget for widgets, and give
 * 0 or false for the window element.
 */
#include "widget/access/element.h"

#include "widget/access/uia_api.h"
#include "widget/core/host.h"
#include "widget/core/window.h"
#include "widget/core/widget.h"

namespace Zembra::Widget::Access {

// The link is copied once, so every check and out.link see the same snapshot; IsWindow rejects a
// handle whose window is already destroyed. A widget counts only while it reports the same host as
// the link, and an item only while GetItemInfo still knows its id. A window element needs only a
// live link; an element with a null widget link that is not the window element is taken as gone.
bool Resolve(const Element& element, Resolved& out) {
    if (!element.host) return false;
    const HostLink link = *element.host;
    if (!link.host || !link.hwnd || !IsWindow(link.hwnd)) return false;
    out.link = link;
    if (element.isWindow) return true;
    if (!element.widget) return false;
    Widget* w = element.widget->widget;
    if (!w || w->GetHost() != link.host) return false;
    out.widget = w;
    if (element.item == 0) return true;
    out.isItem = true;
    // Reset before the call so that fields GetItemInfo leaves alone never keep values from an
    // earlier use of out.
    out.info = AccessItemInfo{};
    return w->GetItemInfo(element.item, out.info);
}

// Uses VisibleFlag, as the tree walks below do, so a widget is an element exactly when those walks
// can list it.
bool IsElement(const Widget& w) {
    return w.VisibleFlag() && w.IsAccessibleElement();
}

namespace {

// Depth first: a hidden child is skipped together with its whole subtree, an element is added
// without descending, and a visible non-element is replaced by its own element descendants.
// Example: children [A (element), P (not an element, holding B and C), D] give [A, B, C, D].
void CollectChildren(const Widget& w, std::vector<Widget*>& out) {
    for (const auto& child : w.Children()) {
        if (!child->VisibleFlag()) continue;
        if (child->IsAccessibleElement())
            out.push_back(child.get());
        else
            CollectChildren(*child, out);
    }
}

// local is relative to w's top-left corner; a point outside w's size, or a hidden w, gives null.
// Children are tried from the last one in the list to the first, each with the point shifted by
// the child's offset: w hit at (30, 20) and a child at x 25, y 10 test the child at (5, 10). When
// no child answers, w answers if it is an element, else null lets the caller's own widget answer.
Widget* DeepestAt(Widget& w, Point local) {
    const Rect b = w.Bounds();
    if (!w.VisibleFlag() || local.x < 0 || local.y < 0 || local.x >= b.width || local.y >= b.height)
        return nullptr;
    const auto& children = w.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Widget& child = **it;
        const Rect cb = child.Bounds();
        if (Widget* hit = DeepestAt(child, {local.x - cb.x, local.y - cb.y})) return hit;
    }
    return w.IsAccessibleElement() ? &w : nullptr;
}

// The widget whose accessible children hold w's siblings: its accessible parent, or the root.
Widget* ContainerOf(const Widget& w, const Resolved& resolved) {
    if (Widget* parent = AccessibleParent(w)) return parent;
    return resolved.link.host ? resolved.link.host->Root() : nullptr;
}

// Item id 0 names the widget itself, so an ItemAt result of 0 gives false here instead of a widget
// element.
bool ItemElement(const Element& from, Widget* w, ItemId item, Element& out) {
    if (item == 0) return false;
    out = MakeElement(from.host, w, item);
    return true;
}

// Widget children come before items: the first child is the first widget child, else the first
// item; the last child is the last item, else the last widget child. Example: 2 widget children
// and 3 items give children[0] as first and the item at index 2 as last.
bool FirstChild(const Element& from, Widget& container, bool last, Element& out) {
    const std::vector<Widget*> children = AccessibleChildren(container);
    const size_t items = container.ItemCount(0);
    if (!last && !children.empty()) {
        out = MakeElement(from.host, children.front(), 0);
        return true;
    }
    if (items > 0) return ItemElement(from, &container, container.ItemAt(0, last ? items - 1 : 0), out);
    if (last && !children.empty()) {
        out = MakeElement(from.host, children.back(), 0);
        return true;
    }
    return false;
}

// Resolve has already set r.widget, which this relies on.
bool NavigateWidget(const Element& from, const Resolved& r, int direction, Element& out) {
    Widget& w = *r.widget;
    switch (direction) {
    case NavigateDirection_Parent:
        // A null AccessibleParent makes the window element, so a top-level widget reports the
        // window as its parent.
        out = MakeElement(from.host, AccessibleParent(w), 0);
        return true;
    case NavigateDirection_NextSibling:
    case NavigateDirection_PreviousSibling: {
        Widget* container = ContainerOf(w, r);
        if (!container) return false;
        // Siblings are listed from the container, not from w.Parent(), so that a non-element
        // parent in between is flattened away; a w not found in that list (for instance hidden)
        // has no siblings.
        const std::vector<Widget*> siblings = AccessibleChildren(*container);
        size_t i = 0;
        while (i < siblings.size() && siblings[i] != &w)
            ++i;
        if (i == siblings.size()) return false;
        if (direction == NavigateDirection_PreviousSibling) {
            if (i == 0) return false;
            out = MakeElement(from.host, siblings[i - 1], 0);
            return true;
        }
        if (i + 1 < siblings.size()) {
            out = MakeElement(from.host, siblings[i + 1], 0);
            return true;
        }
        // After the last widget child come the container's items.
        if (container->ItemCount(0) == 0) return false;
        return ItemElement(from, container, container->ItemAt(0, 0), out);
    }
    case NavigateDirection_FirstChild:
    case NavigateDirection_LastChild:
        return FirstChild(from, w, direction == NavigateDirection_LastChild, out);
    default:
        return false;
    }
}

// from.item is non-zero here, since Resolve sets isItem only for a non-zero item.
bool NavigateItem(const Element& from, const Resolved& r, int direction, Element& out) {
    Widget* w = r.widget;
    const ItemId item = from.item;
    const ItemId parent = w->ItemParent(item);
    switch (direction) {
    case NavigateDirection_Parent:
        // An item at the top level has parent 0, and MakeElement turns that into the widget's own
        // element.
        out = MakeElement(from.host, w, parent);
        return true;
    case NavigateDirection_NextSibling:
    case NavigateDirection_PreviousSibling: {
        const int32_t index = w->ItemIndex(item);
        if (index < 0) return false;
        if (direction == NavigateDirection_NextSibling) {
            // Example: index 2 among 3 items under parent gives 2 + 1 >= 3, so the last item has
            // no next sibling.
            if (size_t(index) + 1 >= w->ItemCount(parent)) return false;
            return ItemElement(from, w, w->ItemAt(parent, size_t(index) + 1), out);
        }
        if (index > 0) return ItemElement(from, w, w->ItemAt(parent, size_t(index) - 1), out);
        // Before the first top-level item stands the container's last widget child.
        if (parent != 0) return false;
        const std::vector<Widget*> children = AccessibleChildren(*w);
        if (children.empty()) return false;
        out = MakeElement(from.host, children.back(), 0);
        return true;
    }
    case NavigateDirection_FirstChild:
    case NavigateDirection_LastChild: {
        const size_t count = w->ItemCount(item);
        if (count == 0) return false;
        return ItemElement(from, w, w->ItemAt(item, direction == NavigateDirection_LastChild ? count - 1 : 0),
                           out);
    }
    default:
        return false;
    }
}

} // namespace

std::vector<Widget*> AccessibleChildren(const Widget& w) {
    std::vector<Widget*> out;
    CollectChildren(w, out);
    return out;
}

Widget* AccessibleParent(const Widget& w) {
    for (Widget* p = w.Parent(); p; p = p->Parent())
        if (p->IsAccessibleElement()) return p;
    return nullptr;
}

// DeepestAt wants coordinates local to root, so root's origin is subtracted first: root at (0, 40)
// and host point (10, 50) test (10, 10).
Widget* ElementAt(Widget& root, Point hostPoint) {
    const Rect b = root.Bounds();
    return DeepestAt(root, {hostPoint.x - b.x, hostPoint.y - b.y});
}

// A null widget gives the window element, which carries no widget link and ignores item; otherwise
// item is stored as given, 0 naming the widget itself.
Element MakeElement(const std::shared_ptr<HostLink>& host, Widget* widget, ItemId item) {
    Element e;
    e.host = host;
    if (!widget) {
        e.isWindow = true;
        return e;
    }
    e.widget = widget->Link();
    e.item = item;
    return e;
}

// The window element only has children, found under the host's root while that root is visible; it
// has no parent or siblings. resolved.link.host is non-null here because Resolve checked it.
bool Navigate(const Element& element, const Resolved& resolved, int direction, Element& out) {
    if (element.isWindow) {
        if (direction != NavigateDirection_FirstChild && direction != NavigateDirection_LastChild)
            return false;
        Widget* root = resolved.link.host->Root();
        if (!root || !root->VisibleFlag()) return false;
        return FirstChild(element, *root, direction == NavigateDirection_LastChild, out);
    }
    if (resolved.isItem) return NavigateItem(element, resolved, direction, out);
    return NavigateWidget(element, resolved, direction, out);
}

Zembra::Widget::Role ElementRole(const Resolved& resolved) {
    if (resolved.isItem) return resolved.info.role;
    if (resolved.widget) return resolved.widget->Role();
    // A window element reports its window's role, or Window when the link has no Window.
    return resolved.link.window ? resolved.link.window->WindowRole() : Zembra::Widget::Role::Window;
}

bool IsSelectableRole(Zembra::Widget::Role role) {
    using R = Zembra::Widget::Role;
    return role == R::ListItem || role == R::TreeItem || role == R::TabItem;
}

// The window element has no widget, so it reports 0 (none).
int32_t ToggleStateOf(const Resolved& r) {
    if (!r.widget) return 0;
    return r.isItem ? r.info.toggleState : r.widget->ToggleState();
}

int32_t ExpandStateOf(const Resolved& r) {
    if (!r.widget) return 0;
    return r.isItem ? r.info.expandState : r.widget->ExpandState();
}

// A list, tree or tab item with a toggle state reports selection instead of toggling.
bool ReportsToggle(const Resolved& r) {
    return ToggleStateOf(r) != 0 && !IsSelectableRole(ElementRole(r));
}

// Only 1 (collapsed) and 2 (expanded) count; 0 and any other value report no expand state.
bool ReportsExpand(const Resolved& r) {
    const int32_t s = ExpandStateOf(r);
    return s == 1 || s == 2;
}

// A password widget never reports a value; an item reports one when its info sets hasValue.
bool ReportsValue(const Resolved& r) {
    if (!r.widget) return false;
    return r.isItem ? r.info.hasValue : r.widget->SupportsValue() && !r.widget->IsPassword();
}

// Unlike the tree walks above, this asks IsVisible rather than VisibleFlag.
bool CanTakeFocus(const Widget& w) {
    return w.CanFocus() && w.IsEnabled() && w.IsVisible();
}

} // namespace Zembra::Widget::Access
