// A virtual list of many columns over a data source: an item view (see ItemsView) whose items are
// rows, with a header that resizes, reorders and sorts, a horizontal bar and a check-box column.
#pragma once

#include "widget/graphics/bitmap.h"
#include "widget/graphics/text_layout.h"
#include "widget/list/column_layout.h"
#include "widget/list/items_view.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Zembra::Widget::List {

using Models::SortState;

struct ListColumn {
    int32_t id = 0; // the owner's; the data source is asked by it
    std::wstring title;
    float width = 100;
    float minWidth = 40;
    float maxWidth = 2000;
    int32_t alignment = 0; // 0 leading, 1 centre, 2 trailing
    bool visible = true;
    bool sortable = true;
    bool resizable = true;
    bool hasIcon = false;  // cells start with a 16 x 16 icon
    bool autoSize = false; // widens to fit its contents
};

class IListDataSource {
public:
    virtual ~IListDataSource() = default;
    virtual size_t RowCount() = 0;
    // Valid until the next call. When rows or their texts change, the owner calls Reload: the list
    // keeps what it makes of the texts (layouts, the type-ahead's first letters) until then.
    virtual std::wstring_view CellText(int64_t row, int32_t columnId) = 0;
    virtual Bitmap CellIcon(int64_t row, int32_t columnId, int32_t sizePixels) = 0;
};

class ListHeader;

class ListView : public ItemsView {
public:
    static constexpr float HorizontalBarHeight = 12;
    static constexpr ItemId HeaderItemBase = (ItemId(1) << 60) + 1;

    ListView();
    ~ListView() override;

    void SetSource(IListDataSource* source);
    IListDataSource* Source() const { return source; }
    int AddColumn(ListColumn column);
    // Refuses to hide the last visible column.
    void SetColumnVisible(int index, bool visible);
    void SetColumnWidth(int index, float width);
    void SetSortState(SortState state);
    const SortState& GetSortState() const { return sortState; }
    void SetCheckBoxColumn(int32_t id);
    void SetTypeAheadColumn(int32_t id) {
        typeAheadColumnId = id;
        typeAhead.ForgetRows();
    }
    void SetShowHeader(bool show);
    void SelectRow(int64_t row, ScrollAlign align) { SelectItem(row, align); }
    const std::vector<ListColumn>& Columns() const { return columns; }
    const ColumnLayout& Layout() const { return layout; }
    int ColumnIndexOf(int32_t columnId) const;
    ListHeader* Header() const { return header; }
    ScrollBar* HorizontalBar() const { return horizontalBar; }

    void ScrollHorizontallyTo(double offset);
    double HorizontalOffset() const { return layout.Offset(); }
    // The width the column's contents need (title and realised cells), for auto-fitting.
    float MeasureColumnContent(int index);
    void AutoFitColumn(int index);
    // The header's sort click on a column.
    void SortClick(int index);
    // Moves a column among the visible ones (the header's drag), raising onColumnsChanged.
    void MoveColumn(int index, int visiblePosition);
    void ColumnsChangedByUser();
    void HeaderCheckBoxClick();
    // Text layouts made since the last reset (for benchmarks).
    size_t CachedLayoutCount() const { return cellLayouts.size(); }

    std::function<void(Point hostPoint)> onHeaderContextRequest;
    std::function<void(const SortState&)> onSortChanged;
    // The user resized, reordered, showed, hid or fitted a column.
    std::function<void()> onColumnsChanged;

    // ItemsView: the items are the rows.
    int64_t ItemCount() const override { return RowCount(); }
    int64_t ItemAt(Point local) const override { return RowAt(local); }
    Rect ItemRect(int64_t row) const override { return RowRect(row); }
    bool HasSource() const override { return source != nullptr; }
    std::wstring_view ItemText(int64_t row) const override;
    ListRenameRequest RenameRequestFor() const override;
    void SetHoverItem(int64_t row) override { SetHoverRow(row); }
    int64_t HoverItem() const override { return HoverRow(); }
    void SetDropTargetItem(int64_t row) override { SetDropTargetRow(row); }
    int64_t DropTargetItem() const override { return DropTargetRow(); }

    // VirtualRowsView
    void RevealScrollBars() override;
    int64_t RowAt(Point local) const override;
    float ContentTop() const override;
    float ContentBottom() const override;
    bool OnHorizontalWheel(float delta, bool precise) override;
    ItemId ItemForRow(int64_t row) const override { return ItemId(row + 1); }
    int64_t RowForItem(ItemId item) const override;
    bool GetRowInfo(int64_t row, AccessItemInfo& info) const override;
    size_t ExtraItemCount() const override;
    ItemId ExtraItemAt(size_t index) const override;
    bool GetExtraItemInfo(ItemId item, AccessItemInfo& info) const override;

    // Widget
    Zembra::Widget::GridInfo GridInfo() const override;
    bool InvokeItem(ItemId item) override;
    ItemId FindItem(ItemId start, int32_t property, const std::wstring& value) const override;
    bool Scroll(int32_t horizontal, int32_t vertical) override;
    const char* TypeName() const override { return "ListView"; }
    void OnArrange(Size finalSize) override;
    void OnPaint(Canvas& canvas) override;

protected:
    // ItemsView
    void ReloadItems() override;
    void ForgetLayouts() override;
    void OnFontChanged() override;
    int32_t RenameColumn(int32_t columnId) const override;
    void NavigateKey(uint32_t key, uint8_t modifiers) override;
    std::vector<RowRange> BandSelection(double left, double top, double right, double bottom) const override;
    bool IsToggleHit(Point local) const override;
    double ContentOffsetX() const override { return layout.Offset(); }
    int64_t AccessItemIndex(ItemId item) const override { return RowForItem(item); }
    void OnSelectionShown() override;

private:
    friend class ListHeader;

    void UpdateHorizontalRange();
    void AutoSizeColumns();
    Rect CellTextRect(int index, int64_t row, int32_t columnId) const;
    const TextLayout& CellLayout(int64_t row, int index, float width);
    float ColumnLeft(int index) const; // view x of a column's left edge
    void PaintRow(Canvas& canvas, int64_t row, const std::vector<int>& painted, int32_t iconPixels);

    IListDataSource* source = nullptr; // not owned
    std::vector<ListColumn> columns;
    ColumnLayout layout;
    SortState sortState;
    int32_t typeAheadColumnId = -1;
    int32_t checkBoxColumnId = -1;
    bool showHeader = true;
    bool autoSizePending = false;
    std::unordered_map<uint64_t, std::pair<float, TextLayout>> cellLayouts; // with the width
    ListHeader* header = nullptr;                                           // a child
    ScrollBar* horizontalBar = nullptr;                                     // a child
};

class ListHeader : public Widget {
public:
    explicit ListHeader(ListView* owner);

    CursorKind Cursor() const override;
    bool IsAccessibleElement() const override { return false; }
    const char* TypeName() const override { return "ListHeader"; }
    bool OnPointerDown(const PointerEvent& e) override;
    bool OnPointerUp(const PointerEvent& e) override;
    bool OnPointerMove(const PointerEvent& e) override;
    void OnPointerLeave() override;
    void OnCaptureLost() override;
    void OnPaint(Canvas& canvas) override;
    void OnThemeChanged() override { titleLayouts.clear(); }
    void OnDpiChanged() override { titleLayouts.clear(); }

    bool Dragging() const { return dragging; }
    int PressedColumn() const { return pressedColumn; }

private:
    double ContentX(float x) const;
    void Reset();

    ListView* owner; // the parent
    int hoverColumn = -1;
    bool hoverOnEdge = false;
    int pressedColumn = -1;
    Point pressPoint;
    bool resizing = false;
    bool dragging = false;
    float dragX = 0;
    std::unordered_map<int, std::pair<float, TextLayout>> titleLayouts; // by column, with the width
};

} // namespace Zembra::Widget::List
