// The two sides of a window placement: the system's placement call speaks workspace coordinates,
// which start at the corner of the monitor's work area (tool windows excepted), while stored
// placements are in screen coordinates, which mean the same wherever the taskbar stands. A taskbar
// on the left or at the top is where the two differ.
#pragma once

#include "widget/core/window.h"

#include <windows.h>

namespace Zembra::Widget {

// The monitor a placement lies on: its whole rectangle and its work area, in screen pixels.
struct MonitorArea {
    RECT monitor = {};
    RECT work = {};
};

// What the system's placement call reports for a window, as a stored placement.
WindowPlacement PlacementFromSystem(const WINDOWPLACEMENT& system, const MonitorArea& area, bool toolWindow);
// The normal rectangle to hand the system's placement call for a stored placement.
RECT SystemNormalRect(const WindowPlacement& placement, const MonitorArea& area, bool toolWindow);

} // namespace Zembra::Widget
