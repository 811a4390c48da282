/*
 * Holds the behaviour every item view shares, with the layout left to the subclasses through pure
 * virtual hooks. Selection changes flow from the SelectionModel's callback into SelectionChanged,
 * which cancels click-rename, repaints and notifies the owner. Reload first ends every press, band
 * and rename, then reads the items and clamps stale indexes, because those positions belong to the
 * old items. Renames are set up in renameItem and renameColumnId before the owner is asked, and
 * cleared before the owner hears of a commit or cancel. Accessibility ids are item indexes plus
 * one. Owner callbacks are copied before they are called.
 */
#include "widget/list/items_view.h"

#include "strings/toolkit_strings.h"
#include "widget/core/clock.h"
#include "widget/core/host.h"
#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"

#include <windows.h>

#include <algorithm>

namespace Zembra::Widget::List {

// ---- Construction and items ----

ItemsView::ItemsView() {
    SetRole(Zembra::Widget::Role::List);
    emptyText = L"This list is empty";
    // Every selection change, including one that only moves the focus, goes through
    // SelectionChanged.
    selection.changed = [this](const SelectionChange& change) { SelectionChanged(change); };
    // The click-rename delay starts as the system's double-click time, converted from
    // milliseconds: 500 gives 0.5 seconds.
    renameDelay = GetDoubleClickTime() / 1000.0;
}

ItemsView::~ItemsView() {
    // Handlers of a dying view must not be reached by anything still running.
    selection.changed = nullptr;
}

double ItemsView::NowMs() const {
    Host* host = GetHost();
    // Uses the host animator's clock when attached and the global clock otherwise, converted from
    // seconds to milliseconds.
    return (host ? host->Animator().Now() : Zembra::Widget::Now()) * 1000.0;
}

void ItemsView::Reload() {
    EndInteraction();
    // Cancelled before ReloadItems, so the owner's renameCancelled still refers to the old items.
    if (RenameOpen()) CancelRename();
    ReloadItems();
    const int64_t count = ItemCount();
    // Only indexes past the new end are cleared; -1 stays -1.
    if (hoverItem >= count) hoverItem = -1;
    if (dropTargetItem >= count) dropTargetItem = -1;
    selection.SetCount(count);
    typeAhead.Clear();
    typeAhead.ForgetRows();
    // The empty text is laid out again at the next paint.
    emptyLayout = {};
    Invalidate();
}

// A press, a band or an armed click-rename are positions in the items they started over.
void ItemsView::EndInteraction() {
    CancelClickRename();
    if (bandActive) EndBand();
    pressedItem = -1;
    middlePressItem = -1;
    selectOnRelease = false;
    dragArmed = false;
    rightPressPending = false;
}

void ItemsView::SetEmptyText(std::wstring text) {
    emptyText = std::move(text);
    emptyLayout = {};
    Invalidate();
}

void ItemsView::SelectItem(int64_t item, ScrollAlign align) {
    if (item < 0 || item >= ItemCount()) return;
    selection.SelectOnly(item);
    EnsureItemVisible(item, align, false);
}

void ItemsView::EnsureItemVisible(int64_t item, ScrollAlign align, bool animate) {
    if (item < 0 || item >= ItemCount()) return;
    // Items fill rows in order: with 4 items per row, item 9 lies in row 2.
    EnsureRowVisible(item / ItemsPerRow(), align, animate);
}

void ItemsView::SetHoverItem(int64_t item) {
    // Unlike the drop target, no range check is made here.
    if (item == hoverItem) return;
    hoverItem = item;
    Invalidate();
}

void ItemsView::SetDropTargetItem(int64_t item) {
    // Any out-of-range index becomes -1, so a stale target is never painted.
    if (item < 0 || item >= ItemCount()) item = -1;
    if (item == dropTargetItem) return;
    dropTargetItem = item;
    Invalidate();
}

void ItemsView::RaiseScrolled() {
    if (events.scrolled) {
        // A copy is called, so the handler may replace events.scrolled while it runs without
        // destroying the running function.
        auto notify = events.scrolled;
        notify();
    }
}

void ItemsView::OnViewportChanged() {
    // An armed click-rename ends, because its item moves out from under the pointer.
    CancelClickRename();
    // The item under a resting pointer changes as the items move under it; the host's hover flag,
    // not the last position seen, says whether the pointer is still over the view.
    if (IsHovered() && !Pressing()) SetHoverItem(ItemAt(lastPointer));
    RaiseScrolled();
}

int64_t ItemsView::FocusedRow() const {
    // -1 while unfocused or when the selection has no focus item.
    return IsFocused() && selection.Focus() >= 0 ? selection.Focus() / ItemsPerRow() : -1;
}

// ---- Selection and snapshots ----

void ItemsView::SelectionChanged(const SelectionChange& change) {
    CancelClickRename();
    // Forgotten so the next click on an item is not read as a second click on the previous one.
    lastClickedItem = -1;
    Invalidate();
    OnSelectionShown();
    if (events.selectionChanged) {
        auto notify = events.selectionChanged;
        notify(change);
    }
}

ListSelectionSnapshot ItemsView::CaptureSnapshot(const RowKeyOf& keyOfItem,
                                                 const RowKeyOf& exactOfItem) const {
    ListSelectionSnapshot s;
    s.offset = rows.Offset();
    // Without a key function, only the scroll offset is kept.
    if (!keyOfItem) return s;
    CaptureSelection(selection, keyOfItem, exactOfItem, s);
    // The top item is the first item of the first visible row, and the delta is how far the offset
    // lies into that row. With rows of 20 and an offset of 130, the row is 6 and the delta 10;
    // with 3 items per row, the item is 18.
    if (const int64_t top = rows.FirstVisibleRow(); top >= 0)
        CaptureTop(top * ItemsPerRow(), rows.Offset() - rows.RowHeight() * double(top), keyOfItem,
                   exactOfItem, s);
    return s;
}

void ItemsView::RestoreSnapshot(const ListSelectionSnapshot& snapshot, const RowKeyOf& keyOfItem,
                                const RowKeyOf& exactOfItem) {
    // Reloaded first, so the selection has the new item count before keys are matched.
    Reload();
    double offset = snapshot.offset;
    if (const int64_t top = RestoreSelection(snapshot, keyOfItem, exactOfItem, selection); top >= 0) {
        // A snapshot of another view has rows of another height: the top item stays the top one.
        const double height = rows.RowHeight();
        // With new rows of 16, item 18 at 3 per row gives row 6: 96 + min(10, 15) = 106. An old
        // delta of 30 would be cut to 15, keeping the top item in view.
        offset =
            std::max(0.0, height * double(top / ItemsPerRow()) + std::min(snapshot.topDelta, height - 1));
    }
    ScrollTo(offset, false);
}

// ---- Rename ----

bool ItemsView::BeginRename(int64_t item, int32_t columnId) {
    if (!renameEnabled || !events.renameRequest || !HasSource() || item < 0 || item >= ItemCount())
        return false;
    if (RenameOpen()) CancelRename();
    columnId = RenameColumn(columnId);
    if (columnId < 0) return false;
    // Scrolled first, so RenameRequestFor computes the rectangles of an item on screen.
    EnsureItemVisible(item, ScrollAlign::Nearest, false);
    // Set before asking, because RenameRequestFor reads renameItem and renameColumnId; both are
    // reset if the owner declines.
    renameItem = item;
    renameColumnId = columnId;
    auto ask = events.renameRequest;
    if (!ask(RenameRequestFor())) {
        renameItem = -1;
        renameColumnId = -1;
        return false;
    }
    Invalidate();
    return true;
}

void ItemsView::CommitRename(std::wstring_view text) {
    if (!RenameOpen()) return;
    const int64_t item = renameItem;
    const int32_t column = renameColumnId;
    // Cleared before notifying, so the handler sees no open rename and may begin another.
    renameItem = -1;
    renameColumnId = -1;
    Invalidate();
    if (events.renameCommitted) {
        auto notify = events.renameCommitted;
        notify(item, column, text);
    }
}

void ItemsView::CancelRename() {
    // Does nothing when no rename is open, so renameCancelled is raised at most once per rename.
    if (!RenameOpen()) return;
    renameItem = -1;
    renameColumnId = -1;
    Invalidate();
    if (events.renameCancelled) {
        auto notify = events.renameCancelled;
        notify();
    }
}

void ItemsView::CancelClickRename() {
    renamePending = false;
    renameArmedItem = -1;
    if (renameTimer) KillTimer(renameTimer);
    renameTimer = 0;
}

// ---- Accessibility ----

int64_t ItemsView::AccessItemIndex(ItemId item) const {
    const int64_t index = int64_t(item) - 1;
    // Id 0 means no item, and id 1 is item 0.
    return item != 0 && index < ItemCount() ? index : -1;
}

std::wstring ItemsView::AccessibleName() const {
    std::wstring name = Widget::AccessibleName();
    return name.empty() ? ToolkitText(ToolkitStr::List) : name;
}

std::vector<ItemId> ItemsView::GetSelection() const {
    std::vector<ItemId> items;
    for (RowRange r : selection.Ranges())
        for (int64_t i = r.begin; i < r.end && items.size() < 100000; ++i)
            items.push_back(ItemId(i + 1));
    return items;
}

bool ItemsView::InvokeItem(ItemId item) {
    const int64_t index = AccessItemIndex(item);
    // Fails when the owner has no invoke handler.
    if (index < 0 || !events.invoke) return false;
    Invoke(index);
    return true;
}

bool ItemsView::SelectItem(ItemId item, int32_t action) {
    const int64_t index = AccessItemIndex(item);
    if (index < 0) return false;
    switch (action) {
    case 0:
        // Action 0 selects only this item, 1 adds it and moves the focus to it, 2 removes it; any
        // other action fails.
        selection.SelectOnly(index);
        return true;
    case 1:
        if (!selection.IsSelected(index)) selection.Toggle(index);
        selection.SetFocusRow(index);
        return true;
    case 2:
        // Removing one item from the selection leaves where the keyboard was.
        if (selection.IsSelected(index)) {
            const int64_t focus = selection.Focus(), anchor = selection.Anchor();
            selection.Toggle(index);
            selection.SetFocusRow(focus);
            selection.SetAnchorRow(anchor);
        }
        return true;
    default:
        return false;
    }
}

bool ItemsView::ScrollItemIntoView(ItemId item) {
    const int64_t index = AccessItemIndex(item);
    if (index < 0) return false;
    // The focus moves to the item as well as the scroll.
    selection.SetFocusRow(index);
    EnsureItemVisible(index, ScrollAlign::Nearest, false);
    return true;
}

// ---- Painting ----

void ItemsView::PaintEmptyText(Canvas& canvas) {
    const Theme& theme = GetTheme();
    if (!emptyLayout) {
        FontSpec font;
        font.size = theme.bodyTextSize;
        font.weight = 400;
        TextOptions options;
        options.alignment = 1;
        // Laid out once at the view's width and kept until the text, theme, scale or items change.
        emptyLayout = TextLayout::Create(emptyText, font, {Bounds().width, 1000}, options);
    }
    // The middle lies half the height below the content top, at most 80: a height of 300 gives 80,
    // a height of 100 gives 50.
    const float middle = ContentTop() + std::min(80.0f, Bounds().height / 2);
    canvas.DrawTextLayout(emptyLayout, {0, middle - emptyLayout.Size().height / 2}, theme.textSecondary);
}

void ItemsView::PaintItemMarks(Canvas& canvas, Rect box, int64_t item, bool accentBar) const {
    const Theme& theme = GetTheme();
    const bool dark = theme.mode == 1;
    const bool highContrast = theme.highContrast != 0 || theme.mode == 2;
    const bool hovered = item == HoverItem();
    if (selection.IsSelected(item)) {
        // The selection fill is the accent at 15% in light themes and 26% in dark ones, with 7%
        // more under the pointer; high contrast uses the solid accent.
        const Color fill = highContrast
                               ? theme.accent
                               : Faded(theme.accent, (dark ? 0.26f : 0.15f) + (hovered ? 0.07f : 0.0f));
        canvas.FillRoundedRect(box, theme.cornerRadius, fill);
        if (accentBar && !highContrast)
            canvas.FillRoundedRect({box.x, box.y + (box.height - 16) / 2, 3, 16}, 1.5f, theme.accent);
    } else if (hovered) {
        canvas.FillRoundedRect(box, theme.cornerRadius, theme.subtleFillHover);
    }
    // Painted after the selection and hover fills, so the drop target shows over them.
    if (item == DropTargetItem()) {
        canvas.FillRoundedRect(box, theme.cornerRadius, Faded(theme.accent, dark ? 0.3f : 0.2f));
        canvas.StrokeRoundedRect(box, theme.cornerRadius, theme.accent, 1.5f);
    }
    if (item == selection.Focus() && ShowsFocusVisual()) {
        canvas.StrokeRoundedRect(box, theme.cornerRadius, theme.focusStrokeOuter, 2);
        // The inner ring is inset by 2, with its size and radius clamped at zero for very small
        // boxes.
        canvas.StrokeRoundedRect(
            {box.x + 2, box.y + 2, std::max(0.0f, box.width - 4), std::max(0.0f, box.height - 4)},
            std::max(0.0f, theme.cornerRadius - 2), theme.focusStrokeInner, 1);
    }
}

void ItemsView::OnPaintOver(Canvas& canvas) {
    if (!bandActive) return;
    const Point now = ContentPoint(lastPointer);
    const double dx = ContentOffsetX();
    // Min and max order the corners, so dragging up or left still gives a positive size; the
    // scroll is taken away to get view coordinates.
    const float left = float(std::min(bandStart.x, now.x) - dx);
    const float right = float(std::max(bandStart.x, now.x) - dx);
    const float top = float(double(std::min(bandStart.y, now.y)) - rows.Offset() + ContentTop());
    const float bottom = float(double(std::max(bandStart.y, now.y)) - rows.Offset() + ContentTop());
    PaintBand(canvas, {left, top, right - left, bottom - top});
}

FontSpec ItemsView::ItemFont() const {
    FontSpec font;
    font.size = fontSize;
    font.weight = 400;
    return font;
}

void ItemsView::OnThemeChanged() {
    // fontSize is set before OnFontChanged, so the view's row heights follow the new size.
    fontSize = GetTheme().bodyTextSize;
    ForgetLayouts();
    emptyLayout = {};
    OnFontChanged();
    Invalidate();
}

void ItemsView::TextsChanged() {
    ForgetLayouts();
    Invalidate();
}

void ItemsView::OnDpiChanged() {
    ForgetLayouts();
    emptyLayout = {};
    VirtualRowsView::OnDpiChanged();
}

void ItemsView::OnDetached() {
    // The ids and flags are zeroed without KillTimer, so a later CancelClickRename has no timer id
    // left to kill.
    renameTimer = 0;
    renamePending = false;
    bandTimer = 0;
    bandActive = false;
    VirtualRowsView::OnDetached();
}

} // namespace Zembra::Widget::List
