// The item views' keyboard and pointer: keys, type-ahead, clicks, click-to-rename, dragging, the
// rubber band, the middle click and Ctrl+wheel zoom.
#include "widget/list/items_view.h"

#include "widget/core/host.h"
#include "widget/list/zoom_wheel.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace Zembra::Widget::List {

namespace {

// Pixels the pointer must move on either axis from pressPoint before a press on a selected item
// turns into a drag request.
constexpr float DragThreshold = 4;
// Interval of the repeating band timer; BandTick scrolls by the edge speed times 16 on each tick,
// so the two values go together at about one tick per 16 ms.
constexpr double BandTickSeconds = 0.016;

} // namespace

// ---- Keys ----

void ItemsView::Invoke(int64_t item) {
    if (!events.invoke) return;
    // Calls a copy of the handler, so it stays alive even if the handler reassigns events.invoke
    // while it runs.
    auto invoke = events.invoke;
    invoke(item);
}

void ItemsView::RequestContext(int64_t item, Point hostPoint, bool fromKeyboard) {
    if (!events.contextRequest) return;
    ListContextRequest request;
    request.row = item;
    request.point = hostPoint;
    request.fromKeyboard = fromKeyboard;
    // Notifies through a copy so the handler may replace events.contextRequest during the call.
    auto notify = events.contextRequest;
    notify(request);
}

bool ItemsView::OnKeyDown(const KeyEvent& e) {
    if (e.modifiers & Modifiers::Alt) return false;
    if (events.keyPreview) {
        // The preview handler may destroy the view; an expired link makes the key count as handled
        // without touching any member.
        std::weak_ptr<Detail::WidgetLink> life = Link();
        auto preview = events.keyPreview;
        if (preview(e) || life.expired()) return true;
    }
    // Any key that reaches the view drops a pending click-rename.
    CancelClickRename();
    const bool ctrl = (e.modifiers & Modifiers::Ctrl) != 0;
    const bool shift = (e.modifiers & Modifiers::Shift) != 0;
    const int64_t focus = selection.Focus();
    switch (e.key) {
    case VK_RETURN:
        if (focus >= 0) Invoke(focus);
        return true;
    case VK_ESCAPE:
        // Escape closes an open rename first; otherwise it only clears the type-ahead and returns
        // false so the owner can still act on Escape.
        if (RenameOpen()) {
            CancelRename();
            return true;
        }
        typeAhead.Clear();
        return false;
    case VK_SPACE:
        // Inside a type-ahead the space is text, which arrives as a character.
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
        // Ctrl with Page Up or Page Down is the owner's (a window switches tabs with it), not a page.
        if (ctrl) return false;
        NavigateKey(e.key, e.modifiers);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
        NavigateKey(e.key, e.modifiers);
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
        // Only Shift+F10 without Ctrl joins the context-menu key path below; other F10
        // combinations pass on.
        if (!shift || ctrl) return false;
        [[fallthrough]];
    case VK_APPS: {
        // Without a focused item the menu anchors near the top-left of the content; otherwise 24
        // px in from the item's left at its bottom edge, e.g. an item box at (100, 40) with height
        // 20 gives (124, 60) before conversion to host coordinates.
        Point at = {24, ContentTop() + 8};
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

bool ItemsView::OnChar(const CharEvent& e) {
    if (!HasSource() || e.system) return false;
    // Ctrl+Alt is AltGr, which types letters; Ctrl alone types none.
    const bool ctrl = (e.modifiers & Modifiers::Ctrl) != 0;
    const bool alt = (e.modifiers & Modifiers::Alt) != 0;
    // Ctrl without Alt never feeds the type-ahead, while Ctrl+Alt does.
    if (ctrl && !alt) return false;
    const int64_t count = ItemCount();
    if (count == 0) return false;
    // A character that Add refuses leaves the event unhandled.
    if (!typeAhead.Add(e.codePoint, NowMs())) return false;
    // The search starts from the focused item and matches against ItemText; without a match the
    // selection stays as it is, but the character is still consumed.
    const int64_t match =
        typeAhead.Find(selection.Focus(), count, [this](int64_t item) { return ItemText(item); });
    if (match >= 0) {
        selection.SelectOnly(match);
        EnsureItemVisible(match, ScrollAlign::Nearest, true);
    }
    return true;
}

void ItemsView::OnFocusChanged(bool focused) {
    if (!focused) {
        CancelClickRename();
        // Forgetting the last clicked item means the first click after focus returns can never arm
        // a click-rename.
        lastClickedItem = -1;
    }
    Invalidate();
}

// ---- Pointer ----

Point ItemsView::ContentPoint(Point local) const {
    // Adds the horizontal content offset, removes the band above the rows and adds the vertical
    // row offset; e.g. local y 50 with ContentTop 32 and row offset 200 gives content y 218.
    return {float(double(local.x) + ContentOffsetX()), float(double(local.y) - ContentTop() + rows.Offset())};
}

bool ItemsView::OnPointerDown(const PointerEvent& e) {
    // The middle button only picks an item for its release: it neither focuses nor selects.
    if (e.button == 3) {
        middlePressItem = ItemAt(e.position);
        return true;
    }
    // pressPoint is the origin for the drag threshold and the drag request's point; lastPointer
    // feeds the band.
    pressPoint = e.position;
    lastPointer = e.position;
    RevealScrollBars();
    CancelClickRename();
    const int64_t item = ItemAt(e.position);
    // Taking focus can run handlers that destroy the view, so nothing past this point runs on an
    // expired link.
    std::weak_ptr<Detail::WidgetLink> life = Link();
    Focus(FocusReason::Pointer);
    if (life.expired()) return true;

    if (e.button == 2) {
        // A right press on an unselected item selects only that item, while a press inside the
        // selection keeps it whole; the context request itself waits for the release.
        if (item >= 0 && !selection.IsSelected(item)) selection.SelectOnly(item);
        rightPressPending = true;
        return true;
    }
    if (e.button != 1) return true;
    // Empty space starts a rubber band; a double click invokes the item unless it lands on the
    // toggle, where each press goes through PressItem and toggles again.
    if (item < 0)
        StartBand(e);
    else if (e.clickCount >= 2 && !IsToggleHit(e.position))
        Invoke(item);
    else
        PressItem(item, e);
    return true;
}

void ItemsView::PressItem(int64_t item, const PointerEvent& e) {
    const bool ctrl = (e.modifiers & Modifiers::Ctrl) != 0;
    const bool shift = (e.modifiers & Modifiers::Shift) != 0;
    const bool toggle = ctrl || IsToggleHit(e.position);
    const bool noModifier = !ctrl && !shift && !(e.modifiers & Modifiers::Alt);
    // A click-rename arms only on a plain second click on the item last clicked, when it is the
    // sole selected item and the focus, renaming is enabled with a handler, and no rename is open.
    const bool arm = clickToRename && renameEnabled && item == lastClickedItem && noModifier &&
                     events.renameRequest && !RenameOpen() && selection.SelectedCount() == 1 &&
                     selection.IsSelected(item) && selection.Focus() == item;
    selectOnRelease = false;
    // A plain press inside a multi-selection only moves the focus and defers SelectOnly to the
    // release, so the whole selection can still be dragged.
    if (!shift && !toggle) {
        if (selection.IsSelected(item) && selection.SelectedCount() > 1) {
            selection.SetFocusRow(item);
            selectOnRelease = true;
        } else {
            selection.SelectOnly(item);
        }
    } else if (!shift) {
        selection.Toggle(item);
    } else if (toggle) {
        selection.ExtendFromAnchor(item);
    } else {
        selection.SelectFromAnchor(item);
    }
    // Selecting reports a change, which disarms a click-rename; this press armed it on purpose.
    renamePending = arm;
    renameArmedItem = arm ? item : -1;
    EnsureItemVisible(item, ScrollAlign::Nearest, false);
    pressedItem = item;
    // A drag arms only with a handler present and the item still selected, so Ctrl-clicking an
    // item off cannot drag it.
    dragArmed = events.dragRequest && selection.IsSelected(item);
}

bool ItemsView::OnPointerMove(const PointerEvent& e) {
    lastPointer = e.position;
    RevealScrollBars();
    if (bandActive) {
        UpdateBand();
        return true;
    }
    if (pressedItem < 0) {
        // A capture brings moves from anywhere; only a pointer over the view lights an item.
        SetHoverItem(IsHovered() ? ItemAt(e.position) : -1);
        return false;
    }
    // Moves with a press but no armed drag are consumed and do nothing.
    if (dragArmed && (std::abs(e.position.x - pressPoint.x) > DragThreshold ||
                      std::abs(e.position.y - pressPoint.y) > DragThreshold))
        StartDrag();
    return true;
}

void ItemsView::StartDrag() {
    ListDragRequest request;
    // The request is filled before the press state is reset below.
    request.ranges = selection.Ranges();
    request.row = pressedItem;
    request.point = PointToHost(pressPoint);
    CancelClickRename();
    pressedItem = -1;
    selectOnRelease = false;
    dragArmed = false;
    std::weak_ptr<Detail::WidgetLink> life = Link();
    // The capture is released before the handler runs; the view may be gone afterwards, and the
    // handler may have been cleared meanwhile.
    if (Host* host = GetHost(); host && host->Captured() == this) {
        host->SetPointerCapture(false);
        host->CaptureLost();
    }
    if (life.expired() || !events.dragRequest) return;
    auto drag = events.dragRequest;
    drag(request);
}

bool ItemsView::MiddleRelease(Point at) {
    const int64_t item = middlePressItem;
    middlePressItem = -1;
    // The middle click fires only when the release lands on the same item as the press; the
    // pressed item is forgotten either way.
    if (item >= 0 && ItemAt(at) == item && events.middleClick) {
        auto click = events.middleClick;
        click(item);
    }
    return true;
}

bool ItemsView::OnPointerUp(const PointerEvent& e) {
    if (e.button == 3) return MiddleRelease(e.position);
    lastPointer = e.position;
    // Any release other than the middle button ends an active band.
    if (bandActive) EndBand();
    if (e.button == 1 && pressedItem >= 0) {
        const int64_t item = pressedItem;
        pressedItem = -1;
        dragArmed = false;
        // Releasing over another item neither applies select-on-release nor records a click, so it
        // cannot lead to a rename.
        if (ItemAt(e.position) == item) {
            // The pending flag must still name this item; a selection change between press and
            // release clears it.
            const bool armed = renamePending && renameArmedItem == item;
            if (selectOnRelease) selection.SelectOnly(item);
            lastClickedItem = item;
            if (armed) ArmClickRename(item);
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

// A second click on the only selected item renames it once a double click can no longer come.
void ItemsView::ArmClickRename(int64_t item) {
    // The second press of a double click runs CancelClickRename in OnPointerDown before
    // renameDelay elapses, so a double click invokes instead of renaming.
    renamePending = true;
    renameArmedItem = item;
    if (renameTimer) KillTimer(renameTimer);
    renameTimer = SetTimer(
        renameDelay,
        [this] {
            renameTimer = 0;
            const int64_t armed = renameArmedItem;
            renamePending = false;
            renameArmedItem = -1;
            // The selection is checked again when the timer fires, since it may have changed
            // during the delay.
            if (selection.SelectedCount() == 1 && selection.IsSelected(armed)) BeginRename(armed);
        },
        false);
}

bool ItemsView::OnPointerWheel(const WheelEvent& e) {
    if ((e.modifiers & Modifiers::Ctrl) && events.zoom) {
        // TakeZoomSteps keeps the unused part of the delta in zoomRemainder; a Ctrl wheel is
        // consumed even when it yields no whole step.
        if (const int steps = TakeZoomSteps(zoomRemainder, e.deltaY)) {
            auto zoom = events.zoom;
            zoom(steps);
        }
        return true;
    }
    // A wheel without Ctrl drops any partial zoom, so the next Ctrl wheel starts counting from
    // zero.
    zoomRemainder = 0;
    return VirtualRowsView::OnPointerWheel(e);
}

void ItemsView::OnPointerLeave() {
    SetHoverItem(-1);
    VirtualRowsView::OnPointerLeave();
}

void ItemsView::OnCaptureLost() {
    // The host lets go of the capture after every release too; only a press cut short (a drag
    // leaving, another window taking the mouse) cancels what the release armed.
    if (pressedItem >= 0 || bandActive || rightPressPending) CancelClickRename();
    if (bandActive) EndBand();
    pressedItem = -1;
    middlePressItem = -1;
    rightPressPending = false;
    selectOnRelease = false;
    dragArmed = false;
}

// ---- Rubber band ----

void ItemsView::StartBand(const PointerEvent& e) {
    // Ctrl or Shift adds the band to the current selection; otherwise the selection is cleared
    // first.
    const bool additive = (e.modifiers & (Modifiers::Ctrl | Modifiers::Shift)) != 0;
    if (!additive) selection.Clear();
    bandActive = true;
    bandAdditive = additive;
    // The baseline snapshot is taken after any clearing, so an additive band keeps the earlier
    // selection through every update.
    bandBaseline = selection.Ranges();
    bandStart = ContentPoint(e.position);
    if (bandTimer) KillTimer(bandTimer);
    bandTimer = SetTimer(
        BandTickSeconds, [this] { BandTick(); }, true);
}

void ItemsView::UpdateBand() {
    const Point now = ContentPoint(lastPointer);
    // Both corners are in content coordinates, so the start stays fixed while the view scrolls and
    // dragging up or left still gives an ordered rectangle.
    std::vector<RowRange> band = BandSelection(std::min(bandStart.x, now.x), std::min(bandStart.y, now.y),
                                               std::max(bandStart.x, now.x), std::max(bandStart.y, now.y));
    if (bandAdditive) band.insert(band.end(), bandBaseline.begin(), bandBaseline.end());
    selection.SetRanges(std::move(band));
    Invalidate();
}

void ItemsView::BandTick() {
    if (!bandActive) return;
    // The timer scrolls even while the pointer is still; e.g. an edge speed of 2 moves 32 px per
    // tick, and zero does not scroll.
    const double speed = EdgeSpeedAt(lastPointer);
    if (speed != 0) ScrollTo(rows.Offset() + speed * 16, false);
    UpdateBand();
}

void ItemsView::EndBand() {
    bandActive = false;
    if (bandTimer) KillTimer(bandTimer);
    bandTimer = 0;
    bandBaseline.clear();
    Invalidate();
}

} // namespace Zembra::Widget::List
