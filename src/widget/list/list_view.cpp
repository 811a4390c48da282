/*
 * Shows rows as a multi-column table on top of ItemsView and VirtualRowsView. Each column lives
 * both as a ListColumn entry and as geometry in the ColumnLayout; width and visibility changes go
 * through the layout first and the result is copied back. The view owns the header child and a
 * horizontal scroll bar whose value drives the layout offset, and cell text from IListDataSource
 * is cached as TextLayouts keyed by row and column, cleared on reload and on visibility or order
 * changes. For accessibility, rows are exposed as item ids starting at one and visible header
 * columns as extra items numbered from HeaderItemBase. Automatic column sizing runs when rows
 * first appear and only widens.
 */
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

constexpr float CellPadding = 12;
constexpr float IconSlot = 24;
// When the cell layout cache grows past this, it is cleared whole rather than trimmed.
constexpr size_t MaxCachedLayouts = 4000;
// At most this many visible columns are painted per row.
constexpr int MaxPaintedColumns = 64;
constexpr double HorizontalKeyStep = 48;
constexpr float MaxAutoWidth = 420;

// Packs the row above the low 8 bits of the column index; e.g. row 3, index 2 gives 770.
uint64_t LayoutKey(int64_t row, int index) {
    return (uint64_t(row) << 8) | uint64_t(index & 0xFF);
}

} // namespace

// ---- Construction, source and columns ----

ListView::ListView() {
    header = AddChild(std::make_unique<ListHeader>(this));
    horizontalBar = AddChild(std::make_unique<ScrollBar>(0));
    horizontalBar->SetLineStep(24);
    horizontalBar->SetAutoHide(true);
    // Dragging the bar moves the layout offset and repaints both the body and the header.
    horizontalBar->valueChanged = [this](double v) {
        layout.SetOffset(v);
        Invalidate();
        header->Invalidate();
        RaiseScrolled();
    };
}

ListView::~ListView() = default;

void ListView::SetSource(IListDataSource* newSource) {
    source = newSource;
    // With no type-ahead column chosen yet, the first column becomes it.
    if (typeAheadColumnId < 0 && !columns.empty()) typeAheadColumnId = columns.front().id;
    Reload();
}

void ListView::ReloadItems() {
    const int64_t count = source ? int64_t(source->RowCount()) : 0;
    // Rows appearing where there were none arm auto-size; it runs now only if the view has height,
    // otherwise OnArrange runs it.
    if (RowCount() == 0 && count > 0) autoSizePending = true;
    SetRowCount(count);
    ForgetLayouts();
    if (autoSizePending && Bounds().height > 0) AutoSizeColumns();
}

std::wstring_view ListView::ItemText(int64_t row) const {
    return source->CellText(row, typeAheadColumnId);
}

int ListView::AddColumn(ListColumn column) {
    ColumnGeometry g;
    g.width = column.width;
    g.minWidth = column.minWidth;
    g.maxWidth = column.maxWidth;
    g.resizable = column.resizable;
    g.visible = column.visible;
    // The layout may adjust the width, so the stored column takes the layout's value.
    const int index = layout.Add(g);
    column.width = float(layout.Column(index).width);
    columns.push_back(std::move(column));
    if (typeAheadColumnId < 0) typeAheadColumnId = columns.front().id;
    // A new auto-size column is fitted at once only when rows already exist.
    if (columns.back().autoSize && RowCount() > 0) AutoSizeColumns();
    UpdateHorizontalRange();
    ForgetLayouts();
    header->Invalidate();
    Invalidate();
    return index;
}

int ListView::ColumnIndexOf(int32_t columnId) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].id == columnId) return int(i);
    return -1;
}

void ListView::SetColumnVisible(int index, bool visible) {
    if (index < 0 || index >= int(columns.size()) || columns[size_t(index)].visible == visible) return;
    // The last visible column can never be hidden.
    if (!visible && layout.VisibleCount() <= 1) return;
    columns[size_t(index)].visible = visible;
    layout.SetVisible(index, visible);
    UpdateHorizontalRange();
    ForgetLayouts();
    header->Invalidate();
    Invalidate();
}

void ListView::SetColumnWidth(int index, float width) {
    if (index < 0 || index >= int(columns.size())) return;
    layout.SetWidth(index, width);
    // Copies back the width the layout accepted, which can differ from the requested one.
    columns[size_t(index)].width = float(layout.Column(index).width);
    UpdateHorizontalRange();
    header->Invalidate();
    Invalidate();
}

void ListView::ColumnsChangedByUser() {
    if (onColumnsChanged) {
        auto notify = onColumnsChanged;
        notify();
    }
}

void ListView::SetSortState(SortState state) {
    sortState = state;
    header->Invalidate();
    Invalidate();
}

void ListView::SetCheckBoxColumn(int32_t id) {
    checkBoxColumnId = id;
    header->Invalidate();
    Invalidate();
}

void ListView::SetShowHeader(bool show) {
    showHeader = show;
    header->SetVisible(show);
    InvalidateLayout();
}

void ListView::ScrollHorizontallyTo(double offset) {
    const double before = layout.Offset();
    layout.SetOffset(offset);
    // The bar is updated with the accepted offset; an unchanged offset skips the repaint and the
    // scrolled event.
    horizontalBar->SetValue(layout.Offset());
    if (layout.Offset() == before) return;
    Invalidate();
    header->Invalidate();
    RaiseScrolled();
}

void ListView::UpdateHorizontalRange() {
    // The viewport is the whole view width.
    layout.SetViewportWidth(Bounds().width);
    horizontalBar->SetRange(layout.TotalWidth(), layout.ViewportWidth());
    horizontalBar->SetValue(layout.Offset());
}

void ListView::ForgetLayouts() {
    cellLayouts.clear();
}

float ListView::ColumnLeft(int index) const {
    return float(layout.ColumnX(index) - layout.Offset());
}

// ---- Auto-size ----

float ListView::MeasureColumnContent(int index) {
    if (index < 0 || index >= int(columns.size())) return 0;
    const ListColumn& column = columns[size_t(index)];
    FontSpec titleFont = ItemFont();
    titleFont.weight = 600;
    // The title is measured in the semibold header font with a practically unbounded width, plus
    // 18 px for a sort glyph and an icon slot for the check-box column.
    float widest = MeasureText(column.title, titleFont, 1e6f, {}).width;
    if (sortState.columnId == column.id) widest += 18;
    if (column.id == checkBoxColumnId) widest += IconSlot;
    if (source) {
        // Only rows in the realised range are measured, not the whole source.
        const RowRange realised = rows.RealizedRange(100);
        for (int64_t row = realised.begin; row < realised.end; ++row) {
            float w = MeasureText(std::wstring(source->CellText(row, column.id)), ItemFont(), 1e6f, {}).width;
            if (column.hasIcon) w += IconSlot;
            if (column.id == checkBoxColumnId) w += IconSlot;
            widest = std::max(widest, w);
        }
    }
    // Adds 24 px, the cell padding on both sides; e.g. 100 px of text with an icon gives 148.
    return widest + 24;
}

void ListView::AutoFitColumn(int index) {
    if (index < 0 || index >= int(columns.size())) return;
    SetColumnWidth(index, MeasureColumnContent(index));
    ColumnsChangedByUser();
}

void ListView::AutoSizeColumns() {
    autoSizePending = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        const ListColumn& c = columns[i];
        if (!c.autoSize || !c.visible) continue;
        // The fit is capped by the column's maximum and MaxAutoWidth and applied only when wider
        // than the current width.
        const float fitted = std::min({c.maxWidth, MaxAutoWidth, MeasureColumnContent(int(i))});
        if (fitted > c.width) SetColumnWidth(int(i), fitted);
    }
}

// ---- Selection ----

void ListView::OnSelectionShown() {
    // The header check box mirrors the selection, so it is repainted when the selection changes.
    if (checkBoxColumnId >= 0) header->Invalidate();
}

// ---- Rename ----

Rect ListView::CellTextRect(int index, int64_t row, int32_t columnId) const {
    const ListColumn& c = columns[size_t(index)];
    const float x = ColumnLeft(index);
    const float top = RowRect(row).y;
    // The text starts past the padding and any icon or check-box slot; e.g. both slots give an
    // inset of 60 and a width of the column width minus 72.
    float inset = CellPadding + (c.hasIcon ? IconSlot : 0) + (columnId == checkBoxColumnId ? IconSlot : 0);
    return {x + inset, top, std::max(0.0f, c.width - inset - CellPadding), float(rows.RowHeight())};
}

ListRenameRequest ListView::RenameRequestFor() const {
    ListRenameRequest r;
    const int index = ColumnIndexOf(renameColumnId);
    // With no item or an unknown column id, the request stays default.
    if (renameItem < 0 || index < 0) return r;
    r.row = renameItem;
    r.columnId = renameColumnId;
    r.cell = {ColumnLeft(index), RowRect(renameItem).y, columns[size_t(index)].width,
              float(rows.RowHeight())};
    r.textRect = CellTextRect(index, renameItem, renameColumnId);
    // Text is filled only for rows the count still covers.
    if (source && renameItem < RowCount())
        r.text = std::wstring(source->CellText(renameItem, renameColumnId));
    return r;
}

int32_t ListView::RenameColumn(int32_t columnId) const {
    // A negative id picks the first visible column in display order; a hidden column yields -1.
    if (columnId < 0) {
        for (int i : layout.DisplayOrder())
            if (columns[size_t(i)].visible) return columns[size_t(i)].id;
        return -1;
    }
    const int index = ColumnIndexOf(columnId);
    return index >= 0 && columns[size_t(index)].visible ? columnId : -1;
}

// ---- Geometry overrides ----

void ListView::RevealScrollBars() {
    VirtualRowsView::RevealScrollBars();
    horizontalBar->ReportActivity();
}

int64_t ListView::RowAt(Point local) const {
    // Points right of the last column hit no row.
    if (double(local.x) + layout.Offset() >= layout.TotalWidth()) return -1;
    return VirtualRowsView::RowAt(local);
}

float ListView::ContentTop() const {
    return showHeader ? GetTheme().controlHeight : 0;
}

float ListView::ContentBottom() const {
    // Space at the bottom is reserved only while the horizontal bar can scroll.
    return horizontalBar->Scrollable() ? HorizontalBarHeight : 0;
}

bool ListView::OnHorizontalWheel(float delta, bool precise) {
    if (!horizontalBar->Scrollable()) return false;
    // Precise deltas move 120 px per unit and others 96; a positive delta moves the view left.
    ScrollHorizontallyTo(layout.Offset() - double(delta) * (precise ? 120 : 96));
    return true;
}

int64_t ListView::RowForItem(ItemId item) const {
    // Id 0 and header ids are not rows; row ids are the row plus one.
    if (item == 0 || item >= HeaderItemBase) return -1;
    const int64_t row = int64_t(item) - 1;
    return row < RowCount() ? row : -1;
}

size_t ListView::ExtraItemCount() const {
    return showHeader ? size_t(layout.VisibleCount()) : 0;
}

ItemId ListView::ExtraItemAt(size_t index) const {
    size_t n = 0;
    for (int i : layout.DisplayOrder()) {
        if (!columns[size_t(i)].visible) continue;
        // Header ids are HeaderItemBase plus the column index, listed in display order.
        if (n++ == index) return HeaderItemBase + ItemId(i);
    }
    return 0;
}

bool ListView::GetExtraItemInfo(ItemId item, AccessItemInfo& info) const {
    // Ids past the column list are rejected before indexing.
    if (item < HeaderItemBase || item - HeaderItemBase >= columns.size()) return false;
    const int index = int(item - HeaderItemBase);
    const ListColumn& c = columns[size_t(index)];
    if (!c.visible) return false;
    info.role = Zembra::Widget::Role::HeaderItem;
    info.name = c.title;
    if (sortState.columnId == c.id)
        info.itemStatus = ToolkitText(sortState.descending ? ToolkitStr::Descending : ToolkitStr::Ascending);
    info.supportsInvoke = c.sortable;
    info.keyboardFocusable = false;
    info.bounds = {ColumnLeft(index), 0, c.width, ContentTop()};
    return true;
}

bool ListView::GetRowInfo(int64_t row, AccessItemInfo& info) const {
    info.role = Zembra::Widget::Role::ListItem;
    if (source) {
        bool first = true;
        for (int i : layout.DisplayOrder()) {
            const ListColumn& c = columns[size_t(i)];
            if (!c.visible) continue;
            const std::wstring_view text = source->CellText(row, c.id);
            // The first visible cell's text stands alone, later ones get their column title; e.g.
            // "Report, Size: 12".
            if (!first) info.name += L", " + c.title + L": ";
            info.name += text;
            first = false;
        }
    }
    info.isSelected = selection.IsSelected(row);
    info.hasKeyboardFocus = IsFocused() && selection.Focus() == row;
    info.supportsInvoke = true;
    // Indices that do not fit in int32 give -1 for the row and 0 for the position, which is
    // one-based.
    info.row = row <= INT32_MAX ? int32_t(row) : -1;
    info.positionInSet = row < INT32_MAX ? int32_t(row + 1) : 0;
    info.sizeOfSet = RowCount() <= INT32_MAX ? int32_t(RowCount()) : INT32_MAX;
    return true;
}

Zembra::Widget::GridInfo ListView::GridInfo() const {
    Zembra::Widget::GridInfo g;
    g.supported = true;
    g.isTable = true;
    g.rowCount = RowCount() <= INT32_MAX ? int32_t(RowCount()) : INT32_MAX;
    g.columnCount = layout.VisibleCount();
    if (showHeader)
        for (size_t i = 0; i < ExtraItemCount(); ++i)
            g.columnHeaders.push_back(ExtraItemAt(i));
    return g;
}

bool ListView::InvokeItem(ItemId item) {
    if (item >= HeaderItemBase) {
        const int index = int(item - HeaderItemBase);
        if (index >= int(columns.size()) || !columns[size_t(index)].sortable) return false;
        SortClick(index);
        return true;
    }
    return ItemsView::InvokeItem(item);
}

ItemId ListView::FindItem(ItemId start, int32_t by, const std::wstring& value) const {
    if (!source) return 0;
    // The search starts after the start row; an id that maps to no row gives -1 + 1, so it starts
    // at row 0.
    const int64_t from = std::max<int64_t>(0, start ? RowForItem(start) + 1 : 0);
    // By any property: simply the next row. Rows have no automation ids.
    if (by == 2) return from < RowCount() ? ItemForRow(from) : 0;
    // Any other property kind finds nothing.
    if (by != 0) return 0;
    for (int64_t row = from; row < RowCount(); ++row)
        if (source->CellText(row, typeAheadColumnId) == value) return ItemForRow(row);
    return 0;
}

bool ListView::Scroll(int32_t horizontal, int32_t vertical) {
    double delta = 0;
    switch (horizontal) {
    case 0:
        // Cases 0 and 3 move a whole viewport left or right, 1 and 4 a fixed step; other values
        // leave the horizontal offset alone.
        delta = -layout.ViewportWidth();
        break;
    case 1:
        delta = -HorizontalKeyStep;
        break;
    case 3:
        delta = layout.ViewportWidth();
        break;
    case 4:
        delta = HorizontalKeyStep;
        break;
    default:
        break;
    }
    if (delta != 0) ScrollHorizontallyTo(layout.Offset() + delta);
    // Both arguments still go to the base.
    return VirtualRowsView::Scroll(horizontal, vertical);
}

// ---- Sorting and columns from the header ----

void ListView::SortClick(int index) {
    if (index < 0 || index >= int(columns.size()) || !columns[size_t(index)].sortable) return;
    const int32_t id = columns[size_t(index)].id;
    // A new column starts ascending; clicking the sorted column again flips the direction.
    if (sortState.columnId != id)
        sortState = {id, false};
    else
        sortState.descending = !sortState.descending;
    header->Invalidate();
    Invalidate();
    if (onSortChanged) {
        auto notify = onSortChanged;
        notify(sortState);
    }
}

void ListView::MoveColumn(int index, int visiblePosition) {
    // A refused move changes nothing and raises no columns-changed notification.
    if (!layout.MoveToVisiblePosition(index, visiblePosition)) return;
    ForgetLayouts();
    header->Invalidate();
    Invalidate();
    ColumnsChangedByUser();
}

void ListView::HeaderCheckBoxClick() {
    const int64_t count = RowCount();
    // The header box clears a full selection and otherwise selects every row.
    if (count > 0 && selection.SelectedCount() == count)
        selection.Clear();
    else
        selection.SelectAll();
}

// ---- Layout and painting ----

void ListView::OnArrange(Size finalSize) {
    const float headerHeight = ContentTop();
    header->Arrange({0, 0, finalSize.width, headerHeight});
    UpdateHorizontalRange();
    const bool verticalScrollable = verticalBar->Scrollable();
    // The horizontal bar stops short of the vertical bar when that one can scroll.
    const float barWidth = verticalScrollable ? finalSize.width - ScrollBar::Thickness : finalSize.width;
    horizontalBar->Arrange(
        {0, finalSize.height - HorizontalBarHeight, std::max(0.0f, barWidth), HorizontalBarHeight});
    VirtualRowsView::OnArrange(finalSize);
    // Runs an auto-size deferred by ReloadItems.
    if (autoSizePending && RowCount() > 0) AutoSizeColumns();
}

const TextLayout& ListView::CellLayout(int64_t row, int index, float width) {
    // The cache is cleared whole once it passes its limit.
    if (cellLayouts.size() > MaxCachedLayouts) cellLayouts.clear();
    const uint64_t key = LayoutKey(row, index);
    auto found = cellLayouts.find(key);
    if (found != cellLayouts.end()) {
        // A cached layout with a different width is resized in place instead of rebuilt.
        if (found->second.first != width) {
            found->second.first = width;
            found->second.second.SetMaxSize({width, float(rows.RowHeight())});
        }
        return found->second.second;
    }
    TextOptions options;
    options.alignment = columns[size_t(index)].alignment;
    options.verticalAlignment = 1;
    options.trimming = 2;
    TextLayout text = TextLayout::Create(std::wstring(source->CellText(row, columns[size_t(index)].id)),
                                         ItemFont(), {width, float(rows.RowHeight())}, options);
    // The returned reference lives in the cache and stays valid only until the next clear, so
    // callers draw with it at once.
    return cellLayouts.emplace(key, std::make_pair(width, std::move(text))).first->second.second;
}

void ListView::OnPaint(Canvas& canvas) {
    canvas.PushClip(RowsArea());
    if (!source || RowCount() == 0) {
        PaintEmptyText(canvas);
        canvas.PopClip();
        return;
    }
    const RowRange visible = rows.VisibleRange();
    std::vector<int> painted;
    for (int i : layout.DisplayOrder())
        if (columns[size_t(i)].visible && int(painted.size()) < MaxPaintedColumns) painted.push_back(i);
    // Device pixels for a 16 px icon, e.g. 24 at scale 1.5.
    const int32_t iconPixels = int32_t(std::lround(16 * canvas.Scale()));
    for (int64_t row = visible.begin; row < visible.end; ++row)
        PaintRow(canvas, row, painted, iconPixels);
    canvas.PopClip();
}

void ListView::PaintRow(Canvas& canvas, int64_t row, const std::vector<int>& painted, int32_t iconPixels) {
    const Theme& theme = GetTheme();
    const Rect r = RowRect(row);
    // The selection and hover marks fill the row inset by 4 px horizontally and 2 px vertically.
    const Rect box = {4, r.y + 2, std::max(0.0f, r.width - 8), std::max(0.0f, r.height - 4)};
    PaintItemMarks(canvas, box, row, true);
    const bool selected = selection.IsSelected(row);
    for (int index : painted) {
        const ListColumn& c = columns[size_t(index)];
        float x = ColumnLeft(index) + CellPadding;
        float width = c.width - 2 * CellPadding;
        // Cells wholly outside the view are skipped.
        if (x + width < 0 || x > Bounds().width) continue;
        if (c.id == checkBoxColumnId) {
            const Rect check = {x, r.y + (r.height - 16) / 2, 16, 16};
            if (selected) {
                canvas.FillRoundedRect(check, 3, theme.accent);
                canvas.DrawIconGlyph(0xE73E, check, 12, theme.textOnAccent);
            } else {
                canvas.StrokeRoundedRect(check, 3, theme.controlStrongStroke, 1);
            }
            x += IconSlot;
            width -= IconSlot;
        }
        if (c.hasIcon) {
            Bitmap icon = source->CellIcon(row, c.id, iconPixels);
            if (icon) canvas.DrawBitmap(icon, {x, r.y + (r.height - 16) / 2, 16, 16}, {}, 1, 1);
            x += IconSlot;
            width -= IconSlot;
        }
        // Text is skipped once less than 6 px remains after the slots.
        if (width < 6) continue;
        canvas.DrawTextLayout(CellLayout(row, index, width), {x, r.y}, theme.textPrimary);
    }
}

void ListView::OnFontChanged() {
    RefreshLayoutModel();
}

} // namespace Zembra::Widget::List
