// Places children in rows and columns sized in pixels, by content, or by weighted shares of the
// space that remains.
#pragma once

#include "widget/core/child_map.h"
#include "widget/core/widget.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zembra::Widget {

enum class TrackKind : int32_t { Pixel = 0, Auto = 1, Star = 2 };

struct TrackDefinition {
    TrackKind kind = TrackKind::Star;
    float value = 1; // DIPs for Pixel, the weight for Star, ignored for Auto
    float min = 0;
    float max = Infinity;
};

inline TrackDefinition PixelTrack(float size) {
    return {TrackKind::Pixel, size};
}
inline TrackDefinition AutoTrack() {
    return {TrackKind::Auto, 0};
}
inline TrackDefinition StarTrack(float weight = 1) {
    return {TrackKind::Star, weight};
}

struct GridCell {
    int32_t row = 0;
    int32_t column = 0;
    int32_t rowSpan = 1;
    int32_t columnSpan = 1;
};

// The size of each track of one axis, given the content sizes of its Auto tracks, the available
// length (may be infinite) and the spacing between tracks.
std::vector<float> SizeTracks(const std::vector<TrackDefinition>& tracks, const std::vector<float>& autoSizes,
                              float available, float spacing);

class Grid : public Widget {
public:
    Grid();

    using Widget::AddChild;
    // A negative row or column counts as 0, a span below 1 as 1.
    Widget* AddChild(std::unique_ptr<Widget> child, int32_t row, int32_t column, int32_t rowSpan = 1,
                     int32_t columnSpan = 1);
    template <class T>
    T* AddChild(std::unique_ptr<T> child, int32_t row, int32_t column, int32_t rowSpan = 1,
                int32_t columnSpan = 1) {
        return static_cast<T*>(
            AddChild(std::unique_ptr<Widget>(std::move(child)), row, column, rowSpan, columnSpan));
    }
    void AddRow(TrackDefinition row);
    void AddColumn(TrackDefinition column);
    void SetColumns(std::vector<TrackDefinition> columns);
    void SetRows(std::vector<TrackDefinition> rows);
    void SetSpacing(float rowSpacing, float columnSpacing);

    // Results of the last layout.
    const std::vector<float>& ColumnWidths() const { return columnWidths; }
    const std::vector<float>& RowHeights() const { return rowHeights; }

    const char* TypeName() const override { return "Grid"; }

protected:
    Size OnMeasure(Size available) override;
    void OnArrange(Size finalSize) override;

private:
    // The recorded cell (or the first cell), kept inside the current tracks.
    GridCell CellOf(Widget* child) const;

    std::vector<TrackDefinition> rows;
    std::vector<TrackDefinition> columns;
    Detail::ChildMap<GridCell> cells;
    std::vector<float> columnWidths;
    std::vector<float> rowHeights;
    std::vector<float> columnAutoSizes;
    std::vector<float> rowAutoSizes;
    float rowSpacing = 0;
    float columnSpacing = 0;
};

} // namespace Zembra::Widget
