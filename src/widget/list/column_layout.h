// Geometry of a list's columns: widths within their limits, the order they are shown in, and the
// horizontal scroll. Positions are content x, before the horizontal offset is taken away.
#pragma once

#include <vector>

namespace Zembra::Widget::List {

struct ColumnGeometry {
    double width = 0;
    double minWidth = 0;
    double maxWidth = 0;
    bool resizable = true;
    bool visible = true;
};

struct ColumnHit {
    int column = -1;   // index in definition order; -1 for none
    bool edge = false; // on the resize edge at the column's right
};

class ColumnLayout {
public:
    // Appends a column (its width clamped) at the end of the display order; returns its index.
    int Add(ColumnGeometry column);
    void SetWidth(int index, double width);
    void SetVisible(int index, bool visible);
    void SetViewportWidth(double width);
    void SetOffset(double offset);

    int Count() const { return int(columns_.size()); }
    const ColumnGeometry& Column(int index) const { return columns_[size_t(index)]; }
    const std::vector<int>& DisplayOrder() const { return displayOrder_; }
    int VisibleCount() const;
    double TotalWidth() const;
    double ViewportWidth() const { return viewportWidth_; }
    double Offset() const { return offset_; }
    double MaxOffset() const;
    // Content x of a column's left edge; the total width for a hidden column.
    double ColumnX(int index) const;

    // The visible column at content x: a resizable column whose right edge lies within tolerance
    // is an edge hit; otherwise the column holding x.
    ColumnHit HitTest(double x, double tolerance) const;

    // Interactive resizing from a press on an edge.
    void BeginResize(int index, double x);
    void ResizeTo(double x);
    void EndResize() { resizingColumn_ = -1; }
    int ResizingColumn() const { return resizingColumn_; }

    // Where a dragged column lands: the number of other visible columns whose middle lies left of x,
    // as a position among the visible columns.
    int DropPosition(int index, double x) const;
    // Moves a visible column to a position among the visible columns; false when nothing moved.
    bool MoveToVisiblePosition(int index, int position);

private:
    double Clamped(const ColumnGeometry& c, double width) const;

    std::vector<ColumnGeometry> columns_;
    std::vector<int> displayOrder_;
    double viewportWidth_ = 0;
    double offset_ = 0;
    int resizingColumn_ = -1;
    double resizeStartX_ = 0;
    double resizeStartWidth_ = 0;
};

} // namespace Zembra::Widget::List
