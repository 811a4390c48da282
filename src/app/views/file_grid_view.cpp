#include "app/views/file_grid_view.h"

#include "strings/app_strings.h"
#include "strings/toolkit_strings.h"
#include "widget/core/clock.h"
#include "widget/core/host.h"
#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace App {

using namespace Zembra::Widget;
using Zembra::Widget::List::RowRange;

namespace {

constexpr size_t MaxCachedLabels = 4000;

} // namespace

// ---- Construction, source and geometry ----

FileGridView::FileGridView() {
    SetRole(Zembra::Widget::Role::List);
    emptyText = Text(Str::FolderEmpty);
    selection.changed = [this](const SelectionChange& change) { SelectionChanged(change); };
    renameDelay = GetDoubleClickTime() / 1000.0;
    metrics = TileMetrics::Compute(0, iconSize, fontSize);
    SetWheelRows(metrics.WheelRows());
    SetRowHeight(metrics.tileRowHeight);
}

FileGridView::~FileGridView() {
    selection.changed = nullptr;
}

double FileGridView::NowMs() const {
    Host* host = GetHost();
    return (host ? host->Animator().Now() : Zembra::Widget::Now()) * 1000.0;
}

void FileGridView::SetSource(FileListSource* newSource) {
    source = newSource;
    ClearLabels();
    Reload();
}

void FileGridView::Reload() {
    CancelClickRename();
    if (RenameOpen()) CancelRename();
    if (bandActive) EndBand();
    pressedItem = -1;
    middlePressItem = -1;
    selectOnRelease = false;
    dragArmed = false;
    rightPressPending = false;
    itemCount = source ? int64_t(source->RowCount()) : 0;
    ClearLabels();
    RefreshColumns();
    if (hoverItem >= itemCount) hoverItem = -1;
    if (dropTargetItem >= itemCount) dropTargetItem = -1;
    selection.SetCount(itemCount);
    typeAhead.Clear();
    typeAhead.ForgetRows();
    Invalidate();
}

void FileGridView::SetEmptyText(std::wstring text) {
    emptyText = std::move(text);
    emptyLayout = {};
    Invalidate();
}

void FileGridView::ClearLabels() {
    labels.clear();
    emptyLayout = {};
}

void FileGridView::RaiseScrolled() {
    if (onScrolled) {
        auto notify = onScrolled;
        notify();
    }
}

void FileGridView::RefreshColumns() {
    const int64_t oldColumns = metrics.columns;
    const int64_t firstRow = rows.FirstVisibleRow();
    const TileMetrics next = TileMetrics::Compute(viewWidth, iconSize, fontSize);
    if (next.cellWidth != metrics.cellWidth || next.tileRowHeight != metrics.tileRowHeight) labels.clear();
    metrics = next;
    SetWheelRows(metrics.WheelRows());
    SetRowHeight(metrics.tileRowHeight);
    SetRowCount((itemCount + metrics.columns - 1) / metrics.columns);
    if (metrics.columns != oldColumns && firstRow >= 0) {
        ScrollKeepingRow(firstRow, oldColumns);
        RaiseScrolled();
    }
}

void FileGridView::ScrollKeepingRow(int64_t firstRow, int64_t oldColumns) {
    const int64_t row = firstRow * oldColumns / metrics.columns;
    ScrollTo(double(metrics.tileRowHeight) * double(row), false);
}

void FileGridView::SetIconSize(float size) {
    size = std::clamp(size, MinIconSize, MaxIconSize);
    if (size == iconSize) return;
    CancelClickRename();
    const int64_t firstRow = rows.FirstVisibleRow();
    const int64_t focus = selection.Focus();
    const RowRange visible = rows.VisibleRange();
    const int64_t cols = metrics.columns;
    const bool focusVisible = focus >= 0 && focus / cols >= visible.begin && focus / cols < visible.end;
    iconSize = size;
    ClearLabels();
    RefreshColumns();
    if (firstRow >= 0) ScrollKeepingRow(firstRow, cols);
    if (focusVisible) EnsureItemVisible(focus, ScrollAlign::Nearest, false);
    RaiseScrolled();
    Invalidate();
}

FontSpec FileGridView::LabelFont() const {
    FontSpec font;
    font.size = fontSize;
    font.weight = 400;
    return font;
}

const TextLayout& FileGridView::Label(int64_t index) const {
    if (labels.size() > MaxCachedLabels) labels.clear();
    auto found = labels.find(index);
    if (found != labels.end()) return found->second;
    TextOptions options;
    Size box;
    const Rect label = metrics.LabelBox(metrics.ItemBox(0, 0, 0));
    if (metrics.smallTiles) {
        options.verticalAlignment = 1;
        options.trimming = 2;
        box = {label.width, label.height};
    } else {
        options.alignment = 1;
        options.wrapping = 2;
        options.trimming = 2;
        box = {label.width, label.height};
    }
    std::wstring text = source ? std::wstring(source->CellText(index, NameColumn)) : std::wstring();
    return labels.emplace(index, TextLayout::Create(text, LabelFont(), box, options)).first->second;
}

float FileGridView::LabelWidth(int64_t index) const {
    return Label(index).NaturalWidth();
}

Rect FileGridView::ItemBoxAt(int64_t index, double rowTop) const {
    const int64_t col = index % metrics.columns;
    return metrics.ItemBox(col, float(rowTop), metrics.smallTiles ? LabelWidth(index) : 0);
}

Rect FileGridView::ItemRect(int64_t index) const {
    if (index < 0 || index >= itemCount) return {};
    const int64_t row = index / metrics.columns;
    return ItemBoxAt(index, double(ContentTop()) + rows.RowTop(row));
}

int64_t FileGridView::ItemAt(Point local) const {
    const int64_t row = VirtualRowsView::RowAt(local);
    if (row < 0 || local.x < 4 || metrics.cellWidth <= 0) return -1;
    const int64_t col = int64_t(std::floor((local.x - 4) / metrics.cellWidth));
    if (col >= metrics.columns) return -1;
    const int64_t index = row * metrics.columns + col;
    if (index >= itemCount) return -1;
    const Rect box = ItemRect(index);
    const bool inside =
        local.x >= box.x && local.x < box.x + box.width && local.y >= box.y && local.y < box.y + box.height;
    return inside ? index : -1;
}

void FileGridView::SelectItem(int64_t index, ScrollAlign align) {
    if (index < 0 || index >= itemCount) return;
    selection.SelectOnly(index);
    EnsureItemVisible(index, align, false);
}

void FileGridView::EnsureItemVisible(int64_t index, ScrollAlign align, bool animate) {
    if (index < 0 || index >= itemCount) return;
    EnsureRowVisible(index / metrics.columns, align, animate);
}

void FileGridView::SetDropTargetItem(int64_t index) {
    if (index < 0 || index >= itemCount) index = -1;
    if (index == dropTargetItem) return;
    dropTargetItem = index;
    Invalidate();
}

// ---- Rename ----

FileGridView::ListRenameRequest FileGridView::RenameRequestFor() const {
    ListRenameRequest r;
    if (renameItem < 0 || renameItem >= itemCount) return r;
    r.row = renameItem;
    r.columnId = NameColumn;
    r.cell = ItemRect(renameItem);
    r.textRect = metrics.RenameTextRect(r.cell, LabelWidth(renameItem));
    if (source) r.text = std::wstring(source->CellText(renameItem, NameColumn));
    return r;
}

bool FileGridView::BeginRename(int64_t index) {
    if (!onRenameRequest || !source || index < 0 || index >= itemCount) return false;
    if (RenameOpen()) CancelRename();
    EnsureItemVisible(index, ScrollAlign::Nearest, false);
    renameItem = index;
    auto ask = onRenameRequest;
    if (!ask(RenameRequestFor())) {
        renameItem = -1;
        return false;
    }
    Invalidate();
    return true;
}

void FileGridView::CommitRename(std::wstring_view text) {
    if (!RenameOpen()) return;
    const int64_t index = renameItem;
    renameItem = -1;
    Invalidate();
    if (onRenameCommitted) {
        auto notify = onRenameCommitted;
        notify(index, NameColumn, text);
    }
}

void FileGridView::CancelRename() {
    if (!RenameOpen()) return;
    renameItem = -1;
    Invalidate();
    if (onRenameCancelled) {
        auto notify = onRenameCancelled;
        notify();
    }
}

void FileGridView::CancelClickRename() {
    renamePending = false;
    renameArmedItem = -1;
    if (renameTimer) KillTimer(renameTimer);
    renameTimer = 0;
}

// ---- Selection and snapshots ----

void FileGridView::SelectionChanged(const SelectionChange& change) {
    CancelClickRename();
    lastClickedItem = -1;
    Invalidate();
    if (onSelectionChanged) {
        auto notify = onSelectionChanged;
        notify(change);
    }
}

FileGridView::ListSelectionSnapshot FileGridView::CaptureSnapshot(const RowKeyOf& keyOfItem,
                                                                  const RowKeyOf& exactOfItem) const {
    ListSelectionSnapshot s;
    s.offset = rows.Offset();
    if (!keyOfItem) return s;
    Zembra::Widget::List::CaptureSelection(selection, keyOfItem, exactOfItem, s);
    if (const int64_t top = rows.FirstVisibleRow(); top >= 0)
        Zembra::Widget::List::CaptureTop(
            top * metrics.columns, rows.Offset() - rows.RowHeight() * double(top), keyOfItem, exactOfItem, s);
    return s;
}

void FileGridView::RestoreSnapshot(const ListSelectionSnapshot& snapshot, const RowKeyOf& keyOfItem,
                                   const RowKeyOf& exactOfItem) {
    Reload();
    double offset = snapshot.offset;
    if (const int64_t i = Zembra::Widget::List::RestoreSelection(snapshot, keyOfItem, exactOfItem, selection);
        i >= 0) {
        const double height = metrics.tileRowHeight;
        offset =
            std::max(0.0, height * double(i / metrics.columns) + std::min(snapshot.topDelta, height - 1));
    }
    ScrollTo(offset, false);
}

// ---- Accessibility ----

ItemId FileGridView::ItemForRow(int64_t row) const {
    return ItemId(row * metrics.columns + 1);
}

int64_t FileGridView::RowForItem(ItemId item) const {
    if (item == 0 || int64_t(item) > itemCount) return -1;
    return (int64_t(item) - 1) / metrics.columns;
}

bool FileGridView::GetRowInfo(int64_t row, AccessItemInfo& info) const {
    return GetItemInfo(ItemForRow(row), info);
}

int64_t FileGridView::FocusedRow() const {
    return IsFocused() && selection.Focus() >= 0 ? selection.Focus() / metrics.columns : -1;
}

size_t FileGridView::ItemCount(ItemId parent) const {
    if (parent != 0) return 0;
    const RowRange r = rows.RealizedRange(4);
    const int64_t first = r.begin * metrics.columns, last = std::min(itemCount, r.end * metrics.columns);
    return last > first ? size_t(last - first) : 0;
}

ItemId FileGridView::ItemAt(ItemId parent, size_t index) const {
    if (parent != 0 || index >= ItemCount(0)) return 0;
    return ItemId(rows.RealizedRange(4).begin * metrics.columns + int64_t(index) + 1);
}

int32_t FileGridView::ItemIndex(ItemId item) const {
    const int64_t first = rows.RealizedRange(4).begin * metrics.columns;
    const int64_t i = int64_t(item) - 1 - first;
    return item != 0 && i >= 0 && size_t(i) < ItemCount(0) ? int32_t(i) : -1;
}

bool FileGridView::GetItemInfo(ItemId item, AccessItemInfo& info) const {
    const int64_t index = int64_t(item) - 1;
    if (item == 0 || index >= itemCount) return false;
    info.role = Zembra::Widget::Role::ListItem;
    if (source) info.name = std::wstring(source->CellText(index, NameColumn));
    info.isSelected = selection.IsSelected(index);
    info.hasKeyboardFocus = IsFocused() && selection.Focus() == index;
    info.supportsInvoke = true;
    const int64_t row = index / metrics.columns;
    info.row = row <= INT32_MAX ? int32_t(row) : -1;
    info.column = int32_t(index % metrics.columns);
    info.positionInSet = index < INT32_MAX ? int32_t(index + 1) : 0;
    info.sizeOfSet = itemCount <= INT32_MAX ? int32_t(itemCount) : INT32_MAX;
    const Rect box = ItemRect(index), area = RowsArea();
    const float top = std::max(box.y, area.y), bottom = std::min(box.y + box.height, area.y + area.height);
    info.bounds = bottom > top ? Rect{box.x, top, box.width, bottom - top} : Rect{};
    return true;
}

ItemId FileGridView::FocusedItem() const {
    return IsFocused() && selection.Focus() >= 0 ? ItemId(selection.Focus() + 1) : 0;
}

ItemId FileGridView::ItemAtPoint(Point local) const {
    const int64_t index = ItemAt(local);
    return index >= 0 ? ItemId(index + 1) : 0;
}

bool FileGridView::RealizeItem(ItemId item) {
    const int64_t index = int64_t(item) - 1;
    if (item == 0 || index >= itemCount) return false;
    EnsureItemVisible(index, ScrollAlign::Nearest, false);
    return true;
}

std::wstring FileGridView::AccessibleName() const {
    std::wstring name = Widget::AccessibleName();
    return name.empty() ? ToolkitText(ToolkitStr::List) : name;
}

std::vector<ItemId> FileGridView::GetSelection() const {
    std::vector<ItemId> items;
    for (RowRange r : selection.Ranges())
        for (int64_t i = r.begin; i < r.end && items.size() < 100000; ++i)
            items.push_back(ItemId(i + 1));
    return items;
}

bool FileGridView::InvokeItem(ItemId item) {
    const int64_t index = int64_t(item) - 1;
    if (item == 0 || index >= itemCount || !onInvoke) return false;
    auto invoke = onInvoke;
    invoke(index);
    return true;
}

bool FileGridView::SelectItem(ItemId item, int32_t action) {
    const int64_t index = int64_t(item) - 1;
    if (item == 0 || index >= itemCount) return false;
    switch (action) {
    case 0:
        selection.SelectOnly(index);
        return true;
    case 1:
        if (!selection.IsSelected(index)) selection.Toggle(index);
        selection.SetFocusRow(index);
        return true;
    case 2:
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

bool FileGridView::ScrollItemIntoView(ItemId item) {
    const int64_t index = int64_t(item) - 1;
    if (item == 0 || index >= itemCount) return false;
    selection.SetFocusRow(index);
    EnsureItemVisible(index, ScrollAlign::Nearest, false);
    return true;
}

// ---- Layout and painting ----

void FileGridView::OnArrange(Size finalSize) {
    viewWidth = finalSize.width;
    VirtualRowsView::OnArrange(finalSize);
    RefreshColumns();
    RaiseScrolled();
}

void FileGridView::OnViewportChanged() {
    CancelClickRename();
    if (pointerInside && pressedItem < 0 && !bandActive) {
        const int64_t item = ItemAt(lastPointer);
        if (item != hoverItem) {
            hoverItem = item;
            Invalidate();
        }
    }
    RaiseScrolled();
}

void FileGridView::PaintTile(Canvas& canvas, int64_t index, double rowTop) {
    const Theme& theme = GetTheme();
    const bool dark = theme.mode == 1;
    const bool highContrast = theme.highContrast != 0 || theme.mode == 2;
    const Rect box = ItemBoxAt(index, rowTop);
    const bool selected = selection.IsSelected(index);
    const bool hovered = index == hoverItem;
    if (selected) {
        const Color fill = highContrast
                               ? theme.accent
                               : Faded(theme.accent, (dark ? 0.26f : 0.15f) + (hovered ? 0.07f : 0.0f));
        canvas.FillRoundedRect(box, theme.cornerRadius, fill);
    } else if (hovered) {
        canvas.FillRoundedRect(box, theme.cornerRadius, theme.subtleFillHover);
    }
    if (index == dropTargetItem) {
        canvas.FillRoundedRect(box, theme.cornerRadius, Faded(theme.accent, dark ? 0.3f : 0.2f));
        canvas.StrokeRoundedRect(box, theme.cornerRadius, theme.accent, 1.5f);
    }
    if (index == selection.Focus() && IsFocused() && ShowsFocusVisual()) {
        canvas.StrokeRoundedRect(box, theme.cornerRadius, theme.focusStrokeOuter, 2);
        canvas.StrokeRoundedRect(
            {box.x + 2, box.y + 2, std::max(0.0f, box.width - 4), std::max(0.0f, box.height - 4)},
            std::max(0.0f, theme.cornerRadius - 2), theme.focusStrokeInner, 1);
    }
    const float scale = std::max(canvas.Scale(), 0.01f);
    const int32_t pixels = std::max(1, int32_t(std::lround(scale * iconSize)));
    const Bitmap icon =
        metrics.smallTiles ? source->CellIcon(index, NameColumn, pixels) : source->PictureIcon(index, pixels);
    if (icon && icon.Width() > 0 && icon.Height() > 0) {
        const Rect slot = metrics.IconBox(box);
        // One bitmap pixel to one device pixel at most: icons are reduced to fit, never enlarged.
        const float w = float(icon.Width()) / scale, h = float(icon.Height()) / scale;
        const float fit = std::min({1.0f, slot.width / w, slot.height / h});
        const Rect to = {slot.x + (slot.width - w * fit) / 2, slot.y + (slot.height - h * fit) / 2, w * fit,
                         h * fit};
        canvas.DrawBitmap(icon, to, {}, 1, fit < 1 ? 2 : 1);
    }
    if (index != renameItem) {
        const Rect label = metrics.LabelBox(box);
        canvas.DrawTextLayout(Label(index), {label.x, label.y}, theme.textPrimary);
    }
}

void FileGridView::OnPaint(Canvas& canvas) {
    const Theme& theme = GetTheme();
    const Rect area = RowsArea();
    canvas.PushClip(area);
    if (!source || itemCount == 0) {
        if (!emptyLayout) {
            FontSpec font = LabelFont();
            font.size = theme.bodyTextSize;
            TextOptions options;
            options.alignment = 1;
            emptyLayout = TextLayout::Create(emptyText, font, {Bounds().width, 1000}, options);
        }
        const float middle = ContentTop() + std::min(80.0f, Bounds().height / 2);
        canvas.DrawTextLayout(emptyLayout, {0, middle - emptyLayout.Size().height / 2}, theme.textSecondary);
        canvas.PopClip();
        return;
    }
    const RowRange visible = rows.VisibleRange();
    for (int64_t row = visible.begin; row < visible.end; ++row) {
        const double top = double(ContentTop()) + rows.RowTop(row);
        const int64_t end = std::min(itemCount, (row + 1) * metrics.columns);
        for (int64_t index = row * metrics.columns; index < end; ++index)
            PaintTile(canvas, index, top);
    }
    canvas.PopClip();
}

void FileGridView::OnPaintOver(Canvas& canvas) {
    if (!bandActive) return;
    const Point now = ContentPoint(lastPointer);
    const float top = float(double(std::min(bandStart.y, now.y)) - rows.Offset() + ContentTop());
    const float bottom = float(double(std::max(bandStart.y, now.y)) - rows.Offset() + ContentTop());
    const float left = std::min(bandStart.x, now.x), right = std::max(bandStart.x, now.x);
    PaintBand(canvas, {left, top, right - left, bottom - top});
}

void FileGridView::OnThemeChanged() {
    fontSize = GetTheme().bodyTextSize;
    ClearLabels();
    RefreshColumns();
    Invalidate();
}

void FileGridView::OnDpiChanged() {
    ClearLabels();
    VirtualRowsView::OnDpiChanged();
}

void FileGridView::OnDetached() {
    renameTimer = 0;
    renamePending = false;
    bandTimer = 0;
    bandActive = false;
    VirtualRowsView::OnDetached();
}

} // namespace App
