// Places children at explicit rectangles above the rest of a tree (popups drawn in the window,
// drag images). It claims no space of its own.
#pragma once

#include "widget/core/child_map.h"
#include "widget/core/widget.h"

namespace Zembra::Widget {

class OverlayLayer : public Widget {
public:
    OverlayLayer();

    using Widget::AddChild;
    // Adds the child and places it at the rectangle, in the layer's coordinates.
    Widget* AddChild(std::unique_ptr<Widget> child, Rect placement);
    template <class T> T* AddChild(std::unique_ptr<T> child, Rect placement) {
        return static_cast<T*>(AddChild(std::unique_ptr<Widget>(std::move(child)), placement));
    }
    // Children without a placement are neither measured nor arranged.
    void SetPlacement(Widget* child, Rect placement);
    void ClearPlacement(Widget* child);
    const Rect* PlacementOf(Widget* child) const { return placements.Find(child); }

    const char* TypeName() const override { return "OverlayLayer"; }

protected:
    Size OnMeasure(Size available) override;
    void OnArrange(Size finalSize) override;

private:
    Detail::ChildMap<Rect> placements;
};

} // namespace Zembra::Widget
