// A hierarchy as a flat list of visible rows: indentation, expand and collapse chevrons, optional
// icons, one selected row, type-ahead and a horizontal bar for deep or long labels. It keeps only the
// shape of what is expanded (TreeRows) and asks its source for everything else when painting.
#pragma once

#include "widget/graphics/text_layout.h"
#include "widget/list/tree_rows.h"
#include "widget/list/type_ahead.h"
#include "widget/list/virtual_rows_view.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace Zembra::Widget::List {

struct TreeContextRequest {
    int64_t row = -1; // -1: the background
    NodeId node = 0;
    Point point;      // host coordinates
    bool fromKeyboard = false;
};

class TreeView : public VirtualRowsView {
public:
    static constexpr float Indent = 16;
    static constexpr float ChevronLeft = 10;
    static constexpr float ChevronBox = 16;
    static constexpr float HorizontalBarHeight = 12;
    static constexpr int64_t SubtreeRowLimit = 1000000;

    TreeView();
    ~TreeView() override;

    void SetSource(ITreeViewSource* source);
    ITreeViewSource* Source() const { return source; }
    void SetShowIcons(bool show);

    void SelectRow(int64_t row, bool scrollIntoView);
    bool Expand(int64_t row);
    bool Collapse(int64_t row);
    bool ToggleExpanded(int64_t row);
    void ExpandSubtree(int64_t row, int64_t rowLimit);
    // Reads the children of an expanded row again, keeping what is expanded and selected below it.
    void RefreshRow(int64_t row);
    int64_t RowOfPath(const std::vector<NodeId>& pathFromTop, bool expandAncestors);
    NodeId NodeAt(int64_t row) const { return model.NodeAt(row); }
    TreeRowInfo RowInfo(int64_t row) const { return model.Info(row); }
    int64_t SelectedRow() const { return model.Selection(); }
    NodeId SelectedNode() const { return model.SelectedNode(); }
    void RevealRowHorizontally(int64_t row, bool force);
    // Marks a node's row (the folder a menu was opened for) wherever the row moves; 0 for none.
    void SetMarkedNode(NodeId node);
    NodeId MarkedNode() const { return markedNode; }
    bool IsRowMarked(int64_t row) const;
    void ResetRows();

    const TreeRows& Model() const { return model; }
    double HorizontalOffset() const { return horizontalOffset; }
    void ScrollHorizontallyTo(double offset);
    float ContentWidth() const { return contentWidth; }
    ScrollBar* HorizontalBar() const { return horizontalBar; }
    // The x where a row's chevron box starts, in content coordinates.
    static float IndentOf(int32_t depth) { return float(depth) * Indent + ChevronLeft; }

    std::function<void(int64_t row, NodeId node)> onSelectionChanged;
    std::function<void(int64_t row, NodeId node, bool expanded)> onExpandedChanged;
    std::function<void(int64_t row, NodeId node)> onInvoke;
    std::function<void(const TreeContextRequest&)> onContextRequest;

    // VirtualRowsView
    void RevealScrollBars() override;
    float ContentBottom() const override;
    void OnViewportChanged() override;
    bool OnHorizontalWheel(float delta, bool precise) override;
    ItemId ItemForRow(int64_t row) const override { return model.NodeAt(row); }
    int64_t RowForItem(ItemId item) const override;
    bool GetRowInfo(int64_t row, AccessItemInfo& info) const override;
    int64_t FocusedRow() const override { return IsFocused() ? model.Selection() : -1; }

    // Widget
    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::Tree; }
    std::wstring AccessibleName() const override;
    const char* TypeName() const override { return "TreeView"; }
    Size OnMeasure(Size available) override;
    void OnArrange(Size finalSize) override;
    void OnPaint(Canvas& canvas) override;
    void OnThemeChanged() override;
    void OnDpiChanged() override;
    void OnDetached() override;
    void OnFocusChanged(bool focused) override;
    bool OnKeyDown(const KeyEvent& e) override;
    bool OnChar(const CharEvent& e) override;
    bool OnPointerDown(const PointerEvent& e) override;
    bool OnPointerMove(const PointerEvent& e) override;
    bool OnPointerUp(const PointerEvent& e) override;
    std::vector<ItemId> GetSelection() const override;
    bool ExpandItem(ItemId item, bool expand) override;
    bool SelectItem(ItemId item, int32_t action) override;
    bool ScrollItemIntoView(ItemId item) override;
    bool InvokeItem(ItemId item) override;

protected:
    // The chevron box of the row under local, with 4 DIP of slack on each side.
    bool IsChevronHit(int64_t row, Point local) const;
    // The model changed at change.row: rows, widths, the chevron and the report follow.
    void ModelChanged(const TreeRowsChange& change, bool expanded, bool report);
    void ReportSelection();
    double NowMs() const;

private:
    struct Chevron {
        NodeId node = 0;
        bool expanding = false;
        float progress = 0;
        uint64_t animation = 0;
    };

    void NavigateKey(uint32_t key);
    void ContextFromKeyboard();
    // contentWidth takes in the rows realised now; it only grows until the model changes.
    void GrowContentWidth();
    void UpdateHorizontalRange();
    float RowWidth(int64_t row);
    const TextLayout& LabelLayout(NodeId node);
    void StartChevron(NodeId node, bool expanding);
    void StopChevrons();
    float ChevronAngle(NodeId node, bool expanded) const;
    void PaintRow(Canvas& canvas, int64_t row, int32_t iconPixels);
    FontSpec LabelFont() const;

    ITreeViewSource* source = nullptr; // not owned
    NodeId markedNode = 0;
    TreeRows model;
    ScrollBar* horizontalBar = nullptr; // a child
    double horizontalOffset = 0;
    float contentWidth = 0;
    bool showIcons = true;
    float fontSize = 14;
    std::unordered_map<NodeId, TextLayout> labels;
    std::vector<Chevron> chevrons;
    TypeAhead typeAhead;
    bool rightPressPending = false;
    Point lastPointer;
    // The row whose press toggled its chevron: the second press of a double click there is the same
    // gesture and must not toggle it back.
    int64_t chevronPressRow = -1;
};

} // namespace Zembra::Widget::List
