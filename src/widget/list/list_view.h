// A virtual list of many columns over a data source: range selection, a header that resizes,
// reorders and sorts, type-ahead, rubber-band selection, and requests (open, context menu, drag,
// rename) that leave every decision to the owner.
#pragma once

#include "widget/graphics/bitmap.h"
#include "widget/graphics/text_layout.h"
#include "widget/list/column_layout.h"
#include "widget/list/selection_model.h"
#include "widget/list/selection_snapshot.h"
#include "widget/list/type_ahead.h"
#include "widget/list/virtual_rows_view.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Zembra::Widget::List {

using Models::SelectionChange;
using Models::SelectionModel;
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

struct ListRenameRequest {
    int64_t row = -1;
    int32_t columnId = -1;
    Rect cell;
    Rect textRect;
    std::wstring text;
};

struct ListContextRequest {
    int64_t row = -1; // -1: the background
    Point point;      // host coordinates
    bool fromKeyboard = false;
};

struct ListDragRequest {
    std::vector<RowRange> ranges;
    int64_t row = -1;
    Point point; // the press, in host coordinates
};

class ListHeader;

class ListView : public VirtualRowsView {
public:
    static constexpr float HorizontalBarHeight = 12;
    static constexpr ItemId HeaderItemBase = (ItemId(1) << 60) + 1;

    ListView();
    ~ListView() override;

    void SetSource(IListDataSource* source);
    IListDataSource* Source() const { return source; }
    void Reload();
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
    void SetEmptyText(std::wstring text);
    void SetShowHeader(bool show);
    void SetRenameEnabled(bool on) { renameEnabled = on; }
    void SetClickToRename(bool on) { clickToRename = on; }
    void SelectRow(int64_t row, ScrollAlign align);
    SelectionModel& Selection() { return selection; }
    const SelectionModel& Selection() const { return selection; }
    const std::vector<ListColumn>& Columns() const { return columns; }
    const ColumnLayout& Layout() const { return layout; }
    int ColumnIndexOf(int32_t columnId) const;
    ListHeader* Header() const { return header; }
    ScrollBar* HorizontalBar() const { return horizontalBar; }

    // The rows are remembered by keyOfRow and, when given, exactOfRow (see ListSelectionSnapshot).
    ListSelectionSnapshot CaptureSnapshot(const RowKeyOf& keyOfRow, const RowKeyOf& exactOfRow = {}) const;
    // Reloads, then selects the rows whose keys remain and scrolls back to where the top row was.
    // A key still on its old row costs one lookup through keyOfRow; the keys that moved cost one
    // pass over the rows together (see FindKeyRows).
    void RestoreSnapshot(const ListSelectionSnapshot& snapshot, const RowKeyOf& keyOfRow,
                         const RowKeyOf& exactOfRow = {});

    bool BeginRename(int64_t row, int32_t columnId);
    ListRenameRequest RenameRequestFor() const;
    bool RenameOpen() const { return renameRow >= 0; }
    void CommitRename(std::wstring_view text);
    void CancelRename();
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
    double RenameDelaySeconds() const { return renameDelay; }
    void SetRenameDelaySeconds(double seconds) { renameDelay = seconds; }

    std::function<void(int64_t row)> onInvoke;
    std::function<void(const ListContextRequest&)> onContextRequest;
    std::function<void(Point hostPoint)> onHeaderContextRequest;
    std::function<void(const ListDragRequest&)> onDragRequest;
    std::function<void(const SelectionChange&)> onSelectionChanged;
    std::function<void(const SortState&)> onSortChanged;
    // The user resized, reordered, showed, hid or fitted a column.
    std::function<void()> onColumnsChanged;
    std::function<void()> onScrolled;
    std::function<bool(const ListRenameRequest&)> onRenameRequest;
    std::function<void(int64_t row, int32_t columnId, std::wstring_view text)> onRenameCommitted;
    std::function<void()> onRenameCancelled;

    // VirtualRowsView
    void RevealScrollBars() override;
    int64_t RowAt(Point local) const override;
    float ContentTop() const override;
    float ContentBottom() const override;
    void OnViewportChanged() override;
    bool OnHorizontalWheel(float delta, bool precise) override;
    ItemId ItemForRow(int64_t row) const override { return ItemId(row + 1); }
    int64_t RowForItem(ItemId item) const override;
    bool GetRowInfo(int64_t row, AccessItemInfo& info) const override;
    int64_t FocusedRow() const override;
    size_t ExtraItemCount() const override;
    ItemId ExtraItemAt(size_t index) const override;
    bool GetExtraItemInfo(ItemId item, AccessItemInfo& info) const override;

    // Widget
    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::List; }
    std::wstring AccessibleName() const override;
    bool CanSelectMultiple() const override { return true; }
    std::vector<ItemId> GetSelection() const override;
    Zembra::Widget::GridInfo GridInfo() const override;
    bool InvokeItem(ItemId item) override;
    bool SelectItem(ItemId item, int32_t action) override;
    bool ScrollItemIntoView(ItemId item) override;
    ItemId FindItem(ItemId start, int32_t property, const std::wstring& value) const override;
    bool Scroll(int32_t horizontal, int32_t vertical) override;
    const char* TypeName() const override { return "ListView"; }
    bool OnPointerDown(const PointerEvent& e) override;
    bool OnPointerUp(const PointerEvent& e) override;
    bool OnPointerMove(const PointerEvent& e) override;
    void OnCaptureLost() override;
    bool OnKeyDown(const KeyEvent& e) override;
    bool OnChar(const CharEvent& e) override;
    void OnFocusChanged(bool focused) override;
    void OnArrange(Size finalSize) override;
    void OnPaint(Canvas& canvas) override;
    void OnPaintOver(Canvas& canvas) override;
    void OnThemeChanged() override;
    void OnDpiChanged() override;
    void OnDetached() override;

private:
    friend class ListHeader;

    void SelectionChanged(const SelectionChange& change);
    void CancelClickRename();
    void UpdateHorizontalRange();
    void ClearCaches();
    void AutoSizeColumns();
    void NavigateBy(uint32_t key, uint8_t modifiers);
    void RequestContext(int64_t row, Point hostPoint, bool fromKeyboard);
    void UpdateBand();
    void EndBand();
    void BandTick();
    double NowMs() const;
    Rect CellTextRect(int index, int64_t row, int32_t columnId) const;
    const TextLayout& CellLayout(int64_t row, int index, float width);
    FontSpec ListFont() const;
    float ColumnLeft(int index) const; // view x of a column's left edge
    bool IsCheckBoxHit(Point local) const;

    IListDataSource* source = nullptr; // not owned
    std::vector<ListColumn> columns;
    ColumnLayout layout;
    SelectionModel selection{Models::SelectionMode::Multiple};
    SortState sortState;
    int32_t typeAheadColumnId = -1;
    int32_t checkBoxColumnId = -1;
    bool showHeader = true;
    bool renameEnabled = true;
    bool clickToRename = true;
    bool autoSizePending = false;
    std::wstring emptyText = L"This list is empty";
    float fontSize = 14;
    std::unordered_map<uint64_t, std::pair<float, TextLayout>> cellLayouts; // with the width
    TextLayout emptyLayout;
    ListHeader* header = nullptr;       // a child
    ScrollBar* horizontalBar = nullptr; // a child
    TypeAhead typeAhead;

    // Pointer state.
    int64_t pressedRow = -1;
    Point pressPoint;
    Point lastPointer;
    bool rightPressPending = false;
    bool selectOnRelease = false;
    bool dragArmed = false;
    int64_t lastClickedRow = -1;
    bool renamePending = false;
    uint64_t renameTimer = 0;
    int64_t renameArmedRow = -1;
    double renameDelay = 0.5;
    int64_t renameRow = -1;
    int32_t renameColumnId = -1;

    // Rubber band.
    bool bandActive = false;
    bool bandAdditive = false;
    Point bandStart; // content coordinates
    std::vector<RowRange> bandBaseline;
    uint64_t bandTimer = 0;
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
