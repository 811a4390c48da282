// The folder tree's own handling of input on its rows: the keys that go back to the files, presses
// that open a folder in a new tab or its menu, and a click that navigates at once.
#include "app/tree/folder_tree.h"

#include "widget/core/application.h"

#include <windows.h>

namespace App {

using namespace Zembra::Widget;

bool FolderTree::View::OnKeyDown(const KeyEvent& e) {
    if ((e.modifiers & Modifiers::Alt) != 0) return false;
    const bool ctrl = (e.modifiers & Modifiers::Ctrl) != 0;
    if (!ctrl && (e.key == VK_TAB || e.key == VK_RETURN || e.key == VK_ESCAPE)) {
        std::weak_ptr<Detail::WidgetLink> life = Link();
        tree.FlushNavigation();
        if (life.expired()) return true;
        tree.host.FolderTreeLeave();
        return true;
    }
    return TreeView::OnKeyDown(e);
}

bool FolderTree::View::OnChar(const CharEvent& e) {
    // A whole drive's subtree is never worth reading.
    if (e.codePoint == U'*') return true;
    return TreeView::OnChar(e);
}

void FolderTree::View::OnFocusChanged(bool focused) {
    TreeView::OnFocusChanged(focused);
    if (!focused) {
        // Keys that leave navigate first; the keys taken elsewhere (a click on a pane) mean the
        // user moved on, and the folder arrowed to must not follow them there.
        tree.DropNavigation();
        return;
    }
    focusJustArrived = true;
    std::weak_ptr<Detail::WidgetLink> life = Link();
    Application::Post([this, life] {
        if (!life.expired()) focusJustArrived = false;
    });
}

Widget* FolderTree::View::HitTest(Point local) {
    Widget* hit = TreeView::HitTest(local);
    return hit == this && RowAt(local) < 0 ? nullptr : hit;
}

std::wstring FolderTree::View::ToolTipText() const {
    const int64_t row = HoverRow();
    const Node* node = row >= 0 && row < RowCount() ? tree.Find(NodeAt(row)) : nullptr;
    return node ? node->readError : std::wstring();
}

void FolderTree::View::LeaveIfJustArrived() {
    if (focusJustArrived) tree.host.FolderTreeLeave();
}

bool FolderTree::View::OnPointerDown(const PointerEvent& e) {
    std::weak_ptr<Detail::WidgetLink> life = Link();
    if (e.button == 2 || e.button == 3) {
        pressedRow = RowAt(e.position);
        Focus(FocusReason::Pointer);
        if (life.expired()) return true;
        LeaveIfJustArrived();
        return true;
    }
    if (e.button != 1) return true;
    const int64_t row = RowAt(e.position);
    if (row >= 0 && IsChevronHit(row, e.position)) {
        Focus(FocusReason::Pointer);
        if (life.expired()) return true;
        // The second press of a double click is part of the first one's toggle.
        if (e.clickCount < 2) ToggleExpanded(row);
        if (life.expired()) return true;
        LeaveIfJustArrived();
        return true;
    }
    TreeView::OnPointerDown(e);
    if (life.expired() || row < 0) return true;
    if (tree.pendingNavigation.empty()) {
        tree.pendingNavigation = tree.SelectedPath();
        tree.pendingTarget = tree.host.FolderTreeNavigator();
    }
    tree.FlushNavigation();
    return true;
}

bool FolderTree::View::OnPointerUp(const PointerEvent& e) {
    if (e.button != 2 && e.button != 3) return TreeView::OnPointerUp(e);
    const int64_t row = RowAt(e.position);
    const int64_t pressed = pressedRow;
    pressedRow = -1;
    if (row < 0 || row != pressed) return true;
    const Node* node = tree.Find(NodeAt(row));
    if (!node) return true;
    const std::wstring path = node->path;
    if (e.button == 3) {
        tree.host.FolderTreeOpenInNewTab(path);
    } else {
        // The mark stays on the folder while rows above it open or close; the menu's close clears it.
        SetMarkedNode(NodeAt(row));
        tree.host.FolderTreeContextMenu(path, PointToHost(e.position));
    }
    return true;
}

} // namespace App
