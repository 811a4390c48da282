/*
 * Keeps one rectangle per child, keyed by the child pointer; each change invalidates layout, and
 * arranging measures every placed child at its rectangle's size before arranging it there.
 */
#include "widget/core/overlay_layer.h"

namespace Zembra::Widget {

OverlayLayer::OverlayLayer() {
    SetHitTestVisible(false);
}

Widget* OverlayLayer::AddChild(std::unique_ptr<Widget> child, Rect placement) {
    Widget* added = Widget::AddChild(std::move(child));
    // When the base refuses the child and returns null, no placement is stored.
    if (added) SetPlacement(added, placement);
    return added;
}

void OverlayLayer::SetPlacement(Widget* child, Rect placement) {
    placements.Set(child, placement);
    InvalidateLayout();
}

void OverlayLayer::ClearPlacement(Widget* child) {
    placements.Erase(child);
    InvalidateLayout();
}

Size OverlayLayer::OnMeasure(Size) {
    return {0, 0};
}

void OverlayLayer::OnArrange(Size) {
    for (const auto& child : Children()) {
        const Rect* p = placements.Find(child.get());
        if (!p) continue;
        child->Measure({p->width, p->height});
        child->Arrange(*p);
    }
}

} // namespace Zembra::Widget
