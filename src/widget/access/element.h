// An accessible element: a window, a widget or one of a widget's virtual items, named by weak
// links only. Resolving it finds what it stands for, or tells that it is gone; the tree functions
// give the elements around it (widgets of role Pane are flattened away, items follow the widget
// children of their container).
#pragma once

#include "widget/access/host_link.h"
#include "widget/core/widget_info.h"
#include "widget/core/widget_link.h"
#include "widget/graphics/geometry.h"

#include <memory>
#include <vector>

namespace Zembra::Widget {

class Widget;

namespace Access {

struct Element {
    std::shared_ptr<HostLink> host;
    std::shared_ptr<Detail::WidgetLink> widget; // null for the window element
    ItemId item = 0;                            // 0: the widget itself
    bool isWindow = false;
};

// What an available element stands for.
struct Resolved {
    HostLink link;
    Widget* widget = nullptr; // null for the window element
    bool isItem = false;
    AccessItemInfo info; // for an item
};

// False when the window, the widget or the item is gone.
bool Resolve(const Element& element, Resolved& out);

// A visible widget that is an element of its own.
bool IsElement(const Widget& w);
// The accessible widget children of w, in tree order, with every visible widget that is no
// element replaced by its own accessible children.
std::vector<Widget*> AccessibleChildren(const Widget& w);
// The nearest ancestor that is an element; null when there is none.
Widget* AccessibleParent(const Widget& w);
// The deepest element under a point of the host (visible widgets, the last child first).
Widget* ElementAt(Widget& root, Point hostPoint);

// The element for (widget, item) of a window, or the window element for a null widget.
Element MakeElement(const std::shared_ptr<HostLink>& host, Widget* widget, ItemId item);

// The neighbour of an element in one direction (0 parent, 1 next, 2 previous, 3 first child,
// 4 last child); false when there is none.
bool Navigate(const Element& element, const Resolved& resolved, int direction, Element& out);

// The role an element reports.
Zembra::Widget::Role ElementRole(const Resolved& resolved);

// Roles whose elements are selected rather than toggled.
bool IsSelectableRole(Zembra::Widget::Role role);
// The toggle state (0: none; 1 off, 2 on, 3 indeterminate) and the expand state (0: none;
// 1 collapsed, 2 expanded) of an element.
int32_t ToggleStateOf(const Resolved& r);
int32_t ExpandStateOf(const Resolved& r);
// Whether the element reports a toggle state, an expand state, a value.
bool ReportsToggle(const Resolved& r);
bool ReportsExpand(const Resolved& r);
bool ReportsValue(const Resolved& r);

// The widget can take focus: it wants it, and it is enabled and visible.
bool CanTakeFocus(const Widget& w);

} // namespace Access
} // namespace Zembra::Widget
