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
constexpr size_t MaxCachedLayouts = 4000;
constexpr int MaxPaintedColumns = 64;
constexpr double HorizontalKeyStep = 48;
constexpr float MaxAutoWidth = 420;

uint64_t LayoutKey(int64_t row, int index) {
    return (uint64_t(row) << 8) | uint64_t(index & 0xFF);
}

} // namespace

// ---- Construction, source and columns ----

ListView::ListView() {
    SetRole(Zembra::Widget::Role::List);
    selection.changed = [this](const SelectionChange& change) { SelectionChanged(change); };
    header = AddChild(std::make_unique<ListHeader>(this));
    horizontalBar = AddChild(std::make_unique<ScrollBar>(0));
    horizontalBar->SetLineStep(24);
    horizontalBar->SetAutoHide(true);
    horizontalBar->valueChanged = [this](double v) {
        layout.SetOffset(v);
        Invalidate();
        header->Invalidate();
        if (onScrolled) onScrolled();
    };
    renameDelay = GetDoubleClickTime() / 1000.0;
}

ListView::~ListView() {
    // Handlers of a dying list must not be reached by anything still running.
    selection.changed = nullptr;
}

double ListView::NowMs() const {
    Host* host = GetHost();
    return (host ? host->Animator().Now() : Zembra::Widget::Now()) * 1000.0;
}

void ListView::SetSource(IListDataSource* newSource) {
    source = newSource;
    if (typeAheadColumnId < 0 && !columns.empty()) typeAheadColumnId = columns.front().id;
    Reload();
}

void ListView::Reload() {
    CancelClickRename();
    if (RenameOpen()) CancelRename();
    // The band's rows and its baseline are positions in the old rows: a band that went on would
    // select whatever rows now stand there.
    if (bandActive) EndBand();
    const int64_t count = source ? int64_t(source->RowCount()) : 0;
    if (RowCount() == 0 && count > 0) autoSizePending = true;
    selection.SetCount(count);
    SetRowCount(count);
    ClearCaches();
    typeAhead.Clear();
    typeAhead.ForgetRows();
    if (autoSizePending && Bounds().height > 0) AutoSizeColumns();
    Invalidate();
}

int ListView::AddColumn(ListColumn column) {
    ColumnGeometry g;
    g.width = column.width;
    g.minWidth = column.minWidth;
    g.maxWidth = column.maxWidth;
    g.resizable = column.resizable;
    g.visible = column.visible;
    const int index = layout.Add(g);
    column.width = float(layout.Column(index).width);
    columns.push_back(std::move(column));
    if (typeAheadColumnId < 0) typeAheadColumnId = columns.front().id;
    if (columns.back().autoSize && RowCount() > 0) AutoSizeColumns();
    UpdateHorizontalRange();
    ClearCaches();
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
    if (!visible && layout.VisibleCount() <= 1) return;
    columns[size_t(index)].visible = visible;
    layout.SetVisible(index, visible);
    UpdateHorizontalRange();
    ClearCaches();
    header->Invalidate();
    Invalidate();
}

void ListView::SetColumnWidth(int index, float width) {
    if (index < 0 || index >= int(columns.size())) return;
    layout.SetWidth(index, width);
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

void ListView::SetEmptyText(std::wstring text) {
    emptyText = std::move(text);
    emptyLayout = {};
    Invalidate();
}

void ListView::SetShowHeader(bool show) {
    showHeader = show;
    header->SetVisible(show);
    InvalidateLayout();
}

void ListView::SelectRow(int64_t row, ScrollAlign align) {
    if (row < 0 || row >= RowCount()) return;
    selection.SelectOnly(row);
    EnsureRowVisible(row, align, false);
}

void ListView::ScrollHorizontallyTo(double offset) {
    const double before = layout.Offset();
    layout.SetOffset(offset);
    horizontalBar->SetValue(layout.Offset());
    if (layout.Offset() == before) return;
    Invalidate();
    header->Invalidate();
    if (onScrolled) onScrolled();
}

void ListView::UpdateHorizontalRange() {
    layout.SetViewportWidth(Bounds().width);
    horizontalBar->SetRange(layout.TotalWidth(), layout.ViewportWidth());
    horizontalBar->SetValue(layout.Offset());
}

void ListView::ClearCaches() {
    cellLayouts.clear();
    emptyLayout = {};
}

FontSpec ListView::ListFont() const {
    FontSpec font;
    font.size = fontSize;
    font.weight = 400;
    return font;
}

float ListView::ColumnLeft(int index) const {
    return float(layout.ColumnX(index) - layout.Offset());
}

// ---- Auto-size ----

float ListView::MeasureColumnContent(int index) {
    if (index < 0 || index >= int(columns.size())) return 0;
    const ListColumn& column = columns[size_t(index)];
    FontSpec titleFont = ListFont();
    titleFont.weight = 600;
    float widest = MeasureText(column.title, titleFont, 1e6f, {}).width;
    if (sortState.columnId == column.id) widest += 18;
    if (column.id == checkBoxColumnId) widest += IconSlot;
    if (source) {
        const RowRange realised = rows.RealizedRange(100);
        for (int64_t row = realised.begin; row < realised.end; ++row) {
            float w = MeasureText(std::wstring(source->CellText(row, column.id)), ListFont(), 1e6f, {}).width;
            if (column.hasIcon) w += IconSlot;
            if (column.id == checkBoxColumnId) w += IconSlot;
            widest = std::max(widest, w);
        }
    }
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
        const float fitted = std::min({c.maxWidth, MaxAutoWidth, MeasureColumnContent(int(i))});
        if (fitted > c.width) SetColumnWidth(int(i), fitted);
    }
}

// ---- Selection, snapshots ----

void ListView::SelectionChanged(const SelectionChange& change) {
    CancelClickRename();
    lastClickedRow = -1;
    Invalidate();
    if (checkBoxColumnId >= 0) header->Invalidate();
    if (onSelectionChanged) {
        auto notify = onSelectionChanged;
        notify(change);
    }
}

ListSelectionSnapshot ListView::CaptureSnapshot(const RowKeyOf& keyOfRow, const RowKeyOf& exactOfRow) const {
    ListSelectionSnapshot s;
    s.offset = rows.Offset();
    if (!keyOfRow) return s;
    CaptureSelection(selection, keyOfRow, exactOfRow, s);
    if (const int64_t top = rows.FirstVisibleRow(); top >= 0)
        CaptureTop(top, rows.Offset() - rows.RowHeight() * double(top), keyOfRow, exactOfRow, s);
    return s;
}

void ListView::RestoreSnapshot(const ListSelectionSnapshot& snapshot, const RowKeyOf& keyOfRow,
                               const RowKeyOf& exactOfRow) {
    Reload();
    double offset = snapshot.offset;
    if (const int64_t top = RestoreSelection(snapshot, keyOfRow, exactOfRow, selection); top >= 0)
        offset = rows.RowHeight() * double(top) + snapshot.topDelta;
    ScrollTo(offset, false);
}

// ---- Rename ----

Rect ListView::CellTextRect(int index, int64_t row, int32_t columnId) const {
    const ListColumn& c = columns[size_t(index)];
    const float x = ColumnLeft(index);
    const float top = RowRect(row).y;
    float inset = CellPadding + (c.hasIcon ? IconSlot : 0) + (columnId == checkBoxColumnId ? IconSlot : 0);
    return {x + inset, top, std::max(0.0f, c.width - inset - CellPadding), float(rows.RowHeight())};
}

ListRenameRequest ListView::RenameRequestFor() const {
    ListRenameRequest r;
    const int index = ColumnIndexOf(renameColumnId);
    if (renameRow < 0 || index < 0) return r;
    r.row = renameRow;
    r.columnId = renameColumnId;
    r.cell = {ColumnLeft(index), RowRect(renameRow).y, columns[size_t(index)].width, float(rows.RowHeight())};
    r.textRect = CellTextRect(index, renameRow, renameColumnId);
    if (source && renameRow < RowCount()) r.text = std::wstring(source->CellText(renameRow, renameColumnId));
    return r;
}

bool ListView::BeginRename(int64_t row, int32_t columnId) {
    if (!renameEnabled || !onRenameRequest || !source || row < 0 || row >= RowCount()) return false;
    if (RenameOpen()) CancelRename();
    if (columnId < 0) {
        for (int i : layout.DisplayOrder())
            if (columns[size_t(i)].visible) {
                columnId = columns[size_t(i)].id;
                break;
            }
    }
    const int index = ColumnIndexOf(columnId);
    if (index < 0 || !columns[size_t(index)].visible) return false;
    EnsureRowVisible(row, ScrollAlign::Nearest, false);
    renameRow = row;
    renameColumnId = columnId;
    ListRenameRequest request = RenameRequestFor();
    auto ask = onRenameRequest;
    if (!ask(request)) {
        renameRow = -1;
        renameColumnId = -1;
        return false;
    }
    return true;
}

void ListView::CommitRename(std::wstring_view text) {
    if (!RenameOpen()) return;
    const int64_t row = renameRow;
    const int32_t column = renameColumnId;
    renameRow = -1;
    renameColumnId = -1;
    if (onRenameCommitted) {
        auto notify = onRenameCommitted;
        notify(row, column, text);
    }
}

void ListView::CancelRename() {
    if (!RenameOpen()) return;
    renameRow = -1;
    renameColumnId = -1;
    if (onRenameCancelled) {
        auto notify = onRenameCancelled;
        notify();
    }
}

void ListView::CancelClickRename() {
    renamePending = false;
    renameArmedRow = -1;
    if (renameTimer) KillTimer(renameTimer);
    renameTimer = 0;
}

// ---- Geometry overrides ----

void ListView::RevealScrollBars() {
    VirtualRowsView::RevealScrollBars();
    horizontalBar->ReportActivity();
}

int64_t ListView::RowAt(Point local) const {
    if (double(local.x) + layout.Offset() >= layout.TotalWidth()) return -1;
    return VirtualRowsView::RowAt(local);
}

float ListView::ContentTop() const {
    return showHeader ? GetTheme().controlHeight : 0;
}

float ListView::ContentBottom() const {
    return horizontalBar->Scrollable() ? HorizontalBarHeight : 0;
}

void ListView::OnViewportChanged() {
    CancelClickRename();
    // The row under a resting pointer changes as the rows move under it; the host's hover flag,
    // not the last position seen, says whether the pointer is still over the list.
    if (IsHovered() && pressedRow < 0 && !bandActive) SetHoverRow(VirtualRowsView::RowAt(lastPointer));
    if (onScrolled) onScrolled();
}

bool ListView::OnHorizontalWheel(float delta, bool precise) {
    if (!horizontalBar->Scrollable()) return false;
    ScrollHorizontallyTo(layout.Offset() - double(delta) * (precise ? 120 : 96));
    return true;
}

int64_t ListView::RowForItem(ItemId item) const {
    if (item == 0 || item >= HeaderItemBase) return -1;
    const int64_t row = int64_t(item) - 1;
    return row < RowCount() ? row : -1;
}

int64_t ListView::FocusedRow() const {
    return IsFocused() ? selection.Focus() : -1;
}

size_t ListView::ExtraItemCount() const {
    return showHeader ? size_t(layout.VisibleCount()) : 0;
}

ItemId ListView::ExtraItemAt(size_t index) const {
    size_t n = 0;
    for (int i : layout.DisplayOrder()) {
        if (!columns[size_t(i)].visible) continue;
        if (n++ == index) return HeaderItemBase + ItemId(i);
    }
    return 0;
}

bool ListView::GetExtraItemInfo(ItemId item, AccessItemInfo& info) const {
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
            if (!first) info.name += L", " + c.title + L": ";
            info.name += text;
            first = false;
        }
    }
    info.isSelected = selection.IsSelected(row);
    info.hasKeyboardFocus = IsFocused() && selection.Focus() == row;
    info.supportsInvoke = true;
    info.row = row <= INT32_MAX ? int32_t(row) : -1;
    info.positionInSet = row < INT32_MAX ? int32_t(row + 1) : 0;
    info.sizeOfSet = RowCount() <= INT32_MAX ? int32_t(RowCount()) : INT32_MAX;
    return true;
}

std::wstring ListView::AccessibleName() const {
    std::wstring name = Widget::AccessibleName();
    return name.empty() ? ToolkitText(ToolkitStr::List) : name;
}

std::vector<ItemId> ListView::GetSelection() const {
    std::vector<ItemId> items;
    for (RowRange r : selection.Ranges())
        for (int64_t row = r.begin; row < r.end && items.size() < 100000; ++row)
            items.push_back(ItemForRow(row));
    return items;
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
    const int64_t row = RowForItem(item);
    if (row < 0 || !onInvoke) return false;
    auto invoke = onInvoke;
    invoke(row);
    return true;
}

bool ListView::SelectItem(ItemId item, int32_t action) {
    const int64_t row = RowForItem(item);
    if (row < 0) return false;
    switch (action) {
    case 0:
        selection.SelectOnly(row);
        break;
    case 1:
        if (!selection.IsSelected(row)) selection.Toggle(row);
        selection.SetFocusRow(row);
        break;
    case 2:
        if (selection.IsSelected(row)) {
            auto ranges = selection.Ranges();
            selection.SetRanges([&] {
                std::vector<RowRange> out;
                for (RowRange r : ranges) {
                    if (row < r.begin || row >= r.end) {
                        out.push_back(r);
                        continue;
                    }
                    if (r.begin < row) out.push_back({r.begin, row});
                    if (row + 1 < r.end) out.push_back({row + 1, r.end});
                }
                return out;
            }());
        }
        break;
    default:
        return false;
    }
    return true;
}

bool ListView::ScrollItemIntoView(ItemId item) {
    const int64_t row = RowForItem(item);
    if (row < 0) return false;
    selection.SetFocusRow(row);
    EnsureRowVisible(row, ScrollAlign::Nearest, false);
    return true;
}

ItemId ListView::FindItem(ItemId start, int32_t, const std::wstring& value) const {
    if (!source) return 0;
    int64_t from = start ? RowForItem(start) + 1 : 0;
    for (int64_t row = std::max<int64_t>(0, from); row < RowCount(); ++row)
        if (source->CellText(row, typeAheadColumnId) == value) return ItemForRow(row);
    return 0;
}

bool ListView::Scroll(int32_t horizontal, int32_t vertical) {
    double delta = 0;
    switch (horizontal) {
    case 0:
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
    return VirtualRowsView::Scroll(horizontal, vertical);
}

// ---- Sorting and columns from the header ----

void ListView::SortClick(int index) {
    if (index < 0 || index >= int(columns.size()) || !columns[size_t(index)].sortable) return;
    const int32_t id = columns[size_t(index)].id;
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
    if (!layout.MoveToVisiblePosition(index, visiblePosition)) return;
    ClearCaches();
    header->Invalidate();
    Invalidate();
    ColumnsChangedByUser();
}

void ListView::HeaderCheckBoxClick() {
    const int64_t count = RowCount();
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
    const float barWidth = verticalScrollable ? finalSize.width - ScrollBar::Thickness : finalSize.width;
    horizontalBar->Arrange(
        {0, finalSize.height - HorizontalBarHeight, std::max(0.0f, barWidth), HorizontalBarHeight});
    VirtualRowsView::OnArrange(finalSize);
    if (autoSizePending && RowCount() > 0) AutoSizeColumns();
}

const TextLayout& ListView::CellLayout(int64_t row, int index, float width) {
    if (cellLayouts.size() > MaxCachedLayouts) cellLayouts.clear();
    const uint64_t key = LayoutKey(row, index);
    auto found = cellLayouts.find(key);
    if (found != cellLayouts.end()) {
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
                                         ListFont(), {width, float(rows.RowHeight())}, options);
    return cellLayouts.emplace(key, std::make_pair(width, std::move(text))).first->second.second;
}

void ListView::OnPaint(Canvas& canvas) {
    const Theme& theme = GetTheme();
    const Rect area = RowsArea();
    canvas.PushClip(area);
    if (!source || RowCount() == 0) {
        if (!emptyLayout) {
            FontSpec font = ListFont();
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
    const bool dark = theme.mode == 1;
    const bool highContrast = theme.highContrast != 0 || theme.mode == 2;
    const RowRange visible = rows.VisibleRange();
    const int64_t focus = selection.Focus();
    const bool focusVisual = ShowsFocusVisual();
    std::vector<int> painted;
    for (int i : layout.DisplayOrder())
        if (columns[size_t(i)].visible && int(painted.size()) < MaxPaintedColumns) painted.push_back(i);
    const float scale = canvas.Scale();
    const int32_t iconPixels = int32_t(std::lround(16 * scale));
    for (int64_t row = visible.begin; row < visible.end; ++row) {
        const Rect r = RowRect(row);
        const Rect box = {4, r.y + 2, std::max(0.0f, r.width - 8), std::max(0.0f, r.height - 4)};
        const bool selected = selection.IsSelected(row);
        const bool hovered = row == hoverRow;
        if (selected) {
            const Color fill = highContrast
                                   ? theme.accent
                                   : Faded(theme.accent, (dark ? 0.26f : 0.15f) + (hovered ? 0.07f : 0.0f));
            canvas.FillRoundedRect(box, theme.cornerRadius, fill);
            if (!highContrast)
                canvas.FillRoundedRect({4, r.y + (r.height - 16) / 2, 3, 16}, 1.5f, theme.accent);
        } else if (hovered) {
            canvas.FillRoundedRect(box, theme.cornerRadius, theme.subtleFillHover);
        }
        if (row == dropTargetRow) {
            canvas.FillRoundedRect(box, theme.cornerRadius, Faded(theme.accent, dark ? 0.3f : 0.2f));
            canvas.StrokeRoundedRect(box, theme.cornerRadius, theme.accent, 1.5f);
        }
        if (row == focus && focusVisual) {
            canvas.StrokeRoundedRect(box, theme.cornerRadius, theme.focusStrokeOuter, 2);
            canvas.StrokeRoundedRect(
                {box.x + 2, box.y + 2, std::max(0.0f, box.width - 4), std::max(0.0f, box.height - 4)},
                std::max(0.0f, theme.cornerRadius - 2), theme.focusStrokeInner, 1);
        }
        for (int index : painted) {
            const ListColumn& c = columns[size_t(index)];
            float x = ColumnLeft(index) + CellPadding;
            float width = c.width - 2 * CellPadding;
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
            if (width < 6) continue;
            canvas.DrawTextLayout(CellLayout(row, index, width), {x, r.y}, theme.textPrimary);
        }
    }
    canvas.PopClip();
}

void ListView::OnPaintOver(Canvas& canvas) {
    if (!bandActive) return;
    const Point now = {float(double(lastPointer.x) + layout.Offset()),
                       float(double(lastPointer.y) - ContentTop() + rows.Offset())};
    const float left = float(std::min(bandStart.x, now.x) - layout.Offset());
    const float right = float(std::max(bandStart.x, now.x) - layout.Offset());
    const float top = float(std::min(bandStart.y, now.y) - rows.Offset() + ContentTop());
    const float bottom = float(std::max(bandStart.y, now.y) - rows.Offset() + ContentTop());
    PaintBand(canvas, {left, top, right - left, bottom - top});
}

void ListView::OnThemeChanged() {
    fontSize = GetTheme().bodyTextSize;
    ClearCaches();
    RefreshLayoutModel();
    Invalidate();
}

void ListView::OnDpiChanged() {
    ClearCaches();
    VirtualRowsView::OnDpiChanged();
}

void ListView::OnDetached() {
    renameTimer = 0;
    renamePending = false;
    bandTimer = 0;
    bandActive = false;
    VirtualRowsView::OnDetached();
}

} // namespace Zembra::Widget::List
