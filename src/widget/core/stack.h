// Lines its visible children up, left to right or top to bottom, each at its desired length.
#pragma once

#include "widget/core/widget.h"

namespace Zembra::Widget {

class Stack : public Widget {
public:
    Stack();
    void SetVertical(bool v);
    void SetSpacing(float s);
    bool IsVertical() const { return vertical != 0; }
    const char* TypeName() const override { return "Stack"; }

protected:
    Size OnMeasure(Size available) override;
    void OnArrange(Size finalSize) override;

private:
    int32_t vertical = 0;
    float spacing = 0;
};

} // namespace Zembra::Widget
