// The list view's keyboard and pointer: navigation, type-ahead, clicks, dragging and the rubber band.
#include "widget/list/list_view.h"

#include "strings/toolkit_strings.h"
#include "widget/core/clock.h"
#include "widget/core/host.h"
#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Zembra::Widget::List {

namespace {

constexpr float DragThreshold = 4;
constexpr double BandTickSeconds = 0.016;
constexpr double HorizontalKeyStep = 48;

} // namespace

// ---- Keys ----

void ListView::RequestContext(int64_t row, Point hostPoint, bool fromKeyboard) {
    if (!onContextRequest) return;
    ListContextRequest request;
    request.row = row;
    request.point = hostPoint;
    request.fromKeyboard = fromKeyboard;
    auto notify = onContextRequest;
    notify(request);
}

void ListView::NavigateBy(uint32_t key, uint8_t modifiers) {
    Models::NavigateAction action;
    switch (key) {
    case VK_UP:
        action = Models::NavigateAction::Up;
        break;
    case VK_DOWN:
        action = Models::NavigateAction::Down;
        break;
    case VK_HOME:
        action = Models::NavigateAction::Home;
        break;
    case VK_END:
        action = Models::NavigateAction::End;
        break;
    case VK_PRIOR:
        action = Models::NavigateAction::PageUp;
        break;
    default:
        action = Models::NavigateAction::PageDown;
        break;
    }
    const bool ctrl = (modifiers & Modifiers::Ctrl) != 0;
    const bool shift = (modifiers & Modifiers::Shift) != 0;
    const int64_t focus = Models::Navigate(selection, action, ctrl, shift,
                                           std::max<int64_t>(0, rows.FirstVisibleRow()), rows.RowsPerPage());
    if (focus >= 0) EnsureRowVisible(focus, ScrollAlign::Nearest, true);
}

bool ListView::OnKeyDown(const KeyEvent& e) {
    CancelClickRename();
    const bool ctrl = (e.modifiers & Modifiers::Ctrl) != 0;
    const bool shift = (e.modifiers & Modifiers::Shift) != 0;
    const bool alt = (e.modifiers & Modifiers::Alt) != 0;
    if (alt) return false;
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
        NavigateBy(e.key, e.modifiers);
        return true;
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
        NavigateBy(e.key, e.modifiers);
        return true;
    case VK_LEFT:
        ScrollHorizontallyTo(layout.Offset() - HorizontalKeyStep);
        return true;
    case VK_RIGHT:
        ScrollHorizontallyTo(layout.Offset() + HorizontalKeyStep);
        return true;
    case 'A':
        if (ctrl && !shift) {
            selection.SelectAll();
            return true;
        }
        return false;
    case VK_F2:
        if (ctrl || shift) return false;
        BeginRename(focus, -1);
        return true;
    case VK_F10:
        if (!shift || ctrl) return false;
        [[fallthrough]];
    case VK_APPS: {
        Point at =
            focus >= 0 ? Point{24, RowRect(focus).y + RowRect(focus).height} : Point{24, ContentTop() + 8};
        RequestContext(focus, PointToHost(at), true);
        return true;
    }
    default:
        return false;
    }
}

bool ListView::OnChar(const CharEvent& e) {
    if (!source || e.system) return false;
    // Ctrl+Alt is AltGr, which types letters; Ctrl alone types none.
    const bool ctrl = (e.modifiers & Modifiers::Ctrl) != 0;
    const bool alt = (e.modifiers & Modifiers::Alt) != 0;
    if (ctrl && !alt) return false;
    const int64_t count = RowCount();
    if (count == 0) return false;
    if (!typeAhead.Add(e.codePoint, NowMs())) return false;
    const int32_t column = typeAheadColumnId;
    const int64_t match = typeAhead.Find(
        selection.Focus(), count, [this, column](int64_t row) { return source->CellText(row, column); });
    if (match >= 0) {
        selection.SelectOnly(match);
        EnsureRowVisible(match, ScrollAlign::Nearest, true);
    }
    return true;
}

void ListView::OnFocusChanged(bool focused) {
    if (!focused) {
        CancelClickRename();
        lastClickedRow = -1;
    }
    Invalidate();
}

// ---- Pointer ----

bool ListView::IsCheckBoxHit(Point local) const {
    if (checkBoxColumnId < 0) return false;
    const int index = ColumnIndexOf(checkBoxColumnId);
    if (index < 0 || !columns[size_t(index)].visible) return false;
    const float left = ColumnLeft(index);
    const float right = left + columns[size_t(index)].width;
    return local.x >= left + 6 && local.x < std::min(right, left + 36);
}

bool ListView::OnPointerDown(const PointerEvent& e) {
    pressPoint = e.position;
    lastPointer = e.position;
    RevealScrollBars();
    CancelClickRename();
    const int64_t row = RowAt(e.position);
    const bool checkHit = e.button == 1 && row >= 0 && IsCheckBoxHit(e.position);
    std::weak_ptr<Detail::WidgetLink> life = Link();
    Focus(FocusReason::Pointer);
    if (life.expired()) return true;
    const bool ctrl = (e.modifiers & Modifiers::Ctrl) != 0;
    const bool shift = (e.modifiers & Modifiers::Shift) != 0;

    if (e.button == 2) {
        if (row >= 0 && !selection.IsSelected(row)) selection.SelectOnly(row);
        rightPressPending = true;
        return true;
    }
    if (e.button != 1) return true;

    if (row < 0) {
        if (!ctrl && !shift && !checkHit) selection.Clear();
        bandActive = true;
        bandAdditive = ctrl || shift || checkHit;
        bandBaseline = selection.Ranges();
        bandStart = {float(double(e.position.x) + layout.Offset()),
                     float(double(e.position.y) - ContentTop() + rows.Offset())};
        if (bandTimer) KillTimer(bandTimer);
        bandTimer = SetTimer(
            BandTickSeconds, [this] { BandTick(); }, true);
        return true;
    }

    if (e.clickCount >= 2 && !checkHit) {
        if (onInvoke) {
            auto invoke = onInvoke;
            invoke(row);
        }
        return true;
    }

    const bool toggleMode = checkHit || ctrl;
    const bool noModifier = !ctrl && !shift && !(e.modifiers & Modifiers::Alt);
    renamePending = clickToRename && renameEnabled && row == lastClickedRow && noModifier &&
                    onRenameRequest && !RenameOpen() && selection.SelectedCount() == 1 &&
                    selection.IsSelected(row) && selection.Focus() == row;
    renameArmedRow = renamePending ? row : -1;
    const bool keepArmed = renamePending;
    selectOnRelease = false;
    if (!shift && !toggleMode) {
        if (selection.IsSelected(row) && selection.SelectedCount() > 1) {
            selection.SetFocusRow(row);
            selectOnRelease = true;
        } else {
            selection.SelectOnly(row);
        }
    } else if (!shift) {
        selection.Toggle(row);
    } else if (toggleMode) {
        selection.ExtendFromAnchor(row);
    } else {
        selection.SelectFromAnchor(row);
    }
    // Selecting reports a change, which disarms a click-rename; this press armed it on purpose.
    if (keepArmed) {
        renamePending = true;
        renameArmedRow = row;
    }
    EnsureRowVisible(row, ScrollAlign::Nearest, false);
    pressedRow = row;
    dragArmed = onDragRequest && selection.IsSelected(row);
    return true;
}

bool ListView::OnPointerMove(const PointerEvent& e) {
    lastPointer = e.position;
    RevealScrollBars();
    if (bandActive) {
        UpdateBand();
        return true;
    }
    if (pressedRow < 0) {
        SetHoverRow(RowAt(e.position));
        return false;
    }
    if (dragArmed && (std::abs(e.position.x - pressPoint.x) > DragThreshold ||
                      std::abs(e.position.y - pressPoint.y) > DragThreshold)) {
        ListDragRequest request;
        request.ranges = selection.Ranges();
        request.row = pressedRow;
        request.point = PointToHost(pressPoint);
        CancelClickRename();
        pressedRow = -1;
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

bool ListView::OnPointerUp(const PointerEvent& e) {
    lastPointer = e.position;
    if (bandActive) EndBand();
    if (e.button == 1 && pressedRow >= 0) {
        const int64_t row = pressedRow;
        pressedRow = -1;
        dragArmed = false;
        if (RowAt(e.position) == row) {
            const bool armed = renamePending && renameArmedRow == row;
            if (selectOnRelease) selection.SelectOnly(row);
            selectOnRelease = false;
            lastClickedRow = row;
            if (armed) {
                renamePending = true;
                renameArmedRow = row;
                if (renameTimer) KillTimer(renameTimer);
                renameTimer = SetTimer(
                    renameDelay,
                    [this] {
                        renameTimer = 0;
                        const int64_t armedRow = renameArmedRow;
                        renamePending = false;
                        renameArmedRow = -1;
                        if (selection.SelectedCount() == 1 && selection.IsSelected(armedRow))
                            BeginRename(armedRow, -1);
                    },
                    false);
            }
        }
        selectOnRelease = false;
        return true;
    }
    if (e.button == 2 && rightPressPending) {
        rightPressPending = false;
        RequestContext(RowAt(e.position), PointToHost(e.position), false);
        return true;
    }
    return false;
}

void ListView::OnCaptureLost() {
    // The host lets go of the capture after every release too; only a press cut short (a drag
    // leaving, another window taking the mouse) cancels what the release armed.
    if (pressedRow >= 0 || bandActive || rightPressPending) CancelClickRename();
    if (bandActive) EndBand();
    pressedRow = -1;
    rightPressPending = false;
    selectOnRelease = false;
    dragArmed = false;
}

void ListView::UpdateBand() {
    const Point now = {float(double(lastPointer.x) + layout.Offset()),
                       float(double(lastPointer.y) - ContentTop() + rows.Offset())};
    const double left = std::min(bandStart.x, now.x), right = std::max(bandStart.x, now.x);
    const double top = std::min(bandStart.y, now.y), bottom = std::max(bandStart.y, now.y);
    std::vector<RowRange> band;
    if (left < layout.TotalWidth() && right > 0 && RowCount() > 0) {
        const int64_t first = std::clamp<int64_t>(int64_t(std::floor(top / rows.RowHeight())), 0, RowCount());
        const int64_t last =
            std::clamp<int64_t>(int64_t(std::floor(bottom / rows.RowHeight())) + 1, 0, RowCount());
        if (first < last) band.push_back({first, last});
    }
    if (bandAdditive) band.insert(band.end(), bandBaseline.begin(), bandBaseline.end());
    selection.SetRanges(std::move(band));
    Invalidate();
}

void ListView::BandTick() {
    if (!bandActive) return;
    const double speed = EdgeSpeedAt(lastPointer);
    if (speed != 0) ScrollTo(rows.Offset() + speed * 16, false);
    UpdateBand();
}

void ListView::EndBand() {
    bandActive = false;
    if (bandTimer) KillTimer(bandTimer);
    bandTimer = 0;
    bandBaseline.clear();
    Invalidate();
}

} // namespace Zembra::Widget::List
