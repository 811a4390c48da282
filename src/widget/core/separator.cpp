/*
 * Measures one DIP across and the available length along, zero when that length is unbounded, and
 * paints a theme divider line at its left or top edge.
 */
#include "widget/core/separator.h"

#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"

#include <algorithm>
#include <cmath>

namespace Zembra::Widget {

namespace {
float Finite(float v) {
    return std::isfinite(v) ? v : 0;
}
} // namespace

Separator::Separator() {
    SetRole(Zembra::Widget::Role::Separator);
    SetHitTestVisible(false);
}

void Separator::SetVertical(bool v) {
    vertical = v;
    InvalidateLayout();
}

Size Separator::OnMeasure(Size available) {
    return vertical ? Size{1, Finite(available.height)} : Size{Finite(available.width), 1};
}

void Separator::OnPaint(Canvas& canvas) {
    // At scale 2 this gives 1 DIP, which is two device pixels; at scale 0.5 it gives 2 DIPs, which
    // is still one device pixel.
    float thickness = std::max(1.0f, 1 / canvas.Scale());
    Rect line = vertical ? Rect{0, 0, thickness, Bounds().height} : Rect{0, 0, Bounds().width, thickness};
    canvas.FillRect(canvas.SnapRect(line), GetTheme().dividerStroke);
}

} // namespace Zembra::Widget
