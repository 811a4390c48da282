/*
 * Lays the source's rows out as tiles in rows: TileMetrics, computed from the view width, icon
 * size and font size, gives the columns and row height. Each virtual row of the base view holds
 * `columns` items, so item i sits in row i / columns and column i % columns. Label layouts are
 * built lazily per item and cached; they are dropped when the source, the items or the tile
 * geometry change, or when the cache grows past its limit. Accessibility ids are item index plus
 * one, so 0 means no item. Painting walks the visible rows and draws each tile's icon and label.
 */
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

// Once the cache holds more than this many layouts, Label empties it completely before adding one,
// which bounds memory during long scrolls.
constexpr size_t MaxCachedLabels = 4000;

} // namespace

// ---- Construction, source and geometry ----

FileGridView::FileGridView() {
    // The width is 0 until the first OnArrange; that call recomputes the metrics with the real
    // width.
    SetEmptyText(Text(Str::FolderEmpty));
    metrics = TileMetrics::Compute(0, iconSize, fontSize);
    SetWheelRows(metrics.WheelRows());
    SetRowHeight(metrics.tileRowHeight);
}

FileGridView::~FileGridView() = default;

// Labels are forgotten before the reload so that no layout made from the old source's names
// survives.
void FileGridView::SetSource(FileListSource* newSource) {
    source = newSource;
    ForgetLayouts();
    Reload();
}

void FileGridView::ReloadItems() {
    itemCount = source ? int64_t(source->RowCount()) : 0;
    ForgetLayouts();
    RefreshColumns();
}

std::wstring_view FileGridView::ItemText(int64_t index) const {
    return source->CellText(index, NameColumn);
}

void FileGridView::ForgetLayouts() {
    labels.clear();
}

// Labels are cleared only when the cell width or row height change, because every label box is
// derived from them. The row count rounds up: 10 items in 4 columns give 3 rows.
void FileGridView::RefreshColumns() {
    const int64_t oldColumns = metrics.columns;
    const int64_t firstRow = rows.FirstVisibleRow();
    const TileMetrics next = TileMetrics::Compute(viewWidth, iconSize, fontSize);
    if (next.cellWidth != metrics.cellWidth || next.tileRowHeight != metrics.tileRowHeight) labels.clear();
    metrics = next;
    SetWheelRows(metrics.WheelRows());
    SetRowHeight(metrics.tileRowHeight);
    SetRowCount((itemCount + metrics.columns - 1) / metrics.columns);
    // When the column count changes, the scroll moves so that the items that were at the top stay
    // near the top.
    if (metrics.columns != oldColumns && firstRow >= 0) {
        ScrollKeepingRow(firstRow, oldColumns);
        RaiseScrolled();
    }
}

void FileGridView::ScrollKeepingRow(int64_t firstRow, int64_t oldColumns) {
    // Example: first row 10 with 4 columns starts at item 40; with 5 columns item 40 lies in row
    // 40 / 5 = 8. Integer division rounds down, so the old first item stays on screen.
    const int64_t row = firstRow * oldColumns / metrics.columns;
    ScrollTo(double(metrics.tileRowHeight) * double(row), false);
}

// The size is clamped to 16..512 and a pending click rename is cancelled, since the geometry
// changes. The first row and whether the focus was visible are measured with the old columns
// before anything changes.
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
    ForgetLayouts();
    RefreshColumns();
    // This scroll runs even when the column count is unchanged, because the row height changes
    // with the icon size and RefreshColumns scrolls only on a column change.
    if (firstRow >= 0) ScrollKeepingRow(firstRow, cols);
    if (focusVisible) EnsureItemVisible(focus, ScrollAlign::Nearest, false);
    RaiseScrolled();
    Invalidate();
}

// Every label uses the same box, taken from a tile at the origin, so a layout depends only on the
// item's text and the current metrics. Small tiles and large tiles use different text options.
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
    // Without a source the label is laid out from empty text.
    std::wstring text = source ? std::wstring(source->CellText(index, NameColumn)) : std::wstring();
    return labels.emplace(index, TextLayout::Create(text, ItemFont(), box, options)).first->second;
}

float FileGridView::LabelWidth(int64_t index) const {
    return Label(index).NaturalWidth();
}

// Small tiles pass their label width so that the tile is only as wide as its label; large tiles
// pass 0 and keep the fixed cell width.
Rect FileGridView::ItemBoxAt(int64_t index, double rowTop) const {
    const int64_t col = index % metrics.columns;
    return metrics.ItemBox(col, float(rowTop), metrics.smallTiles ? LabelWidth(index) : 0);
}

Rect FileGridView::ItemRect(int64_t index) const {
    // An index outside the items gives an empty rect.
    if (index < 0 || index >= itemCount) return {};
    const int64_t row = index / metrics.columns;
    return ItemBoxAt(index, double(ContentTop()) + rows.RowTop(row));
}

int64_t FileGridView::ItemAt(Point local) const {
    const int64_t row = VirtualRowsView::RowAt(local);
    // The guard on cellWidth keeps the division below from dividing by zero; the 4 is the left
    // margin before the first column.
    if (row < 0 || local.x < 4 || metrics.cellWidth <= 0) return -1;
    // Example: with cellWidth 100, x = 254 gives floor(250 / 100) = column 2.
    const int64_t col = int64_t(std::floor((local.x - 4) / metrics.cellWidth));
    if (col >= metrics.columns) return -1;
    const int64_t index = row * metrics.columns + col;
    if (index >= itemCount) return -1;
    // The point must fall inside the tile itself, because small tiles are narrower than their
    // cell; a point in the gap returns -1.
    const Rect box = ItemRect(index);
    const bool inside =
        local.x >= box.x && local.x < box.x + box.width && local.y >= box.y && local.y < box.y + box.height;
    return inside ? index : -1;
}

// ---- Rename ----

FileGridView::ListRenameRequest FileGridView::RenameRequestFor() const {
    ListRenameRequest r;
    // With no rename in progress, or a renamed item outside the items, the request stays at its
    // defaults.
    if (renameItem < 0 || renameItem >= itemCount) return r;
    r.row = renameItem;
    r.columnId = NameColumn;
    r.cell = ItemRect(renameItem);
    r.textRect = metrics.RenameTextRect(r.cell, LabelWidth(renameItem));
    if (source) r.text = std::wstring(source->CellText(renameItem, NameColumn));
    return r;
}

// ---- Accessibility ----

ItemId FileGridView::ItemForRow(int64_t row) const {
    // Gives the id of the row's first item: row 2 with 5 columns is index 10, id 11.
    return ItemId(row * metrics.columns + 1);
}

int64_t FileGridView::RowForItem(ItemId item) const {
    if (item == 0 || int64_t(item) > itemCount) return -1;
    // The inverse of ItemForRow: id 11 is index 10, which lies in row 10 / 5 = 2.
    return (int64_t(item) - 1) / metrics.columns;
}

bool FileGridView::GetRowInfo(int64_t row, AccessItemInfo& info) const {
    return GetItemInfo(ItemForRow(row), info);
}

size_t FileGridView::ItemCount(ItemId parent) const {
    if (parent != 0) return 0;
    // Only the tiles of the realised rows are exposed. Example: realised rows 3..6 with 4 columns
    // and 22 items give indices 12 up to min(22, 24), so 10 items.
    const RowRange r = rows.RealizedRange(4);
    const int64_t first = r.begin * metrics.columns, last = std::min(itemCount, r.end * metrics.columns);
    return last > first ? size_t(last - first) : 0;
}

ItemId FileGridView::ItemAt(ItemId parent, size_t index) const {
    if (parent != 0 || index >= ItemCount(0)) return 0;
    // Child position 0 is the first tile of the first realised row.
    return ItemId(rows.RealizedRange(4).begin * metrics.columns + int64_t(index) + 1);
}

int32_t FileGridView::ItemIndex(ItemId item) const {
    const int64_t first = rows.RealizedRange(4).begin * metrics.columns;
    const int64_t i = int64_t(item) - 1 - first;
    // Returns -1 for id 0 and for tiles outside the realised rows.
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
    // Row and position fall back to -1 or 0 past the int32 range, and the set size is capped at
    // INT32_MAX.
    info.row = row <= INT32_MAX ? int32_t(row) : -1;
    info.column = int32_t(index % metrics.columns);
    info.positionInSet = index < INT32_MAX ? int32_t(index + 1) : 0;
    info.sizeOfSet = itemCount <= INT32_MAX ? int32_t(itemCount) : INT32_MAX;
    const Rect box = ItemRect(index), area = RowsArea();
    // The bounds are clipped vertically to the rows area and are empty when the tile lies wholly
    // outside it.
    const float top = std::max(box.y, area.y), bottom = std::min(box.y + box.height, area.y + area.height);
    info.bounds = bottom > top ? Rect{box.x, top, box.width, bottom - top} : Rect{};
    return true;
}

ItemId FileGridView::FocusedItem() const {
    // Reports no item while the view lacks keyboard focus, even if the selection has a focus item.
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

// ---- Layout and painting ----

void FileGridView::OnArrange(Size finalSize) {
    // The width is stored before RefreshColumns, which reads it through TileMetrics::Compute.
    viewWidth = finalSize.width;
    VirtualRowsView::OnArrange(finalSize);
    RefreshColumns();
    RaiseScrolled();
}

void FileGridView::PaintTile(Canvas& canvas, int64_t index, double rowTop) {
    const Rect box = ItemBoxAt(index, rowTop);
    PaintItemMarks(canvas, box, index, false);
    // The scale has a floor of 0.01, so dividing by it below cannot blow up. Example: scale 1.5
    // and icon size 48 ask for 72 device pixels.
    const float scale = std::max(canvas.Scale(), 0.01f);
    const int32_t pixels = std::max(1, int32_t(std::lround(scale * iconSize)));
    // Small tiles take the name column's icon; large tiles take the picture icon. Both calls
    // assume a source, which OnPaint checks.
    const Bitmap icon =
        metrics.smallTiles ? source->CellIcon(index, NameColumn, pixels) : source->PictureIcon(index, pixels);
    if (icon && icon.Width() > 0 && icon.Height() > 0) {
        const Rect slot = metrics.IconBox(box);
        // One bitmap pixel to one device pixel at most: icons are reduced to fit, never enlarged.
        const float w = float(icon.Width()) / scale, h = float(icon.Height()) / scale;
        // Example: a 96-unit bitmap in a 48-unit slot gives fit 0.5; a bitmap smaller than the
        // slot keeps fit 1 and is centred.
        const float fit = std::min({1.0f, slot.width / w, slot.height / h});
        const Rect to = {slot.x + (slot.width - w * fit) / 2, slot.y + (slot.height - h * fit) / 2, w * fit,
                         h * fit};
        canvas.DrawBitmap(icon, to, {}, 1, fit < 1 ? 2 : 1);
    }
    // The tile being renamed has no label painted.
    if (index != renameItem) {
        const Rect label = metrics.LabelBox(box);
        canvas.DrawTextLayout(Label(index), {label.x, label.y}, GetTheme().textPrimary);
    }
}

void FileGridView::OnPaint(Canvas& canvas) {
    canvas.PushClip(RowsArea());
    // Without a source or without items, only the empty text is painted, and the clip is popped
    // before returning.
    if (!source || itemCount == 0) {
        PaintEmptyText(canvas);
        canvas.PopClip();
        return;
    }
    const RowRange visible = rows.VisibleRange();
    for (int64_t row = visible.begin; row < visible.end; ++row) {
        const double top = double(ContentTop()) + rows.RowTop(row);
        // The last row stops at itemCount, so a part-filled row paints only its real items.
        const int64_t end = std::min(itemCount, (row + 1) * metrics.columns);
        for (int64_t index = row * metrics.columns; index < end; ++index)
            PaintTile(canvas, index, top);
    }
    canvas.PopClip();
}

void FileGridView::OnFontChanged() {
    // Font changes go through the same recompute, which clears labels only if the cell size
    // changes.
    RefreshColumns();
}

} // namespace App
