/*
 * Resolves a screen point during a drag to a drop folder in one of the main window's visible
 * panes, and keeps the pane that was last under the pointer so its highlight can be cleared and
 * its auto-scroll timed.
 */
#include "app/window/window_drops.h"

#include "app/panes/pane_view.h"
#include "app/window/main_window.h"

#include <algorithm>

namespace App {

using Zembra::Widget::Point;

std::wstring WindowDrops::DropTargetAt(Point screen) {
    POINT p{LONG(screen.x), LONG(screen.y)};
    ScreenToClient(window.Handle(), &p);
    // Divides the client pixels by the window's scale to get the units the panes lay out in.
    const Point client{float(p.x) / window.Scale(), float(p.y) / window.Scale()};
    PaneView* pane = window.VisiblePaneAt(client);
    if (pane != dropPane && dropPane) dropPane->ClearDropHighlight();
    const uint64_t now = GetTickCount64();
    // Milliseconds since the previous call over the same pane, capped at 100; zero on the first
    // call and whenever the pointer has moved to another pane.
    const double elapsed =
        dropPane == pane && lastDropTick ? double(std::min<uint64_t>(now - lastDropTick, 100)) : 0;
    dropPane = pane;
    lastDropTick = now;
    if (!pane) return {};
    const Point local{client.x - pane->PointToHost({0, 0}).x, client.y - pane->PointToHost({0, 0}).y};
    pane->DragAutoScroll(local, elapsed);
    bool otherFolder = false;
    const std::wstring folder = pane->DropFolderAt(local, otherFolder);
    if (folder.empty()) return {};
    const std::wstring target =
        Shell::OwnDragDropTarget(folder, otherFolder, window.dragSourceFolder, window.draggedPaths);
    // When the pointer is over another folder that OwnDragDropTarget turns down, that folder's
    // highlight is cleared.
    if (target.empty() && otherFolder) pane->ClearDropHighlight();
    return target;
}

void WindowDrops::DropLeave() {
    if (dropPane) dropPane->ClearDropHighlight();
    dropPane = nullptr;
    lastDropTick = 0;
    window.RefreshVisiblePanes();
}

} // namespace App
