/*
 * Flattens a widget tree into the list a screen reader would traverse. WalkElementOrFlatten and
 * WalkChildren call each other. Invisible widgets are dropped with everything below them.
 * Non-element widgets are skipped, but their children keep the same depth. Each element is
 * recorded before its child widgets, and its items follow those widgets. DescribeAccessible
 * renders the resulting list as indented text.
 */
#include "support/access_walk.h"

#include <windows.h>

namespace TestSupport {

using Zembra::Widget::AccessItemInfo;
using Zembra::Widget::ItemId;
using Zembra::Widget::Widget;

namespace {

void WalkItems(Widget& widget, ItemId parent, int depth, size_t limit, std::vector<AccessNode>& out) {
    // The limit applies per parent, not overall, so a tree of expanded items can still exceed it
    // in total.
    const size_t count = std::min(widget.ItemCount(parent), limit);
    for (size_t i = 0; i < count; ++i) {
        const ItemId item = widget.ItemAt(parent, i);
        AccessItemInfo info;
        // A zero id, or an item whose info cannot be read, is left out together with its children.
        if (!item || !widget.GetItemInfo(item, info)) continue;
        out.push_back({&widget, item, info.role, info.name, info.automationId, depth});
        // Only items whose expandState is 2 have their children walked, one level deeper.
        if (info.expandState == 2) WalkItems(widget, item, depth + 1, limit, out);
    }
}

// Declared ahead because it and WalkElementOrFlatten call each other.
void WalkChildren(Widget& widget, int depth, size_t limit, std::vector<AccessNode>& out);

void WalkElementOrFlatten(Widget& widget, int depth, size_t limit, std::vector<AccessNode>& out) {
    if (!widget.IsVisible()) return;
    if (!widget.IsAccessibleElement()) {
        WalkChildren(widget, depth, limit, out);
        return;
    }
    out.push_back({&widget, 0, widget.Role(), widget.AccessibleName(), widget.AutomationId(), depth});
    WalkChildren(widget, depth + 1, limit, out);
    // Items come after all child widgets, at the same depth as them.
    WalkItems(widget, 0, depth + 1, limit, out);
}

void WalkChildren(Widget& widget, int depth, size_t limit, std::vector<AccessNode>& out) {
    for (const auto& child : widget.Children())
        WalkElementOrFlatten(*child, depth, limit, out);
}

} // namespace

std::vector<AccessNode> WalkAccessible(Widget& root, size_t itemLimit) {
    std::vector<AccessNode> out;
    WalkElementOrFlatten(root, 0, itemLimit, out);
    return out;
}

std::string DescribeAccessible(const std::vector<AccessNode>& nodes) {
    std::string text;
    for (const AccessNode& node : nodes) {
        const auto utf8 = [](const std::wstring& s) {
            // The first call only measures the UTF-8 length; the second fills a buffer of that
            // size.
            std::string u(
                WideCharToMultiByte(CP_UTF8, 0, s.c_str(), int(s.size()), nullptr, 0, nullptr, nullptr),
                '\0');
            WideCharToMultiByte(CP_UTF8, 0, s.c_str(), int(s.size()), u.data(), int(u.size()), nullptr,
                                nullptr);
            return u;
        };
        // Two spaces per depth level; an item line ends in " [item]", a widget line in its type
        // name.
        text += std::string(size_t(node.depth) * 2, ' ') + std::to_string(int(node.role)) + " '" +
                utf8(node.name) + "'" + (node.automationId.empty() ? "" : " #" + utf8(node.automationId)) +
                (node.item ? " [item]" : " " + std::string(node.widget->TypeName())) + "\n";
    }
    return text;
}

} // namespace TestSupport
