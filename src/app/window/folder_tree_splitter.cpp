/*
 * Turns primary-button presses on the splitter into drag callbacks measured in window coordinates,
 * or into a reset on a double click. A drag lasts from the press until release or lost capture.
 */
#include "app/window/folder_tree_splitter.h"

#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"

#include <algorithm>

namespace App {

using namespace Zembra::Widget;

bool FolderTreeSplitter::OnPointerDown(const PointerEvent& e) {
    if (e.button != 1) return false;
    // The second press of a double click starts no drag, so later moves send nothing to onDrag.
    if (e.clickCount >= 2) {
        dragging = false;
        if (onReset) onReset();
        return true;
    }
    dragging = true;
    dragStartX = PointToHost(e.position).x;
    Invalidate();
    if (onDragStart) onDragStart();
    return true;
}

bool FolderTreeSplitter::OnPointerMove(const PointerEvent& e) {
    if (!dragging) return false;
    if (onDrag) onDrag(PointToHost(e.position).x - dragStartX);
    return true;
}

bool FolderTreeSplitter::OnPointerUp(const PointerEvent&) {
    if (!dragging) return false;
    dragging = false;
    Invalidate();
    if (onDragEnd) onDragEnd();
    return true;
}

void FolderTreeSplitter::OnCaptureLost() {
    if (!dragging) return;
    dragging = false;
    Invalidate();
}

void FolderTreeSplitter::OnPaint(Canvas& canvas) {
    if (!dragging && !IsHovered()) return;
    const Theme& theme = GetTheme();
    // A 2-wide line centred in the bar, 8 in from top and bottom: a 6 by 100 bar draws it at x 2,
    // 84 high.
    const Rect bar{(Bounds().width - 2) / 2, 8, 2, std::max(0.0f, Bounds().height - 16)};
    canvas.FillRoundedRect(bar, 1, dragging ? theme.accent : theme.controlStroke);
}

} // namespace App
