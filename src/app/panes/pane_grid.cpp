/*
 * Lays the window's panes out over column and row tracks sized by weights that sum to 1, and turns
 * the gaps between tracks into splitter bars. SetLayout resets the weights and shows the first
 * panes that the layout has cells for, keeping the rest hidden. Each arrange recomputes the
 * splitters, and the hover and drag state refer to them by index. A drag or double click changes
 * only the two weights either side of one boundary. onProportionsChanged fires once per finished
 * change, and onActiveChanged fires only when the active index really moves.
 */
#include "app/panes/pane_grid.h"

#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace App {

using namespace Zembra::Widget;

namespace {

// Equal weights for n tracks, for example three at 1/3 each; n of zero or less still gives one
// weight of 1, so the list is never empty.
std::vector<float> Even(int n) {
    return std::vector<float>(size_t(std::max(n, 1)), 1.0f / float(std::max(n, 1)));
}

// A list of weights taken from the session, or empty when any value is unusable.
std::vector<float> Checked(const std::vector<float>& weights, int count) {
    // A wrong count rejects the list and leaves the caller's weights as they were. A list that
    // passes is scaled to sum to 1, for example {1, 3} becomes {0.25, 0.75}.
    if (int(weights.size()) != count) return {};
    double sum = 0;
    for (float w : weights) {
        // Written as a negation so that NaN fails too.
        if (!(w > 0.01f && w < 1000.0f)) return {};
        sum += w;
    }
    // Reached only with count zero, since every accepted value is above 0.01.
    if (!(sum > 0)) return Even(count);
    std::vector<float> out;
    for (float w : weights)
        out.push_back(float(w / sum));
    return out;
}

} // namespace

PaneGrid::PaneGrid(std::function<std::unique_ptr<GridPane>()> makePane)
    : makePane(std::move(makePane)), layout(AllLayouts().front()) {}

void PaneGrid::Notify(const std::function<void()>& callback) {
    if (!callback) return;
    auto copy = callback; // the handler may replace it
    copy();
}

void PaneGrid::EnsurePanes(int count, const std::function<std::wstring(int)>& startLocation) {
    count = std::min(count, MaxPanes);
    // Stops early if there is no factory or it returns null, so the pane count can stay below
    // count.
    while (int(panes.size()) < count && makePane) {
        std::unique_ptr<GridPane> pane = makePane();
        if (!pane) break;
        pane->SetVisible(false);
        GridPane* added = AddChild(std::move(pane));
        panes.push_back(added);
        // Receives the new pane's index, which is also the index of its layout cell.
        if (startLocation) added->StartAt(startLocation(int(panes.size()) - 1));
    }
}

void PaneGrid::SetLayout(const PaneLayout& newLayout, const std::function<std::wstring(int)>& startLocation) {
    layout = newLayout;
    // A new layout always starts even; session proportions come later through SetProportions.
    columnWeights = Even(layout.columns);
    rowWeights = Even(layout.rows);
    const int existed = int(panes.size());
    EnsurePanes(int(layout.cells.size()), startLocation);
    const int visible = std::min(int(layout.cells.size()), int(panes.size()));
    for (int i = 0; i < int(panes.size()); ++i) {
        GridPane* pane = panes[size_t(i)];
        const bool show = i < visible;
        const bool wasHidden = !pane->VisibleFlag();
        pane->SetVisible(show);
        // Only panes that existed before this call get ShownAgain; panes made just now were
        // already started by EnsurePanes.
        if (show && wasHidden && i < existed) pane->ShownAgain();
    }
    // The splitter list is rebuilt on the next arrange, so old indices would point at the wrong
    // bars.
    hoverSplitter = -1;
    dragSplitter = -1;
    if (activeIndex >= visible && visible > 0) {
        // Setting -1 first makes SetActivePane see a change, so it notifies and moves focus to the
        // last visible pane.
        activeIndex = -1;
        SetActivePane(visible - 1, true);
    }
    InvalidateLayout();
    Invalidate();
}

void PaneGrid::SetProportions(const std::vector<float>& columns, const std::vector<float>& rows) {
    // An unusable list is ignored and the current weights stay; nothing is notified, as these come
    // from the session.
    if (auto taken = Checked(columns, layout.columns); !taken.empty()) columnWeights = taken;
    if (auto taken = Checked(rows, layout.rows); !taken.empty()) rowWeights = taken;
    InvalidateLayout();
}

void PaneGrid::Equalize() {
    columnWeights = Even(layout.columns);
    rowWeights = Even(layout.rows);
    InvalidateLayout();
    Notify(onProportionsChanged);
}

void PaneGrid::SetActivePane(int index, bool focus) {
    const int visible = std::min(VisibleCount(), PaneCount());
    if (visible <= 0) return;
    // Out-of-range requests land on an edge, for example index 5 with three visible panes becomes
    // 2.
    index = std::clamp(index, 0, visible - 1);
    const int before = activeIndex;
    activeIndex = index;
    for (int i = 0; i < int(panes.size()); ++i)
        panes[size_t(i)]->SetActive(i == index);
    if (focus) panes[size_t(index)]->FocusView();
    if (index != before) Notify(onActiveChanged);
}

GridPane* PaneGrid::PaneAt(Point p) const {
    const int visible = std::min(VisibleCount(), PaneCount());
    // Hidden panes beyond the layout are never hit. Edges are half-open, so a point on a shared
    // edge belongs to one pane only.
    for (int i = 0; i < visible; ++i) {
        const Rect r = panes[size_t(i)]->Bounds();
        if (p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height) return panes[size_t(i)];
    }
    return nullptr;
}

int PaneGrid::IndexOf(const GridPane* pane) const {
    auto found = std::find(panes.begin(), panes.end(), pane);
    return found == panes.end() ? -1 : int(found - panes.begin());
}

GridPane* PaneGrid::ActivePane() const {
    return Pane(activeIndex);
}

Size PaneGrid::OnMeasure(Size available) {
    for (GridPane* pane : panes)
        pane->Measure(available);
    // Under an unbounded measure the grid asks for a fixed 800 by 500.
    return {std::isfinite(available.width) ? available.width : 800,
            std::isfinite(available.height) ? available.height : 500};
}

void PaneGrid::OnArrange(Size size) {
    const auto columns = LayoutTracks(size.width, columnWeights, Gap);
    const auto rows = LayoutTracks(size.height, rowWeights, Gap);
    const int visible = std::min(VisibleCount(), PaneCount());
    for (int i = 0; i < visible; ++i)
        panes[size_t(i)]->Arrange(CellRect(layout.cells[size_t(i)], columns, rows));
    ComputeSplitters(size);
}

void PaneGrid::ComputeSplitters(Size size) {
    splitters.clear();
    const auto columns = LayoutTracks(size.width, columnWeights, Gap);
    const auto rows = LayoutTracks(size.height, rowWeights, Gap);
    // Along one boundary, the bar is broken wherever a cell spans across it.
    auto pieces = [&](bool betweenColumns, int boundary) {
        // For example, in "3t" the first row is one cell spanning both columns. The bar between
        // columns 0 and 1 then skips row 0 and covers row 1 only, while the bar between the two
        // rows runs the full width.
        const auto& across = betweenColumns ? columns : rows; // the axis the boundary cuts
        const auto& along = betweenColumns ? rows : columns;  // the axis the bar runs along
        // The gap starts where the track before the boundary ends.
        const float gapStart = across[size_t(boundary)].start + across[size_t(boundary)].size;
        int runStart = -1;
        auto flush = [&](int end) {
            if (runStart < 0) return;
            const float from = along[size_t(runStart)].start;
            const float to = along[size_t(end - 1)].start + along[size_t(end - 1)].size;
            const Rect r =
                betweenColumns ? Rect{gapStart, from, Gap, to - from} : Rect{from, gapStart, to - from, Gap};
            splitters.push_back({betweenColumns, boundary, r});
            runStart = -1;
        };
        for (int t = 0; t < int(along.size()); ++t) {
            bool spanned = false;
            for (const LayoutCell& c : layout.cells) {
                const int first = betweenColumns ? c.column : c.row;
                const int span = betweenColumns ? c.columnSpan : c.rowSpan;
                const int alongFirst = betweenColumns ? c.row : c.column;
                const int alongSpan = betweenColumns ? c.rowSpan : c.columnSpan;
                // A cell crosses the boundary when its first track is at or before the boundary
                // and its last track is after it, and it also covers track t along the bar.
                if (first <= boundary && first + span - 1 > boundary && t >= alongFirst &&
                    t < alongFirst + alongSpan)
                    spanned = true;
            }
            if (spanned)
                flush(t);
            else if (runStart < 0)
                runStart = t;
        }
        // Closes a run that reaches the far end.
        flush(int(along.size()));
    };
    for (int b = 0; b + 1 < int(columns.size()); ++b)
        pieces(true, b);
    for (int b = 0; b + 1 < int(rows.size()); ++b)
        pieces(false, b);
}

int PaneGrid::SplitterAt(Point p) const {
    for (size_t i = 0; i < splitters.size(); ++i) {
        const Rect& r = splitters[i].rect;
        if (p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height) return int(i);
    }
    return -1;
}

CursorKind PaneGrid::Cursor() const {
    const int s = dragSplitter >= 0 ? dragSplitter : hoverSplitter;
    if (s < 0 || s >= int(splitters.size())) return CursorKind::Arrow;
    return splitters[size_t(s)].betweenColumns ? CursorKind::SizeWE : CursorKind::SizeNS;
}

bool PaneGrid::OnPointerDown(const PointerEvent& e) {
    if (e.button != 1) return false;
    const int s = SplitterAt(e.position);
    if (s < 0) return false;
    // A copy is used because the weights change below and a relayout rebuilds splitters.
    const Splitter sp = splitters[size_t(s)];
    if (e.clickCount >= 2) {
        auto& weights = sp.betweenColumns ? columnWeights : rowWeights;
        // Averaging keeps the pair's sum, so no other track moves; for example 0.2 and 0.4 both
        // become 0.3.
        const float average = (weights[size_t(sp.boundary)] + weights[size_t(sp.boundary) + 1]) / 2;
        weights[size_t(sp.boundary)] = weights[size_t(sp.boundary) + 1] = average;
        InvalidateLayout();
        Notify(onProportionsChanged);
        return true;
    }
    dragSplitter = s;
    dragPoint = e.position;
    Invalidate();
    return true;
}

bool PaneGrid::OnPointerMove(const PointerEvent& e) {
    if (dragSplitter < 0) {
        const int s = SplitterAt(e.position);
        if (s != hoverSplitter) {
            hoverSplitter = s;
            Invalidate();
        }
        // Hover changes are handled but not consumed, so the event still reaches the panes.
        return false;
    }
    const Splitter sp = splitters[size_t(dragSplitter)];
    const float centre = sp.betweenColumns ? sp.rect.x + sp.rect.width / 2 : sp.rect.y + sp.rect.height / 2;
    const float delta = (sp.betweenColumns ? e.position.x : e.position.y) - centre;
    // Moves under half a pixel are skipped, so the weights do not drift.
    if (std::abs(delta) < 0.5f) return true;
    auto& weights = sp.betweenColumns ? columnWeights : rowWeights;
    const float total = sp.betweenColumns ? Bounds().width : Bounds().height;
    const float available = total - float(weights.size() - 1) * Gap;
    if (available <= 0) return true;
    const size_t i = size_t(sp.boundary);
    // f and g are the pixel sizes of the track before the bar and of the pair together. For
    // example, with available 1000 and weights 0.5 and 0.5, dragging 600 right clamps h to 850,
    // giving weights 0.85 and 0.15.
    const float f = available * weights[i];
    const float g = f + available * weights[i + 1];
    // A pair too small to keep both tracks at MinTrack is left as it is.
    if (2 * MinTrack > g) return true;
    const float h = std::clamp(f + delta, MinTrack, g - MinTrack);
    if (h == f) return true;
    weights[i] = h / available;
    weights[i + 1] = (g - h) / available;
    // Arrange now, so the next move measures from where the bar really is.
    OnArrange({Bounds().width, Bounds().height});
    InvalidateLayout();
    Invalidate();
    return true;
}

void PaneGrid::EndDrag() {
    if (dragSplitter < 0) return;
    dragSplitter = -1;
    Invalidate();
    // Proportions are reported once when the drag ends, not on each move.
    Notify(onProportionsChanged);
}

bool PaneGrid::OnPointerUp(const PointerEvent& e) {
    if (dragSplitter < 0) return false;
    EndDrag();
    // After release the bar under the pointer shows as hovered again without waiting for a move.
    hoverSplitter = SplitterAt(e.position);
    return true;
}

void PaneGrid::OnCaptureLost() {
    EndDrag();
}

void PaneGrid::OnPointerLeave() {
    if (hoverSplitter < 0) return;
    hoverSplitter = -1;
    Invalidate();
}

void PaneGrid::OnPaint(Canvas& canvas) {
    const int s = dragSplitter >= 0 ? dragSplitter : hoverSplitter;
    if (s < 0 || s >= int(splitters.size())) return;
    const Theme& theme = GetTheme();
    const Splitter& sp = splitters[size_t(s)];
    // A 2-pixel line centred in the gap, inset 8 pixels at each end and never negative in length;
    // it uses the accent colour while dragging.
    Rect bar = sp.betweenColumns ? Rect{sp.rect.x + (sp.rect.width - 2) / 2, sp.rect.y + 8, 2,
                                        std::max(0.0f, sp.rect.height - 16)}
                                 : Rect{sp.rect.x + 8, sp.rect.y + (sp.rect.height - 2) / 2,
                                        std::max(0.0f, sp.rect.width - 16), 2};
    canvas.FillRoundedRect(bar, 1, dragSplitter >= 0 ? theme.accent : theme.textSecondary);
}

} // namespace App
