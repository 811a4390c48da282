// How a pane looks and reacts locally: columns that give way as the pane narrows, the status line
// and empty texts, notices, the rename editor, the pane's own keys and focus, and arranging and
// painting the pane.
#include "app/panes/pane_view.h"

#include "app/panes/address_bar.h"
#include "app/panes/pane_arrangement.h"
#include "app/panes/tab_strip.h"
#include "app/shell/error_text.h"
#include "app/views/file_grid_view.h"
#include "app/views/file_list_view.h"
#include "explorer/display_format.h"
#include "explorer/filter.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"
#include "widget/core/application.h"
#include "widget/core/host.h"
#include "widget/core/overlay_layer.h"
#include "widget/graphics/canvas.h"
#include "widget/input/button.h"
#include "widget/input/text_box.h"

#include <algorithm>
#include <cmath>

namespace App {

using Zembra::Explorer::EntryKind;
using Zembra::Explorer::FileEntry;
using Zembra::Explorer::ThisPcLocation;
using Zembra::Widget::Canvas;
using Zembra::Widget::FocusReason;
using Zembra::Widget::KeyEvent;
namespace Modifiers = Zembra::Widget::Modifiers;
using Zembra::Widget::Widget;
using Zembra::Widget::Input::TextBox;
using Zembra::Widget::List::ItemsView;

// ---- Columns ----

void PaneView::LayoutColumns(float width) {
    // The This PC column set applies only at This PC while search results are not shown; search
    // results get their own set.
    const Tab& tab = ActiveTab();
    const bool search = tab.rows.SearchShown();
    columns.Fit(*listView, width, tab.location == ThisPcLocation && !search, search);
}

// ---- Status line and empty text ----

void PaneView::UpdateStatus() {
    // Texts are chosen in rising precedence: the listing's own, then the waiting or
    // stopped-waiting message, then a notice, each later one clearing the right half.
    const Tab& tab = ActiveTab();
    auto [left, right] = StatusTexts(tab.rows, tab.loadedOnce, ShownSelection(), source);
    if (tab.waiting || tab.stoppedWaiting) {
        left = FormatText(tab.waiting ? Str::WaitingForFolder : Str::StoppedWaitingForFolder, tab.location);
        right.clear();
    }
    if (!notice.empty()) {
        left = notice;
        right.clear();
    }
    // A false return means the texts did not change, so there is no repaint and no accessibility
    // event.
    if (!status.Set(std::move(left), std::move(right))) return;
    Invalidate();
    // Screen readers are told that the status item's name changed; StatusItem is the one id the
    // accessibility methods below expose.
    RaiseAccessibilityEvent(Zembra::Widget::AccessibilityEvent::NameChanged,
                            reinterpret_cast<void*>(StatusItem));
}

// The pane is named after its active tab's title, or empty when the strip has no valid active
// index.
std::wstring PaneView::AccessibleName() const {
    const auto& items = tabStrip->Items();
    const int active = tabStrip->ActiveIndex();
    return active >= 0 && active < int(items.size()) ? items[size_t(active)].title : std::wstring();
}

// At most one accessible child, the status line, and only while it has a height; ItemAt, ItemIndex
// and ItemAtPoint all answer with that same single id.
size_t PaneView::ItemCount(Zembra::Widget::ItemId parent) const {
    return parent == 0 && statusRect.height > 0 ? 1 : 0;
}

Zembra::Widget::ItemId PaneView::ItemAt(Zembra::Widget::ItemId parent, size_t index) const {
    return index < ItemCount(parent) ? StatusItem : 0;
}

int32_t PaneView::ItemIndex(Zembra::Widget::ItemId item) const {
    return item == StatusItem ? 0 : -1;
}

bool PaneView::GetItemInfo(Zembra::Widget::ItemId item, Zembra::Widget::AccessItemInfo& info) const {
    if (item != StatusItem) return false;
    info.role = Zembra::Widget::Role::StatusBar;
    info.name = status.Left();
    // Joins both halves with a comma, e.g. "3 items" and "1 selected" give "3 items, 1 selected";
    // a right half alone stands without the comma.
    if (!status.Right().empty()) info.name += (info.name.empty() ? L"" : L", ") + status.Right();
    info.keyboardFocusable = false;
    // Spans the pane's full width in its own coordinates, like the painted status band.
    info.bounds = {0, statusRect.y, Bounds().width, statusRect.height};
    return true;
}

Zembra::Widget::ItemId PaneView::ItemAtPoint(Point p) const {
    // Only the vertical band is tested, since the status item spans the full width.
    return statusRect.height > 0 && p.y >= statusRect.y && p.y < statusRect.y + statusRect.height ? StatusItem
                                                                                                  : 0;
}

// Uses the same waiting texts as UpdateStatus; the views are told only when the text actually
// changes.
void PaneView::UpdateEmptyText() {
    const Tab& tab = ActiveTab();
    std::wstring text =
        tab.waiting || tab.stoppedWaiting
            ? FormatText(tab.waiting ? Str::WaitingForFolder : Str::StoppedWaitingForFolder, tab.location)
            : App::EmptyText(tab.rows, tab.loadedOnce);
    if (text == emptyText) return;
    emptyText = std::move(text);
    for (ItemsView* view : views->Both())
        view->SetEmptyText(emptyText);
}

// A new notice restarts the timer, so only the latest one stays for NoticeSeconds; the layout is
// invalidated both here and on expiry because OnArrange depends on whether a notice is shown.
void PaneView::ShowNotice(const std::wstring& text) {
    notice = text;
    if (noticeTimer) KillTimer(noticeTimer);
    const Zembra::AliveGuard token = alive.Guard();
    noticeTimer = SetTimer(
        NoticeSeconds,
        [this, token] {
            // The guard stops the callback if the pane was destroyed before the timer fired.
            if (!token.Alive()) return;
            noticeTimer = 0;
            notice.clear();
            UpdateStatus();
            InvalidateLayout();
        },
        false);
    UpdateStatus();
    InvalidateLayout();
}

// ---- Rename ----

bool PaneView::BeginRenameEditor(const ListRenameRequest& request, bool fromGrid) {
    // Refused while an editor is already open, for rows out of range and for drives; files pass
    // isFile so the editor selects the name without its extension.
    if (rename->IsOpen() || request.row < 0 || request.row >= int64_t(source.RowCount())) return false;
    const FileEntry* e = source.EntryAt(request.row);
    if (!e || e->kind == EntryKind::Drive) return false;
    return rename->Begin(request, fromGrid, source.FullPath(request.row), e->name,
                         e->kind == EntryKind::File);
}

void PaneView::CancelRename() {
    rename->Cancel();
}

void PaneView::RenameFocused() {
    const int64_t row = SingleSelectedRow();
    if (row < 0) return;
    ShownView()->BeginRename(row, NameColumn);
}

// Renames only when the single selected row, or the focused row when nothing is selected, is still
// the item at fullPath; otherwise it does nothing.
void PaneView::RenameItem(const std::wstring& fullPath) {
    int64_t row = SingleSelectedRow();
    if (row < 0 && ShownSelection().SelectedCount() == 0) row = FocusedRow();
    if (row < 0 || source.FullPath(row) != fullPath) return;
    // The row is selected and scrolled into view before the editor opens over it.
    views->SelectAndReveal(row, true);
    RenameFocused();
}

// ---- Keys and focus ----

bool PaneView::OnKeyDown(const KeyEvent& e) {
    // Keys with Ctrl or Alt are left to others; Escape first closes an open rename, then stops a
    // wait, and only after that reaches the filter box.
    if (e.modifiers & (Modifiers::Ctrl | Modifiers::Alt)) return false;
    Zembra::Widget::Host* h = GetHost();
    Widget* focused = h ? h->Focused() : nullptr;
    if (e.key == VK_ESCAPE && rename->IsOpen()) {
        CancelRename();
        return true;
    }
    if (e.key == VK_ESCAPE && StopWaiting()) return true;
    if (e.key == VK_TAB) {
        // Tab from inside the shown view moves to the next pane, or the previous one with Shift;
        // from anywhere else in the pane it returns focus to the list.
        if (focused && ShownView()->Contains(focused))
            return host.PaneFocusNext(!(e.modifiers & Modifiers::Shift));
        FocusList();
        return true;
    }
    if (focused && filterBox->Contains(focused)) {
        if (e.key == VK_ESCAPE) {
            // Moving focus may run handlers that destroy the pane, so the filter is closed only if
            // the pane survived.
            const Zembra::AliveGuard token = alive.Guard();
            FocusList();
            if (token.Alive()) CloseFilter();
            return true;
        }
        if (e.key == VK_DOWN) {
            FocusList();
            return true;
        }
    }
    return false;
}

void PaneView::OnDescendantFocused(Widget* w) {
    const Zembra::AliveGuard token = alive.Guard();
    host.PaneFocused(*this);
    // The host's handler may destroy the pane, so nothing below runs without the guard.
    if (!token.Alive()) return;
    Widget* bars[] = {listView->VerticalBar(), listView->HorizontalBar(), gridView->VerticalBar()};
    for (Widget* bar : bars) {
        if (!bar || bar != w || !ShownView()->Contains(bar)) continue;
        auto link = bar->Link();
        // A focused scroll bar of the shown view hands focus back to the list on a later turn, and
        // only if the bar still exists and still has focus by then.
        Zembra::Widget::Application::Post([this, token, link] {
            if (!token.Alive() || !link->widget || !link->widget->IsFocused()) return;
            FocusList();
        });
    }
    if (w == filterBox) {
        InvalidateLayout();
        const Tab& tab = ActiveTab();
        // Focusing the filter box asks indexCache for the folder's index, refreshing it if stale,
        // but only after an error-free load, away from This PC, and while no filter is active.
        if (tab.loadedOnce && tab.rows.Listing().error == 0 && tab.location != ThisPcLocation &&
            !tab.rows.FilterActive())
            indexCache->Get(tab.location, Fresh::IfStale);
    }
}

void PaneView::OnThemeChanged() {
    status.ThemeChanged();
}

// ---- Layout and painting ----

Zembra::Widget::Size PaneView::OnMeasure(Size available) {
    for (const auto& child : Children())
        child->Measure(available);
    // An unbounded side falls back to 400 by 300.
    return {std::isfinite(available.width) ? available.width : 400.0f,
            std::isfinite(available.height) ? available.height : 300.0f};
}

bool PaneView::FilterShownInRow(float width) const {
    Zembra::Widget::Host* h = GetHost();
    const bool boxFocused = h && h->Focused() && filterBox->Contains(h->Focused());
    // The filter box takes its place in the row at 460 wide or more, or at any width while it is
    // shown, holds a filter or has focus.
    return width >= 460 || filter.Shown() || !ActiveTab().rows.Filter().empty() || boxFocused;
}

void PaneView::OnArrange(Size size) {
    const PaneArrangement a = ArrangePane(size, FilterShownInRow(size.width), !notice.empty());
    auto place = [](Widget* child, const PaneArrangement::Part& part) {
        // Visibility changes only when it differs, and hidden parts are not arranged at all.
        if (child->VisibleFlag() != part.visible) child->SetVisible(part.visible);
        if (part.visible) child->Arrange(part.rect);
    };
    tabStrip->Arrange(a.tabStrip);
    place(backButton, a.back);
    place(forwardButton, a.forward);
    place(upButton, a.up);
    place(refreshButton, a.refresh);
    place(filterBox, a.filter);
    place(addressBar, a.address);
    statusRect = a.status;
    for (ItemsView* view : views->Both())
        view->Arrange(view == views->Shown() ? a.view : Rect{});
    overlay->Arrange(a.view);
    LayoutColumns(a.view.width);
}

void PaneView::OnPaint(Canvas& canvas) {
    const auto& theme = GetTheme();
    const Rect bounds{0, 0, Bounds().width, Bounds().height};
    canvas.FillRoundedRect(bounds, 8, theme.layerBackground);
    // One device pixel in canvas units; clamping the scale keeps a zero scale from dividing by
    // zero.
    const float hairline = 1.0f / std::max(canvas.Scale(), 0.01f);
    canvas.FillRect({0, 72 - hairline, bounds.width, hairline}, theme.dividerStroke);
    // Without a status band, only the upper divider is drawn.
    if (statusRect.height <= 0) return;
    canvas.FillRect({0, statusRect.y, bounds.width, hairline}, theme.dividerStroke);
    status.Paint(canvas, theme, {0, statusRect.y, bounds.width, statusRect.height}, !notice.empty());
}

void PaneView::OnPaintOver(Canvas& canvas) {
    const auto& theme = GetTheme();
    const Rect bounds{0, 0, Bounds().width, Bounds().height};
    // The active pane gets a 1.5-wide accent border, the others a one-pixel hairline.
    if (active) {
        canvas.StrokeRoundedRect(bounds, 8, theme.accent, 1.5f);
    } else {
        canvas.StrokeRoundedRect(bounds, 8, theme.controlStroke, 1.0f / std::max(canvas.Scale(), 0.01f));
    }
}

} // namespace App
