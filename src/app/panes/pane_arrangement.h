// Where a pane's parts go at a size: the tab strip, the navigation row (buttons, address bar and
// filter box giving way as the pane narrows), the file view and the status line.
#pragma once

#include "widget/graphics/geometry.h"

namespace App {

struct PaneArrangement {
    struct Part {
        bool visible = false;
        Zembra::Widget::Rect rect;
    };
    Zembra::Widget::Rect tabStrip;
    Part back, forward, up, refresh, address, filter;
    Zembra::Widget::Rect view;
    Zembra::Widget::Rect status; // zero high when there is no room for it
};

// filterInRow: the filter box has a place in the navigation row (it is wide enough, the filter is
// open or holds text). notice: a notice shows, so the status line stays even in a short pane.
PaneArrangement ArrangePane(Zembra::Widget::Size size, bool filterInRow, bool notice);

} // namespace App
