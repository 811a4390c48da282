/*
 * Lays children out inside the padding and paints a filled, optionally rounded rectangle and an
 * outline over the widget's whole bounds. Padding changes request a new layout; appearance changes
 * only request a repaint.
 */
#include "widget/core/border.h"

#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"

#include <algorithm>

namespace Zembra::Widget {

void Border::SetPadding(Thickness p) {
    padding = p;
    InvalidateLayout();
}

void Border::SetBackground(int32_t kind, Color color) {
    backgroundKind = kind;
    background = color;
    Invalidate();
}

void Border::SetBorder(int32_t kind, float width, Color color) {
    borderKind = kind;
    borderWidth = width;
    borderColor = color;
    Invalidate();
}

void Border::SetCornerRadius(float radius) {
    cornerRadius = radius;
    Invalidate();
}

// Children are measured in the space left after padding, clamped at zero, and the padding is added
// back; for example, a width of 100 with left and right padding of 8 each leaves 84 for the
// children.
Size Border::OnMeasure(Size available) {
    float h = padding.left + padding.right;
    float v = padding.top + padding.bottom;
    Size content = Widget::OnMeasure({NonNegative(available.width - h), NonNegative(available.height - v)});
    return {content.width + h, content.height + v};
}

// Every child gets the same inner rectangle, offset by the top-left padding, so children overlap
// rather than stack.
void Border::OnArrange(Size finalSize) {
    Rect inner{padding.left, padding.top, NonNegative(finalSize.width - padding.left - padding.right),
               NonNegative(finalSize.height - padding.top - padding.bottom)};
    for (const auto& child : Children())
        child->Arrange(inner);
}

void Border::OnPaint(Canvas& canvas) {
    const Theme& theme = GetTheme();
    Rect rect{0, 0, Bounds().width, Bounds().height};
    if (backgroundKind != 0) {
        // The stored colour is used only for kind 4; kinds 1 to 3 follow the current theme.
        Color fill = backgroundKind == 1   ? theme.windowBackground
                     : backgroundKind == 2 ? theme.layerBackground
                     : backgroundKind == 3 ? theme.cardBackground
                     : backgroundKind == 4 ? background
                                           : Color{0, 0, 0, 1};
        if (cornerRadius > 0)
            canvas.FillRoundedRect(rect, cornerRadius, fill);
        else
            canvas.FillRect(rect, fill);
    }
    if (borderKind != 0) {
        // Kinds other than 1 and 2 take the stored colour, so a kind of 3 or more paints a custom
        // outline.
        Color stroke = borderKind == 1   ? theme.dividerStroke
                       : borderKind == 2 ? theme.controlStroke
                                         : borderColor;
        // Never thinner than one device pixel, so the outline survives any DPI.
        float width = std::max(borderWidth, 1 / canvas.Scale());
        if (cornerRadius > 0)
            canvas.StrokeRoundedRect(rect, cornerRadius, stroke, width);
        else
            canvas.StrokeRect(rect, stroke, width);
    }
}

} // namespace Zembra::Widget
