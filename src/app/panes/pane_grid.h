// The window's panes in one of the fixed layouts, with splitters in the gaps that the user drags to
// change the proportions, and one active pane that every window command acts on.
#pragma once

#include "app/panes/pane_layouts.h"
#include "widget/core/widget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace App {

// What the grid needs of a pane; the pane view implements it.
class GridPane : public Zembra::Widget::Widget {
public:
    // A new pane's one tab: the location, sorted by name, in the details view.
    virtual void StartAt(const std::wstring& location) = 0;
    // The pane shows again after a layout with fewer panes: its tab reloads unless it is loading.
    virtual void ShownAgain() = 0;
    virtual void SetActive(bool active) = 0;
    // Focus to the pane's file view.
    virtual void FocusView() = 0;
};

struct Splitter {
    bool betweenColumns = true; // a vertical bar between two columns
    int boundary = 0;           // after this column or row
    Zembra::Widget::Rect rect;
};

class PaneGrid : public Zembra::Widget::Widget {
public:
    static constexpr int MaxPanes = 12;
    static constexpr float Gap = 6;
    static constexpr float MinTrack = 150;

    // makePane builds a pane (hidden until the grid shows it).
    explicit PaneGrid(std::function<std::unique_ptr<GridPane>()> makePane);

    // startLocation(n) gives the location of pane n when it is made; empty function: none.
    void SetLayout(const PaneLayout& layout, const std::function<std::wstring(int)>& startLocation = {});
    void EnsurePanes(int count, const std::function<std::wstring(int)>& startLocation = {});
    // Session proportions: a list is taken only with the right count and every value in (0.01, 1000).
    void SetProportions(const std::vector<float>& columnWeights, const std::vector<float>& rowWeights);
    void Equalize();
    void SetActivePane(int index, bool focus);

    GridPane* PaneAt(Zembra::Widget::Point p) const;
    int IndexOf(const GridPane* pane) const;
    GridPane* ActivePane() const;
    int ActiveIndex() const { return activeIndex; }
    int VisibleCount() const { return int(layout.cells.size()); }
    int PaneCount() const { return int(panes.size()); }
    GridPane* Pane(int index) const {
        return index >= 0 && index < int(panes.size()) ? panes[size_t(index)] : nullptr;
    }
    const PaneLayout& Layout() const { return layout; }
    const std::vector<float>& ColumnWeights() const { return columnWeights; }
    const std::vector<float>& RowWeights() const { return rowWeights; }
    const std::vector<Splitter>& Splitters() const { return splitters; }
    int HoverSplitter() const { return hoverSplitter; }
    int DraggedSplitter() const { return dragSplitter; }

    std::function<void()> onProportionsChanged;
    std::function<void()> onActiveChanged;

    Zembra::Widget::CursorKind Cursor() const override;
    bool OnPointerDown(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerUp(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerMove(const Zembra::Widget::PointerEvent& e) override;
    void OnPointerLeave() override;
    void OnCaptureLost() override;
    Zembra::Widget::Size OnMeasure(Zembra::Widget::Size available) override;
    void OnArrange(Zembra::Widget::Size finalSize) override;
    void OnPaint(Zembra::Widget::Canvas& canvas) override;
    const char* TypeName() const override { return "PaneGrid"; }

private:
    void ComputeSplitters(Zembra::Widget::Size size);
    int SplitterAt(Zembra::Widget::Point p) const;
    void EndDrag();
    void Notify(const std::function<void()>& callback);

    std::function<std::unique_ptr<GridPane>()> makePane;
    PaneLayout layout;
    std::vector<float> columnWeights{1.0f};
    std::vector<float> rowWeights{1.0f};
    std::vector<GridPane*> panes; // children
    int activeIndex = 0;
    std::vector<Splitter> splitters;
    int hoverSplitter = -1;
    int dragSplitter = -1;
    Zembra::Widget::Point dragPoint;
};

} // namespace App
