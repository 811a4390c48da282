// A divider line one device pixel thick (at least one DIP) along its left or top edge.
#pragma once

#include "widget/core/widget.h"

namespace Zembra::Widget {

class Separator : public Widget {
public:
    Separator();
    void SetVertical(bool v);
    bool IsVertical() const { return vertical; }
    const char* TypeName() const override { return "Separator"; }

protected:
    Size OnMeasure(Size available) override;
    void OnPaint(Canvas& canvas) override;

private:
    bool vertical = false;
};

} // namespace Zembra::Widget
