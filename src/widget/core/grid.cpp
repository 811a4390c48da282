/*
 * Sizes the tracks of each axis and places children in the cells recorded when they were added.
 * Measuring runs in two passes: children measured under their column limits give the Auto column
 * sizes, the columns are sized, and then children measured at those widths give the row heights.
 * Arrange sizes the tracks again for the final size from the Auto sizes the last measure kept, so
 * it relies on a measure having run first.
 */
#include "widget/core/grid.h"

#include <algorithm>
#include <cmath>

namespace Zembra::Widget {

namespace {

// No definitions behave as one Star track of weight 1.
const std::vector<TrackDefinition>& Effective(const std::vector<TrackDefinition>& tracks) {
    static const std::vector<TrackDefinition> single{StarTrack(1)};
    return tracks.empty() ? single : tracks;
}

// The total spacing between count tracks: 3 tracks with spacing 4 give 8, and fewer than two
// tracks give 0.
float Gaps(float spacing, int32_t count) {
    return count >= 2 ? spacing * float(count - 1) : 0;
}

// There is no bounds check; callers pass ranges that CellOf has kept inside the tracks.
float Sum(const std::vector<float>& sizes, int32_t first, int32_t count) {
    float total = 0;
    for (int32_t i = first; i < first + count; ++i)
        total += sizes[i];
    return total;
}

// The length a child may take along one axis: the span's pixel sizes when it covers only Pixel
// tracks, else unlimited.
float SpanLimit(const std::vector<TrackDefinition>& tracks, int32_t first, int32_t count, float spacing) {
    float total = Gaps(spacing, count);
    for (int32_t i = first; i < first + count; ++i) {
        const TrackDefinition& t = tracks[i];
        if (t.kind != TrackKind::Pixel) return Infinity;
        total += ClampSize(t.value, t.min, t.max);
    }
    return total;
}

// What a spanning child needs beyond its tracks' content sizes goes in equal shares to the
// tracks of the span that are not Pixel; a span of Pixel tracks only has nowhere to put it.
void SpreadSpan(const std::vector<TrackDefinition>& tracks, std::vector<float>& autoSizes, int32_t first,
                int32_t count, float spacing, float desired) {
    // Example: a span of two Auto tracks sized 30 and 40, with spacing 10, holding a child that
    // wants 100, leaves an extra of 20, so each track grows by 10. The negated test also skips
    // NaN.
    float extra = desired - (Gaps(spacing, count) + Sum(autoSizes, first, count));
    if (!(extra > 0)) return;
    int32_t flexible = 0;
    for (int32_t i = first; i < first + count; ++i)
        if (tracks[i].kind != TrackKind::Pixel) ++flexible;
    if (flexible == 0) return;
    for (int32_t i = first; i < first + count; ++i)
        if (tracks[i].kind != TrackKind::Pixel) autoSizes[i] += extra / float(flexible);
}

std::vector<float> Offsets(const std::vector<float>& sizes, float spacing) {
    std::vector<float> offsets(sizes.size());
    float at = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        offsets[i] = at;
        at += sizes[i] + spacing;
    }
    return offsets;
}

} // namespace

// Pixel and Auto tracks are sized first and clamped to their min and max. Together with the gaps
// they form the fixed part, and Star tracks share what remains. Tracks beyond autoSizes count as
// having content size 0. With no positive Star weight, the Star tracks stay at 0.
std::vector<float> SizeTracks(const std::vector<TrackDefinition>& tracks, const std::vector<float>& autoSizes,
                              float available, float spacing) {
    size_t count = tracks.size();
    std::vector<float> sizes(count, 0);
    float fixed = Gaps(spacing, int32_t(count));
    float starTotal = 0;
    auto autoSize = [&](size_t i) { return i < autoSizes.size() ? autoSizes[i] : 0.0f; };
    for (size_t i = 0; i < count; ++i) {
        const TrackDefinition& t = tracks[i];
        if (t.kind == TrackKind::Pixel) {
            sizes[i] = ClampSize(t.value, t.min, t.max);
            fixed += sizes[i];
        } else if (t.kind == TrackKind::Auto) {
            sizes[i] = ClampSize(autoSize(i), t.min, t.max);
            fixed += sizes[i];
        } else {
            starTotal += std::max(t.value, 0.0f);
        }
    }
    if (!(starTotal > 0)) return sizes;

    if (std::isinf(available)) {
        // Without a limit, Star tracks size from their content, in proportion to their weights.
        float unit = 0;
        for (size_t i = 0; i < count; ++i)
            if (tracks[i].kind == TrackKind::Star && tracks[i].value > 0)
                unit = std::max(unit, autoSize(i) / tracks[i].value);
        for (size_t i = 0; i < count; ++i)
            if (tracks[i].kind == TrackKind::Star)
                sizes[i] = ClampSize(unit * tracks[i].value, tracks[i].min, tracks[i].max);
        return sizes;
    }

    // Star tracks whose share gets clamped are frozen, and their size leaves the remainder at
    // once. Example: 200 remain for two weight-1 tracks, the first with a max of 50. Pass one
    // clamps the first to 50 and leaves 150, so the second gets 75. Pass two gives the second
    // alone 150. At most four passes run.
    float remaining = NonNegative(available - fixed);
    std::vector<bool> frozen(count, false);
    for (int pass = 0; pass < 4; ++pass) {
        float sum = 0;
        for (size_t i = 0; i < count; ++i)
            if (tracks[i].kind == TrackKind::Star && !frozen[i]) sum += std::max(tracks[i].value, 0.0f);
        if (!(sum > 0)) break;
        bool froze = false;
        for (size_t i = 0; i < count; ++i) {
            if (tracks[i].kind != TrackKind::Star || frozen[i]) continue;
            float target = remaining * tracks[i].value / sum;
            sizes[i] = ClampSize(target, tracks[i].min, tracks[i].max);
            if (sizes[i] != target) {
                frozen[i] = true;
                froze = true;
                remaining = NonNegative(remaining - sizes[i]);
            }
        }
        if (!froze) break;
    }
    return sizes;
}

Grid::Grid() {
    SetHitTestVisible(false);
}

// A cell is recorded only when the base AddChild returned a widget. Values past the track count
// are cut later by CellOf, so tracks added afterwards still take effect.
Widget* Grid::AddChild(std::unique_ptr<Widget> child, int32_t row, int32_t column, int32_t rowSpan,
                       int32_t columnSpan) {
    Widget* added = Widget::AddChild(std::move(child));
    if (added)
        cells.Set(added,
                  {std::max(row, 0), std::max(column, 0), std::max(rowSpan, 1), std::max(columnSpan, 1)});
    return added;
}

void Grid::AddRow(TrackDefinition row) {
    rows.push_back(row);
    InvalidateLayout();
}

void Grid::AddColumn(TrackDefinition column) {
    columns.push_back(column);
    InvalidateLayout();
}

void Grid::SetColumns(std::vector<TrackDefinition> definitions) {
    columns = std::move(definitions);
    InvalidateLayout();
}

void Grid::SetRows(std::vector<TrackDefinition> definitions) {
    rows = std::move(definitions);
    InvalidateLayout();
}

void Grid::SetSpacing(float rowGap, float columnGap) {
    rowSpacing = rowGap;
    columnSpacing = columnGap;
    InvalidateLayout();
}

// Clamping on each call keeps a cell inside the tracks as they change: with 3 columns, column 5
// with a span of 2 becomes column 2 with a span of 1. A child with no valid entry gets the first
// cell.
GridCell Grid::CellOf(Widget* child) const {
    const GridCell* recorded = cells.Find(child);
    GridCell c = recorded ? *recorded : GridCell{};
    int32_t rowCount = int32_t(Effective(rows).size());
    int32_t columnCount = int32_t(Effective(columns).size());
    c.row = std::min(c.row, rowCount - 1);
    c.column = std::min(c.column, columnCount - 1);
    c.rowSpan = std::min(c.rowSpan, rowCount - c.row);
    c.columnSpan = std::min(c.columnSpan, columnCount - c.column);
    return c;
}

Size Grid::OnMeasure(Size available) {
    const auto& cols = Effective(columns);
    const auto& rws = Effective(rows);
    // Content sizes are rebuilt from zero on each measure, and OnArrange reuses them.
    columnAutoSizes.assign(cols.size(), 0);
    rowAutoSizes.assign(rws.size(), 0);

    struct Placed {
        Widget* child;
        GridCell cell;
    };
    std::vector<Placed> placed;
    for (const auto& child : Children())
        if (child->VisibleFlag()) placed.push_back({child.get(), CellOf(child.get())});

    for (const Placed& p : placed) {
        // The width limit is finite only for spans made of Pixel tracks alone, and the height is
        // unbounded in this first pass.
        float limit = SpanLimit(cols, p.cell.column, p.cell.columnSpan, columnSpacing);
        Size d = p.child->Measure({limit, Infinity});
        if (p.cell.columnSpan == 1)
            columnAutoSizes[p.cell.column] = std::max(columnAutoSizes[p.cell.column], d.width);
    }
    // Spanning children are spread only after every single-track child has set its size, so a span
    // receives just what it still lacks.
    for (const Placed& p : placed)
        if (p.cell.columnSpan > 1)
            SpreadSpan(cols, columnAutoSizes, p.cell.column, p.cell.columnSpan, columnSpacing,
                       p.child->DesiredSize().width);
    columnWidths = SizeTracks(cols, columnAutoSizes, available.width, columnSpacing);

    // The second pass measures at the resolved column widths plus inner gaps, so a child's height
    // can depend on its final width.
    for (const Placed& p : placed) {
        float w =
            Sum(columnWidths, p.cell.column, p.cell.columnSpan) + Gaps(columnSpacing, p.cell.columnSpan);
        float limit = SpanLimit(rws, p.cell.row, p.cell.rowSpan, rowSpacing);
        Size d = p.child->Measure({w, limit});
        if (p.cell.rowSpan == 1) rowAutoSizes[p.cell.row] = std::max(rowAutoSizes[p.cell.row], d.height);
    }
    for (const Placed& p : placed)
        if (p.cell.rowSpan > 1)
            SpreadSpan(rws, rowAutoSizes, p.cell.row, p.cell.rowSpan, rowSpacing,
                       p.child->DesiredSize().height);
    rowHeights = SizeTracks(rws, rowAutoSizes, available.height, rowSpacing);

    // The desired size is the track sizes plus the gaps; with an infinite available length, Star
    // tracks contribute their content-based sizes.
    return {Sum(columnWidths, 0, int32_t(cols.size())) + Gaps(columnSpacing, int32_t(cols.size())),
            Sum(rowHeights, 0, int32_t(rws.size())) + Gaps(rowSpacing, int32_t(rws.size()))};
}

void Grid::OnArrange(Size finalSize) {
    const auto& cols = Effective(columns);
    const auto& rws = Effective(rows);
    // Star tracks share the final size, not the measured one.
    columnWidths = SizeTracks(cols, columnAutoSizes, finalSize.width, columnSpacing);
    rowHeights = SizeTracks(rws, rowAutoSizes, finalSize.height, rowSpacing);
    std::vector<float> x = Offsets(columnWidths, columnSpacing);
    std::vector<float> y = Offsets(rowHeights, rowSpacing);
    for (const auto& child : Children()) {
        if (!child->VisibleFlag()) continue;
        GridCell c = CellOf(child.get());
        // Each child's rectangle starts at its first track's offset and covers its tracks plus the
        // gaps between them.
        child->Arrange({x[c.column], y[c.row],
                        Sum(columnWidths, c.column, c.columnSpan) + Gaps(columnSpacing, c.columnSpan),
                        Sum(rowHeights, c.row, c.rowSpan) + Gaps(rowSpacing, c.rowSpan)});
    }
}

} // namespace Zembra::Widget
