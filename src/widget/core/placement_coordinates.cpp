/*
 * Converts a window's normal rectangle between the system's workspace coordinates and stored
 * screen coordinates by subtracting or adding one offset; the two functions undo each other for
 * the same area and flag.
 */
#include "widget/core/placement_coordinates.h"

namespace Zembra::Widget {

namespace {

// From screen to workspace coordinates.
POINT WorkspaceOffset(const MonitorArea& area, bool toolWindow) {
    if (toolWindow) return {0, 0};
    // With a 48-pixel taskbar on the left, monitor.left 0 and work.left 48 give offset.x -48, so a
    // workspace left of 0 becomes screen x 48.
    return {area.monitor.left - area.work.left, area.monitor.top - area.work.top};
}

} // namespace

WindowPlacement PlacementFromSystem(const WINDOWPLACEMENT& system, const MonitorArea& area, bool toolWindow) {
    const RECT& r = system.rcNormalPosition;
    const POINT offset = WorkspaceOffset(area, toolWindow);
    WindowPlacement p;
    p.x = r.left - offset.x;
    p.y = r.top - offset.y;
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    p.maximized = system.showCmd == SW_SHOWMAXIMIZED;
    p.valid = true;
    return p;
}

RECT SystemNormalRect(const WindowPlacement& placement, const MonitorArea& area, bool toolWindow) {
    const POINT offset = WorkspaceOffset(area, toolWindow);
    const LONG left = placement.x + offset.x, top = placement.y + offset.y;
    return {left, top, left + placement.width, top + placement.height};
}

} // namespace Zembra::Widget
