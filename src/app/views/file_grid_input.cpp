// The icon grid's keyboard and pointer: moving across tiles, type-ahead, clicks, dragging, the
// rubber band and Ctrl+wheel zoom.
#include "app/views/file_grid_view.h"
#include "app/views/zoom_wheel.h"

#include "widget/core/host.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace App {

using namespace Zembra::Widget;
using Zembra::Widget::List::RowRange;

namespace {

constexpr float DragThreshold = 4;
constexpr double BandTickSeconds = 0.016;

} // namespace

// ---- Keys ----

void FileGridView::RequestContext(int64_t index, Point hostPoint, bool fromKeyboard) {
    if (!onContextRequest) return;
    ListContextRequest request;
    request.row = index;
    request.point = hostPoint;
    request.fromKeyboard = fromKeyboard;
    auto notify = onContextRequest;
    notify(request);
}

void FileGridView::MoveFocus(uint32_t key, uint8_t modifiers) {
    GridKey action = GridKey::PageDown;
    switch (key) {
    case VK_LEFT:
        action = GridKey::Left;
        break;
    case VK_RIGHT:
        action = GridKey::Right;
        break;
    case VK_UP:
        action = GridKey::Up;
        break;
    case VK_DOWN:
        action = GridKey::Down;
        break;
    case VK_HOME:
        action = GridKey::Home;
        break;
    case VK_END:
        action = GridKey::End;
        break;
    case VK_PRIOR:
        action = GridKey::PageUp;
        break;
    default:
        break;
    }
    const int64_t target = GridTarget(action, selection.Focus(), itemCount, metrics.columns,
                                      std::max<int64_t>(0, rows.FirstVisibleRow()), rows.RowsPerPage());
    if (target < 0) return;
    Models::ApplyNavigation(selection, target, (modifiers & Modifiers::Ctrl) != 0,
                            (modifiers & Modifiers::Shift) != 0);
    EnsureItemVisible(target, ScrollAlign::Nearest, true);
}

bool FileGridView::OnKeyDown(const KeyEvent& e) {
    if (e.modifiers & Modifiers::Alt) return false;
    if (onKeyPreview) {
        std::weak_ptr<Detail::WidgetLink> life = Link();
        auto preview = onKeyPreview;
        if (preview(e) || life.expired()) return true;
    }
    CancelClickRename();
    const bool ctrl = (e.modifiers & Modifiers::Ctrl) != 0;
    const bool shift = (e.modifiers & Modifiers::Shift) != 0;
    const int64_t focus = selection.Focus();
    switch (e.key) {
    case VK_RETURN:
        if (focus >= 0 && onInvoke) {
            auto invoke = onInvoke;
            invoke(focus);
        }
        return true;
    case VK_ESCAPE:
        if (RenameOpen()) {
            CancelRename();
            return true;
        }
        typeAhead.Clear();
        return false;
    case VK_SPACE:
        if (typeAhead.InProgress(NowMs())) return false;
        if (focus >= 0) {
            if (ctrl)
                selection.Toggle(focus);
            else
                selection.SelectOnly(focus);
        }
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        // Ctrl with Page Up or Page Down switches the pane's tabs: the window's key, not a page.
        if (ctrl) return false;
        MoveFocus(e.key, e.modifiers);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
        MoveFocus(e.key, e.modifiers);
        return true;
    case 'A':
        if (ctrl && !shift) {
            selection.SelectAll();
            return true;
        }
        return false;
    case VK_F2:
        if (ctrl || shift) return false;
        BeginRename(focus);
        return true;
    case VK_F10:
        if (!shift || ctrl) return false;
        [[fallthrough]];
    case VK_APPS: {
        Point at = {24, 8};
        if (focus >= 0) {
            const Rect box = ItemRect(focus);
            at = {box.x + 24, box.y + box.height};
        }
        RequestContext(focus, PointToHost(at), true);
        return true;
    }
    default:
        return false;
    }
}

bool FileGridView::OnChar(const CharEvent& e) {
    if (!source || e.system) return false;
    const bool ctrl = (e.modifiers & Modifiers::Ctrl) != 0;
    const bool alt = (e.modifiers & Modifiers::Alt) != 0;
    if (ctrl && !alt) return false;
    if (itemCount == 0) return false;
    if (!typeAhead.Add(e.codePoint, NowMs())) return false;
    const int64_t match = typeAhead.Find(
        selection.Focus(), itemCount, [this](int64_t index) { return source->CellText(index, NameColumn); });
    if (match >= 0) {
        selection.SelectOnly(match);
        EnsureItemVisible(match, ScrollAlign::Nearest, true);
    }
    return true;
}

void FileGridView::OnFocusChanged(bool focused) {
    if (!focused) {
        CancelClickRename();
        lastClickedItem = -1;
    }
    Invalidate();
}

// ---- Pointer ----

Point FileGridView::ContentPoint(Point local) const {
    return {local.x, float(double(local.y) - ContentTop() + rows.Offset())};
}

bool FileGridView::OnPointerDown(const PointerEvent& e) {
    pressPoint = e.position;
    lastPointer = e.position;
    RevealScrollBars();
    CancelClickRename();
    const int64_t item = ItemAt(e.position);
    std::weak_ptr<Detail::WidgetLink> life = Link();
    Focus(FocusReason::Pointer);
    if (life.expired()) return true;
    const bool ctrl = (e.modifiers & Modifiers::Ctrl) != 0;
    const bool shift = (e.modifiers & Modifiers::Shift) != 0;

    if (e.button == 3) {
        middlePressItem = item;
        return true;
    }
    if (e.button == 2) {
        if (item >= 0 && !selection.IsSelected(item)) selection.SelectOnly(item);
        rightPressPending = true;
        return true;
    }
    if (e.button != 1) return true;

    if (item < 0) {
        if (!ctrl && !shift) selection.Clear();
        bandActive = true;
        bandAdditive = ctrl || shift;
        bandBaseline = selection.Ranges();
        bandStart = ContentPoint(e.position);
        if (bandTimer) KillTimer(bandTimer);
        bandTimer = SetTimer(
            BandTickSeconds, [this] { BandTick(); }, true);
        return true;
    }
    if (e.clickCount >= 2) {
        if (onInvoke) {
            auto invoke = onInvoke;
            invoke(item);
        }
        return true;
    }
    const bool noModifier = !ctrl && !shift && !(e.modifiers & Modifiers::Alt);
    const bool arm = item == lastClickedItem && noModifier && onRenameRequest && !RenameOpen() &&
                     selection.SelectedCount() == 1 && selection.IsSelected(item) &&
                     selection.Focus() == item;
    selectOnRelease = false;
    if (!shift && !ctrl) {
        if (selection.IsSelected(item) && selection.SelectedCount() > 1) {
            selection.SetFocusRow(item);
            selectOnRelease = true;
        } else {
            selection.SelectOnly(item);
        }
    } else if (!shift) {
        selection.Toggle(item);
    } else if (ctrl) {
        selection.ExtendFromAnchor(item);
    } else {
        selection.SelectFromAnchor(item);
    }
    // Selecting reports a change, which disarms a click-rename; this press armed it on purpose.
    renamePending = arm;
    renameArmedItem = arm ? item : -1;
    EnsureItemVisible(item, ScrollAlign::Nearest, false);
    pressedItem = item;
    dragArmed = onDragRequest && selection.IsSelected(item);
    return true;
}

bool FileGridView::OnPointerMove(const PointerEvent& e) {
    lastPointer = e.position;
    pointerInside = true;
    RevealScrollBars();
    if (bandActive) {
        UpdateBand();
        return true;
    }
    if (pressedItem < 0) {
        const int64_t item = ItemAt(e.position);
        if (item != hoverItem) {
            hoverItem = item;
            Invalidate();
        }
        return false;
    }
    if (dragArmed && (std::abs(e.position.x - pressPoint.x) > DragThreshold ||
                      std::abs(e.position.y - pressPoint.y) > DragThreshold)) {
        ListDragRequest request;
        request.ranges = selection.Ranges();
        request.row = pressedItem;
        request.point = PointToHost(pressPoint);
        CancelClickRename();
        pressedItem = -1;
        selectOnRelease = false;
        dragArmed = false;
        std::weak_ptr<Detail::WidgetLink> life = Link();
        if (Host* host = GetHost(); host && host->Captured() == this) {
            host->SetPointerCapture(false);
            host->CaptureLost();
        }
        if (life.expired()) return true;
        if (onDragRequest) {
            auto drag = onDragRequest;
            drag(request);
        }
    }
    return true;
}

bool FileGridView::OnPointerUp(const PointerEvent& e) {
    lastPointer = e.position;
    if (bandActive) EndBand();
    if (e.button == 3) {
        const int64_t item = middlePressItem;
        middlePressItem = -1;
        if (item >= 0 && ItemAt(e.position) == item && onMiddleClick) {
            auto click = onMiddleClick;
            click(item);
        }
        return true;
    }
    if (e.button == 1 && pressedItem >= 0) {
        const int64_t item = pressedItem;
        pressedItem = -1;
        dragArmed = false;
        if (ItemAt(e.position) == item) {
            const bool armed = renamePending && renameArmedItem == item;
            if (selectOnRelease) selection.SelectOnly(item);
            selectOnRelease = false;
            lastClickedItem = item;
            if (armed) {
                renamePending = true;
                renameArmedItem = item;
                if (renameTimer) KillTimer(renameTimer);
                renameTimer = SetTimer(
                    renameDelay,
                    [this] {
                        renameTimer = 0;
                        const int64_t armedItem = renameArmedItem;
                        renamePending = false;
                        renameArmedItem = -1;
                        if (selection.SelectedCount() == 1 && selection.IsSelected(armedItem))
                            BeginRename(armedItem);
                    },
                    false);
            }
        }
        selectOnRelease = false;
        return true;
    }
    if (e.button == 2 && rightPressPending) {
        rightPressPending = false;
        RequestContext(ItemAt(e.position), PointToHost(e.position), false);
        return true;
    }
    return false;
}

bool FileGridView::OnPointerWheel(const WheelEvent& e) {
    if ((e.modifiers & Modifiers::Ctrl) && onZoom) {
        if (const int steps = TakeZoomSteps(zoomRemainder, e.deltaY)) {
            auto zoom = onZoom;
            zoom(steps);
        }
        return true;
    }
    zoomRemainder = 0;
    return VirtualRowsView::OnPointerWheel(e);
}

void FileGridView::OnPointerLeave() {
    pointerInside = false;
    if (hoverItem >= 0) {
        hoverItem = -1;
        Invalidate();
    }
    VirtualRowsView::OnPointerLeave();
}

void FileGridView::OnCaptureLost() {
    if (pressedItem >= 0 || bandActive || rightPressPending) CancelClickRename();
    if (bandActive) EndBand();
    pressedItem = -1;
    middlePressItem = -1;
    rightPressPending = false;
    selectOnRelease = false;
    dragArmed = false;
}

// ---- Rubber band ----

void FileGridView::UpdateBand() {
    const Point now = ContentPoint(lastPointer);
    BandRect band;
    band.left = std::min(bandStart.x, now.x);
    band.right = std::max(bandStart.x, now.x);
    band.top = std::min(bandStart.y, now.y);
    band.bottom = std::max(bandStart.y, now.y);
    std::vector<RowRange> ranges = BandItems(metrics, itemCount, band, [this](int64_t index) {
        const Rect box = metrics.ItemBox(index % metrics.columns, 0, LabelWidth(index));
        return double(box.x + box.width);
    });
    if (bandAdditive) ranges.insert(ranges.end(), bandBaseline.begin(), bandBaseline.end());
    selection.SetRanges(std::move(ranges));
    Invalidate();
}

void FileGridView::BandTick() {
    if (!bandActive) return;
    const double speed = EdgeSpeedAt(lastPointer);
    if (speed != 0) ScrollTo(rows.Offset() + speed * 16, false);
    UpdateBand();
}

void FileGridView::EndBand() {
    bandActive = false;
    if (bandTimer) KillTimer(bandTimer);
    bandTimer = 0;
    bandBaseline.clear();
    Invalidate();
}

} // namespace App
