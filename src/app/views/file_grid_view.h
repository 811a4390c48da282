// The icon view of a pane: an item view (see ItemsView) that lays the items of the details view's
// source out as tiles in rows, with its own geometry per icon size, rename placement and painting.
#pragma once

#include "app/views/file_list_source.h"
#include "app/views/tile_metrics.h"
#include "widget/graphics/text_layout.h"
#include "widget/list/items_view.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace App {

class FileGridView : public Zembra::Widget::List::ItemsView {
public:
    using Point = Zembra::Widget::Point;
    using Rect = Zembra::Widget::Rect;
    using ItemId = Zembra::Widget::ItemId;
    using ScrollAlign = Zembra::Widget::List::ScrollAlign;
    using ListRenameRequest = Zembra::Widget::List::ListRenameRequest;
    using RowRange = Zembra::Widget::List::RowRange;

    static constexpr float MinIconSize = 16;
    static constexpr float MaxIconSize = 512;

    FileGridView();
    ~FileGridView() override;

    void SetSource(FileListSource* source);
    FileListSource* Source() const { return source; }
    void SetIconSize(float size);
    float IconSize() const { return iconSize; }
    const TileMetrics& Metrics() const { return metrics; }
    size_t CachedLabelCount() const { return labels.size(); }

    // ItemsView: each virtual row of the base is one row of tiles.
    int64_t ItemCount() const override { return itemCount; }
    int64_t ItemAt(Point local) const override;
    // The item's tile in the view (small tiles as wide as their label).
    Rect ItemRect(int64_t index) const override;
    int64_t ItemsPerRow() const override { return metrics.columns; }
    bool HasSource() const override { return source != nullptr; }
    std::wstring_view ItemText(int64_t index) const override;
    ListRenameRequest RenameRequestFor() const override;

    // VirtualRowsView
    ItemId ItemForRow(int64_t row) const override;
    int64_t RowForItem(ItemId item) const override;
    bool GetRowInfo(int64_t row, Zembra::Widget::AccessItemInfo& info) const override;

    // Widget: accessibility items are the tiles of the realised tile rows.
    using ItemsView::ItemAt;
    using ItemsView::ItemCount;
    size_t ItemCount(ItemId parent) const override;
    ItemId ItemAt(ItemId parent, size_t index) const override;
    int32_t ItemIndex(ItemId item) const override;
    bool GetItemInfo(ItemId item, Zembra::Widget::AccessItemInfo& info) const override;
    ItemId FocusedItem() const override;
    ItemId ItemAtPoint(Point local) const override;
    bool RealizeItem(ItemId item) override;
    const char* TypeName() const override { return "FileGridView"; }

    void OnArrange(Zembra::Widget::Size finalSize) override;
    void OnPaint(Zembra::Widget::Canvas& canvas) override;

protected:
    // ItemsView: a rename edits the name; keys and the band go by tiles.
    int32_t RenameColumn(int32_t) const override { return NameColumn; }
    void ReloadItems() override;
    void ForgetLayouts() override;
    void OnFontChanged() override;
    void NavigateKey(uint32_t key, uint8_t modifiers) override;
    std::vector<RowRange> BandSelection(double left, double top, double right, double bottom) const override;

private:
    void RefreshColumns();
    void ScrollKeepingRow(int64_t firstRow, int64_t oldColumns);
    const Zembra::Widget::TextLayout& Label(int64_t index) const;
    float LabelWidth(int64_t index) const;
    Rect ItemBoxAt(int64_t index, double rowTop) const;
    void PaintTile(Zembra::Widget::Canvas& canvas, int64_t index, double rowTop);

    FileListSource* source = nullptr; // not owned
    int64_t itemCount = 0;
    float iconSize = 48;
    float viewWidth = 0;
    TileMetrics metrics;
    // Label layouts by item; mutable so that hit tests can measure.
    mutable std::unordered_map<int64_t, Zembra::Widget::TextLayout> labels;
};

} // namespace App
