// The bar between the folder tree and the panes: dragging it widens or narrows the tree, a double
// click puts the tree back to its usual width. The window turns the callbacks into the width.
#pragma once

#include "widget/core/widget.h"

#include <functional>

namespace App {

class FolderTreeSplitter : public Zembra::Widget::Widget {
public:
    std::function<void()> onDragStart;
    // How far the pointer has moved since the press, in window DIPs: the bar itself moves as the
    // tree widens, so its own coordinates would not do.
    std::function<void(float delta)> onDrag;
    std::function<void()> onDragEnd;
    std::function<void()> onReset;

    bool IsDragging() const { return dragging; }
    const char* TypeName() const override { return "FolderTreeSplitter"; }
    Zembra::Widget::CursorKind Cursor() const override { return Zembra::Widget::CursorKind::SizeWE; }

protected:
    Zembra::Widget::Size OnMeasure(Zembra::Widget::Size available) override { return {6, available.height}; }
    bool OnPointerDown(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerMove(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerUp(const Zembra::Widget::PointerEvent& e) override;
    void OnCaptureLost() override;
    void OnPointerEnter() override { Invalidate(); }
    void OnPointerLeave() override { Invalidate(); }
    void OnPaint(Zembra::Widget::Canvas& canvas) override;

private:
    bool dragging = false;
    float dragStartX = 0; // window DIPs
};

} // namespace App
