// The tree view's keys, type-ahead and pointer: arrows move the selection and open or close rows,
// "*" opens a whole subtree, and a press on a chevron toggles its row.
#include "widget/list/tree_view.h"

#include "widget/core/host.h"

#include <windows.h>

#include <algorithm>

namespace Zembra::Widget::List {

namespace {

// The parts of a label that must show when a row is reached by the keyboard.
constexpr double LabelReveal = 48;

} // namespace

// Without a source no key is handled, so the keys fall through to other handlers.
bool TreeView::OnKeyDown(const KeyEvent& e) {
    if (!source) return false;
    const bool shift = (e.modifiers & Modifiers::Shift) != 0;
    switch (e.key) {
    case VK_RETURN: {
        const int64_t row = model.Selection();
        const NodeId node = model.NodeAt(row);
        if (row >= 0 && node != 0 && onInvoke) {
            // A copy is called, so a handler that replaces onInvoke does not destroy the function
            // while it runs.
            auto notify = onInvoke;
            notify(row, node);
        }
        return true;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
        NavigateKey(e.key);
        return true;
    case VK_APPS:
        ContextFromKeyboard();
        return true;
    case VK_F10:
        // Only Shift+F10 opens the context menu. Plain F10 is left for the menu bar.
        if (!shift) return false;
        ContextFromKeyboard();
        return true;
    default:
        return false;
    }
}

void TreeView::NavigateKey(uint32_t key) {
    const int64_t n = model.Count();
    if (n == 0) return;
    const int64_t d = model.Selection();
    int64_t target = d;
    if (d < 0) {
        // With nothing selected, Up, End and Page Up start from the last row and every other key
        // starts from the first.
        target = key == VK_UP || key == VK_END || key == VK_PRIOR ? n - 1 : 0;
    } else {
        const int64_t first = std::max<int64_t>(0, rows.FirstVisibleRow());
        const int64_t perPage = rows.RowsPerPage();
        const int64_t pageStep = std::max<int64_t>(1, perPage - 1);
        // Expand and Collapse report through callbacks that may destroy this view. An expired link
        // means no member may be touched afterwards.
        std::weak_ptr<Detail::WidgetLink> life = Link();
        switch (key) {
        case VK_UP:
            target = d - 1;
            break;
        case VK_DOWN:
            target = d + 1;
            break;
        case VK_LEFT:
            // Left on an open row closes it and keeps the selection there. On a closed row or a
            // leaf it moves to the parent, if there is one.
            if (model.IsExpanded(d)) {
                Collapse(d);
                if (life.expired()) return;
            } else {
                const int64_t parent = model.ParentRow(d);
                if (parent >= 0) target = parent;
            }
            break;
        case VK_RIGHT:
            // Right on an open row moves to its first child. On a closed row with children it
            // opens the row and stays put.
            if (model.IsExpanded(d)) {
                target = d + 1;
            } else if (const NodeId node = model.NodeAt(d); node != 0 && source->HasChildren(node)) {
                Expand(d);
                if (life.expired()) return;
            }
            break;
        case VK_HOME:
            target = 0;
            break;
        case VK_END:
            target = n - 1;
            break;
        case VK_PRIOR:
            // Page Up first goes to the top visible row and only then pages. Example: first = 10
            // and 20 rows per page. From row 15 the target is 10. From row 10 it is 10 - 19 = -9,
            // which is clamped to 0.
            target = first < d ? first : d - pageStep;
            break;
        default: {
            // Page Down works the same way at the bottom. With first = 10 and 20 rows per page,
            // the last visible row is 29: row 15 goes to 29, and row 29 goes to 48.
            const int64_t lastVisible = std::min(n - 1, first + std::max<int64_t>(perPage, 1) - 1);
            target = d < lastVisible ? lastVisible : d + pageStep;
            break;
        }
        }
    }
    // The count is read again because Expand or Collapse above may have changed it.
    target = std::clamp<int64_t>(target, 0, model.Count() - 1);
    if (target != model.Selection()) {
        model.Select(target);
        Invalidate();
        std::weak_ptr<Detail::WidgetLink> life = Link();
        ReportSelection();
        if (life.expired()) return;
    }
    EnsureRowVisible(target, ScrollAlign::Nearest, true);
    const double indent = IndentOf(model.DepthAt(target));
    const double width = Bounds().width;
    // The row's chevron is kept in view with an 8 DIP margin on the left. Otherwise the chevron,
    // icon and the start of the label must fit before the right 12 DIP. Example: depth 3 with
    // icons gives indent 58 and end 150. In a 120-wide view at offset 0, it scrolls to 42.
    if (indent - horizontalOffset < 0) {
        ScrollHorizontallyTo(std::max(0.0, indent - 8));
    } else {
        const double end = indent + ChevronBox + 4 + (showIcons ? 24 : 4) + LabelReveal;
        if (end - horizontalOffset > width - 12) ScrollHorizontallyTo(end - (width - 12));
    }
}

void TreeView::ContextFromKeyboard() {
    if (!onContextRequest) return;
    TreeContextRequest request;
    request.row = model.Selection();
    request.node = model.NodeAt(request.row);
    request.fromKeyboard = true;
    // The menu opens at x = 24, just under the selected row, or near the top-left when nothing is
    // selected.
    const Point at = request.row >= 0 ? Point{24, RowRect(request.row).y + RowRect(request.row).height}
                                      : Point{24, 8};
    request.point = PointToHost(at);
    auto notify = onContextRequest;
    notify(request);
}

bool TreeView::OnChar(const CharEvent& e) {
    if (!source || e.system) return false;
    const bool ctrl = (e.modifiers & Modifiers::Ctrl) != 0;
    const bool alt = (e.modifiers & Modifiers::Alt) != 0;
    // System characters and Ctrl or Alt combinations are left for accelerators.
    if (ctrl || alt) return false;
    // A * typed during a search becomes part of the search text. Otherwise it opens the whole
    // selected subtree, and it is left unhandled when nothing is selected.
    if (e.codePoint == U'*' && !typeAhead.InProgress(NowMs())) {
        if (model.Selection() < 0) return false;
        ExpandSubtree(model.Selection(), SubtreeRowLimit);
        return true;
    }
    const int64_t count = model.Count();
    // Refused characters, such as a space that would start a search, stay unhandled so Space can
    // reach other handlers.
    if (count == 0 || !typeAhead.Add(e.codePoint, NowMs())) return false;
    // A row whose node is gone has no text and matches nothing.
    const int64_t match = typeAhead.Find(model.Selection(), count, [this](int64_t row) {
        const NodeId node = model.NodeAt(row);
        return node != 0 ? source->NodeText(node) : std::wstring_view{};
    });
    if (match >= 0 && match != model.Selection()) {
        model.Select(match);
        Invalidate();
        std::weak_ptr<Detail::WidgetLink> life = Link();
        ReportSelection();
        if (life.expired()) return true;
    }
    if (match >= 0) EnsureRowVisible(match, ScrollAlign::Nearest, true);
    return true;
}

bool TreeView::IsChevronHit(int64_t row, Point local) const {
    const TreeRowInfo info = model.Info(row);
    if (info.node == 0 || !info.hasChildren) return false;
    // The pointer's x is moved into content coordinates by adding the horizontal scroll.
    const double x = double(local.x) + horizontalOffset;
    const double indent = IndentOf(info.depth);
    return x >= indent - 4 && x < indent + ChevronBox + 4;
}

bool TreeView::OnPointerDown(const PointerEvent& e) {
    lastPointer = e.position;
    const int64_t row = RowAt(e.position);
    std::weak_ptr<Detail::WidgetLink> life = Link();
    Focus(FocusReason::Pointer);
    // Focusing may run handlers that destroy this view.
    if (life.expired()) return true;
    if (e.button == 2) {
        // A right press selects the row under it without scrolling. The menu waits for the release
        // in OnPointerUp.
        if (row >= 0 && row != model.Selection()) SelectRow(row, false);
        rightPressPending = true;
        return true;
    }
    // Other buttons and presses on the background are consumed without doing anything.
    if (e.button != 1 || row < 0) return true;
    if (IsChevronHit(row, e.position)) {
        // The second press of a double click on the same chevron belongs to the first one's toggle.
        if (e.clickCount >= 2 && chevronPressRow == row) return true;
        chevronPressRow = row;
        SelectRow(row, true);
        if (life.expired()) return true;
        ToggleExpanded(row);
        return true;
    }
    // A press elsewhere ends the chevron gesture, so a later double click on the chevron toggles
    // normally.
    chevronPressRow = -1;
    SelectRow(row, true);
    if (life.expired() || e.clickCount < 2) return true;
    const NodeId node = model.NodeAt(row);
    // A double click on a label toggles a row that has children, then invokes any row whose node
    // still exists.
    if (node != 0 && source->HasChildren(node)) {
        ToggleExpanded(row);
        if (life.expired()) return true;
    }
    if (node != 0 && onInvoke) {
        auto notify = onInvoke;
        notify(row, node);
    }
    return true;
}

bool TreeView::OnPointerMove(const PointerEvent& e) {
    lastPointer = e.position;
    SetHoverRow(RowAt(e.position));
    // Returning false leaves the move unconsumed, so others may react to it.
    return false;
}

bool TreeView::OnPointerUp(const PointerEvent& e) {
    // Only the release of a right press that began here opens a menu. A release over the
    // background sends row -1.
    if (e.button != 2 || !rightPressPending) return false;
    rightPressPending = false;
    if (!onContextRequest) return true;
    TreeContextRequest request;
    request.row = RowAt(e.position);
    request.node = model.NodeAt(request.row);
    request.point = PointToHost(e.position);
    auto notify = onContextRequest;
    notify(request);
    return true;
}

} // namespace Zembra::Widget::List
