/*
 * Computes a popup's top-left in screen pixels, below the anchor or to its right, flipping above
 * or to the left when the first choice overruns the work area and then clamping into that area.
 * WorkAreaNear supplies the area of the anchor's monitor.
 */
#include "widget/input/place_popup.h"

#include <algorithm>

namespace Zembra::Widget::Input {

POINT PlacePopupInWorkArea(const RECT& anchor, SIZE size, bool beside, const RECT* work) {
    LONG x = 0, y = 0;
    if (beside) {
        x = anchor.right;
        y = anchor.top;
        if (work && x + size.cx > work->right) x = anchor.left - size.cx;
    } else {
        x = anchor.left;
        y = anchor.bottom;
        // Flips above only when it fits there: anchor top 980, bottom 1000, height 300, work
        // bottom 1040 gives y = 680.
        if (work && y + size.cy > work->bottom && anchor.top - size.cy >= work->top) y = anchor.top - size.cy;
    }
    if (!work) return {x, y};
    // Bounds ordered first: a popup larger than the work area starts at its top-left corner.
    x = std::clamp<LONG>(x, work->left, std::max<LONG>(work->left, work->right - size.cx));
    y = std::clamp<LONG>(y, work->top, std::max<LONG>(work->top, work->bottom - size.cy));
    return {x, y};
}

bool WorkAreaNear(const RECT& anchor, RECT* workArea) {
    POINT centre = {anchor.left + (anchor.right - anchor.left) / 2,
                    anchor.top + (anchor.bottom - anchor.top) / 2};
    HMONITOR monitor = MonitorFromPoint(centre, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return false;
    *workArea = info.rcWork;
    return true;
}

POINT PlacePopup(const RECT& anchor, SIZE size, bool beside) {
    RECT work = {};
    return PlacePopupInWorkArea(anchor, size, beside, WorkAreaNear(anchor, &work) ? &work : nullptr);
}

} // namespace Zembra::Widget::Input
