/*
 * Gives each part of a pane a fixed rectangle for a size: a 34-high tab strip, a navigation row at
 * 38 with 30-square buttons, the view from 72 and a 24-high status line.
 */
#include "app/panes/pane_arrangement.h"

#include <algorithm>

namespace App {

PaneArrangement ArrangePane(Zembra::Widget::Size size, bool filter, bool notice) {
    const float w = size.width, h = size.height;
    PaneArrangement a;
    a.tabStrip = {0, 0, w, 34};
    const float row = 38, button = 30;
    a.back = {true, {6, row, button, button}};
    // Below 300 wide the forward button hides and up moves to 36.
    const bool forward = w >= 300;
    a.forward = {forward, {36, row, button, button}};
    const float upX = forward ? 66.0f : 36.0f;
    a.up = {true, {upX, row, button, button}};
    const float addressX = upX + button + 4;
    // E.g. 400 wide with a filter falls to the filter branch: it starts at 66 + 30 + 4 = 100 and
    // takes 400 - 6 - 100 = 294, with no address or refresh.
    if (w >= 460 || (w >= 300 && !filter)) {
        const float refreshX = w - 36;
        a.refresh = {true, {refreshX, row, button, button}};
        float addressEnd = refreshX - 4;
        if (filter) {
            const float filterX = refreshX - 4 - 150;
            a.filter = {true, {filterX, row, 150, button}};
            addressEnd = filterX - 4;
        }
        a.address = {true, {addressX, row, std::max(addressEnd - addressX, 40.0f), button}};
    } else if (filter) {
        a.filter = {true, {addressX, row, std::max(w - 6 - addressX, 40.0f), button}};
    } else {
        a.address = {true, {addressX, row, std::max(w - 6 - addressX, 40.0f), button}};
    }
    const float statusHeight = (h >= 250 || notice) ? 24.0f : 0.0f;
    a.status = {0, h - statusHeight, w, statusHeight};
    // Without a status line the view stops 2 short of the bottom.
    const float viewHeight = std::max(0.0f, h - 72 - statusHeight - (statusHeight == 0 ? 2.0f : 0.0f));
    a.view = {1, 72, std::max(0.0f, w - 2), viewHeight};
    return a;
}

} // namespace App
