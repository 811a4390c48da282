// The icon view of a pane: tiles in rows over the same source as the details view, with its own
// geometry per icon size, selection, type-ahead, rubber band, rename placement and painting. Each
// virtual row of the base is one row of tiles.
#pragma once

#include "app/views/file_list_source.h"
#include "app/views/tile_metrics.h"
#include "widget/graphics/text_layout.h"
#include "widget/list/list_view.h"
#include "widget/list/selection_model.h"
#include "widget/list/type_ahead.h"
#include "widget/list/virtual_rows_view.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace App {

class FileGridView : public Zembra::Widget::List::VirtualRowsView {
public:
    using Point = Zembra::Widget::Point;
    using Rect = Zembra::Widget::Rect;
    using ItemId = Zembra::Widget::ItemId;
    using ScrollAlign = Zembra::Widget::List::ScrollAlign;
    using SelectionChange = Zembra::Widget::Models::SelectionChange;
    using SelectionModel = Zembra::Widget::Models::SelectionModel;
    using ListContextRequest = Zembra::Widget::List::ListContextRequest;
    using ListDragRequest = Zembra::Widget::List::ListDragRequest;
    using ListRenameRequest = Zembra::Widget::List::ListRenameRequest;
    using ListSelectionSnapshot = Zembra::Widget::List::ListSelectionSnapshot;
    using RowKeyOf = Zembra::Widget::List::RowKeyOf;

    static constexpr float MinIconSize = 16;
    static constexpr float MaxIconSize = 512;

    FileGridView();
    ~FileGridView() override;

    // "row" in these records is the item's index.
    std::function<void(int64_t index)> onMiddleClick;
    std::function<bool(const Zembra::Widget::KeyEvent&)> onKeyPreview;
    std::function<void(int steps)> onZoom;
    std::function<void(int64_t index)> onInvoke;
    std::function<void(const ListContextRequest&)> onContextRequest;
    std::function<void(const ListDragRequest&)> onDragRequest;
    std::function<void(const SelectionChange&)> onSelectionChanged;
    std::function<void()> onScrolled;
    std::function<bool(const ListRenameRequest&)> onRenameRequest;
    std::function<void(int64_t index, int columnId, std::wstring_view text)> onRenameCommitted;
    std::function<void()> onRenameCancelled;

    void SetSource(FileListSource* source);
    FileListSource* Source() const { return source; }
    void Reload();
    void SetIconSize(float size);
    float IconSize() const { return iconSize; }
    void SetEmptyText(std::wstring text);
    int64_t ItemCount() const { return itemCount; }
    const TileMetrics& Metrics() const { return metrics; }
    SelectionModel& Selection() { return selection; }
    const SelectionModel& Selection() const { return selection; }

    using VirtualRowsView::ItemAt;
    using VirtualRowsView::SelectItem;
    void SelectItem(int64_t index, ScrollAlign align);
    void EnsureItemVisible(int64_t index, ScrollAlign align, bool animate);
    // The item under a view point, -1 on empty space.
    int64_t ItemAt(Point local) const;
    // The item's tile in the view (small tiles as wide as their label).
    Rect ItemRect(int64_t index) const;
    void SetDropTargetItem(int64_t index);
    int64_t DropTargetItem() const { return dropTargetItem; }
    int64_t HoverItem() const { return hoverItem; }

    bool BeginRename(int64_t index);
    ListRenameRequest RenameRequestFor() const;
    bool RenameOpen() const { return renameItem >= 0; }
    void CommitRename(std::wstring_view text);
    void CancelRename();

    // The items are remembered by keyOfItem and, when given, exactOfItem, as the list view's rows.
    ListSelectionSnapshot CaptureSnapshot(const RowKeyOf& keyOfItem, const RowKeyOf& exactOfItem = {}) const;
    // Reloads, then selects the items whose keys remain and scrolls back to the top item's tile row.
    // A key still on its old item costs one lookup; the keys that moved cost one pass together.
    void RestoreSnapshot(const ListSelectionSnapshot& snapshot, const RowKeyOf& keyOfItem,
                         const RowKeyOf& exactOfItem = {});

    double RenameDelaySeconds() const { return renameDelay; }
    void SetRenameDelaySeconds(double seconds) { renameDelay = seconds; }
    size_t CachedLabelCount() const { return labels.size(); }

    // VirtualRowsView
    void OnViewportChanged() override;
    ItemId ItemForRow(int64_t row) const override;
    int64_t RowForItem(ItemId item) const override;
    bool GetRowInfo(int64_t row, Zembra::Widget::AccessItemInfo& info) const override;
    int64_t FocusedRow() const override;

    // Widget: accessibility items are the tiles of the realised tile rows.
    size_t ItemCount(ItemId parent) const override;
    ItemId ItemAt(ItemId parent, size_t index) const override;
    int32_t ItemIndex(ItemId item) const override;
    bool GetItemInfo(ItemId item, Zembra::Widget::AccessItemInfo& info) const override;
    ItemId FocusedItem() const override;
    ItemId ItemAtPoint(Point local) const override;
    bool RealizeItem(ItemId item) override;
    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::List; }
    std::wstring AccessibleName() const override;
    bool CanSelectMultiple() const override { return true; }
    std::vector<ItemId> GetSelection() const override;
    bool InvokeItem(ItemId item) override;
    bool SelectItem(ItemId item, int32_t action) override;
    bool ScrollItemIntoView(ItemId item) override;
    const char* TypeName() const override { return "FileGridView"; }

    bool OnPointerDown(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerUp(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerMove(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerWheel(const Zembra::Widget::WheelEvent& e) override;
    void OnPointerLeave() override;
    void OnCaptureLost() override;
    bool OnKeyDown(const Zembra::Widget::KeyEvent& e) override;
    bool OnChar(const Zembra::Widget::CharEvent& e) override;
    void OnFocusChanged(bool focused) override;
    void OnArrange(Zembra::Widget::Size finalSize) override;
    void OnPaint(Zembra::Widget::Canvas& canvas) override;
    void OnPaintOver(Zembra::Widget::Canvas& canvas) override;
    void OnThemeChanged() override;
    void OnDpiChanged() override;
    void OnDetached() override;

private:
    void RefreshColumns();
    void ScrollKeepingRow(int64_t firstRow, int64_t oldColumns);
    void SelectionChanged(const SelectionChange& change);
    void CancelClickRename();
    void ClearLabels();
    void RaiseScrolled();
    Zembra::Widget::FontSpec LabelFont() const;
    const Zembra::Widget::TextLayout& Label(int64_t index) const;
    float LabelWidth(int64_t index) const;
    Rect ItemBoxAt(int64_t index, double rowTop) const;
    double NowMs() const;
    void MoveFocus(uint32_t key, uint8_t modifiers);
    void RequestContext(int64_t index, Point hostPoint, bool fromKeyboard);
    Point ContentPoint(Point local) const;
    void UpdateBand();
    void BandTick();
    void EndBand();
    void PaintTile(Zembra::Widget::Canvas& canvas, int64_t index, double rowTop);

    FileListSource* source = nullptr; // not owned
    int64_t itemCount = 0;
    float iconSize = 48;
    float viewWidth = 0;
    float fontSize = 14;
    TileMetrics metrics;
    std::wstring emptyText;
    // Label layouts by item; mutable so that hit tests can measure.
    mutable std::unordered_map<int64_t, Zembra::Widget::TextLayout> labels;
    Zembra::Widget::TextLayout emptyLayout;
    SelectionModel selection{Zembra::Widget::Models::SelectionMode::Multiple};
    Zembra::Widget::List::TypeAhead typeAhead;

    int64_t hoverItem = -1;
    int64_t dropTargetItem = -1;
    int64_t pressedItem = -1;
    int64_t middlePressItem = -1;
    int64_t lastClickedItem = -1;
    Point pressPoint;
    Point lastPointer;
    bool pointerInside = false;
    bool selectOnRelease = false;
    bool dragArmed = false;
    bool rightPressPending = false;
    bool renamePending = false;
    int64_t renameArmedItem = -1;
    uint64_t renameTimer = 0;
    int64_t renameItem = -1;
    double renameDelay = 0.5;
    float zoomRemainder = 0;

    bool bandActive = false;
    bool bandAdditive = false;
    Point bandStart; // content coordinates
    std::vector<Zembra::Widget::List::RowRange> bandBaseline;
    uint64_t bandTimer = 0;
};

} // namespace App
