/*
 * Measures every visible child unbounded along the stack's direction and bounded across by the
 * available size, sums their lengths plus the spacing between them, then arranges each in order at
 * its desired length, stretched to the full final size across.
 */
#include "widget/core/stack.h"

#include <algorithm>

namespace Zembra::Widget {

Stack::Stack() {
    SetHitTestVisible(false);
}

void Stack::SetVertical(bool v) {
    vertical = v;
    InvalidateLayout();
}

void Stack::SetSpacing(float s) {
    spacing = s;
    InvalidateLayout();
}

Size Stack::OnMeasure(Size available) {
    float along = 0, across = 0;
    int visibleCount = 0;
    for (const auto& child : Children()) {
        if (!child->VisibleFlag()) continue;
        Size d = vertical ? child->Measure({available.width, Infinity})
                          : child->Measure({Infinity, available.height});
        along += vertical ? d.height : d.width;
        across = std::max(across, vertical ? d.width : d.height);
        ++visibleCount;
    }
    // Spacing goes only between visible children: three children 10 long with spacing 4 measure
    // 10+10+10+2*4 = 38.
    if (visibleCount >= 2) along += spacing * float(visibleCount - 1);
    return vertical ? Size{across, along} : Size{along, across};
}

void Stack::OnArrange(Size finalSize) {
    float offset = 0;
    for (const auto& child : Children()) {
        if (!child->VisibleFlag()) continue;
        // Takes the size stored by the Measure call in OnMeasure; hidden children add no offset
        // and no spacing.
        Size d = child->DesiredSize();
        if (vertical) {
            child->Arrange({0, offset, finalSize.width, d.height});
            offset += d.height + spacing;
        } else {
            child->Arrange({offset, 0, d.width, finalSize.height});
            offset += d.width + spacing;
        }
    }
}

} // namespace Zembra::Widget
