// Where a pop-up window goes next to what opened it: below an anchor (flipping above when it does
// not fit) or beside it (flipping to the left), kept inside the work area of the anchor's monitor.
#pragma once

#include <windows.h>

namespace Zembra::Widget::Input {

// anchor and the result are in screen pixels. Below mode opens under the anchor, beside mode to the
// right of it with the tops aligned. workArea null: the first choice, unclamped.
POINT PlacePopupInWorkArea(const RECT& anchor, SIZE size, bool beside, const RECT* workArea);

// The work area of the monitor nearest the anchor's centre; false when there is no monitor.
bool WorkAreaNear(const RECT& anchor, RECT* workArea);

POINT PlacePopup(const RECT& anchor, SIZE size, bool beside);

} // namespace Zembra::Widget::Input
