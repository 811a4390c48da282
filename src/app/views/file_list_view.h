// The details view of a pane: the list view with the explorer's columns, a middle click, a look at
// keys before the list acts on them, and Ctrl+wheel zoom.
#pragma once

#include "widget/list/list_view.h"

#include <cstdint>
#include <functional>

namespace App {

class FileListView : public Zembra::Widget::List::ListView {
public:
    FileListView();

    std::function<void(int64_t row)> onMiddleClick;
    // Sees keys first; true when it handled the key.
    std::function<bool(const Zembra::Widget::KeyEvent&)> onKeyPreview;
    std::function<void(int steps)> onZoom;

    float ZoomRemainder() const { return zoomRemainder; }

    bool OnPointerDown(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerUp(const Zembra::Widget::PointerEvent& e) override;
    bool OnKeyDown(const Zembra::Widget::KeyEvent& e) override;
    bool OnPointerWheel(const Zembra::Widget::WheelEvent& e) override;
    const char* TypeName() const override { return "FileListView"; }

private:
    int64_t middlePressRow = -1;
    float zoomRemainder = 0;
};

} // namespace App
