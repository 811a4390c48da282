// Padding, an optional background and an optional outline around its children. It takes pointer
// input only when it paints a background.
#pragma once

#include "widget/core/widget.h"
#include "widget/graphics/color.h"

namespace Zembra::Widget {

class Border : public Widget {
public:
    // Background kinds: 0 none, 1 the theme's window background, 2 its layer background, 3 its
    // card background, 4 the given colour; other values paint opaque black.
    // Outline kinds: 0 none, 1 the theme's divider stroke, 2 its control stroke, other values the
    // given colour.
    void SetPadding(Thickness p);
    void SetBackground(int32_t kind, Color color = {});
    void SetBorder(int32_t kind, float width, Color color = {});
    void SetCornerRadius(float radius);
    Thickness Padding() const { return padding; }

    bool IsHitTestVisible() const override { return backgroundKind != 0; }
    const char* TypeName() const override { return "Border"; }

protected:
    Size OnMeasure(Size available) override;
    void OnArrange(Size finalSize) override;
    void OnPaint(Canvas& canvas) override;

private:
    Thickness padding;
    int32_t backgroundKind = 0;
    Color background;
    int32_t borderKind = 0;
    float borderWidth = 1;
    Color borderColor;
    float cornerRadius = 0;
};

} // namespace Zembra::Widget
