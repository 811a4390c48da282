/*
 * Defines the fixed pane layouts, each a grid size plus one cell per pane, and the track
 * arithmetic that places those cells from weights. The layout table is built once on first use and
 * looked up by id or index. Tracks are laid end to end with a gap between them, and a cell's
 * rectangle runs from its first spanned track to its last.
 */
#include "app/panes/pane_layouts.h"

#include "strings/app_strings.h"

#include <algorithm>

namespace App {

namespace {

PaneLayout Uniform(const wchar_t* id, int columns, int rows) {
    // Cells go row by row, so panes read left to right, then top to bottom.
    PaneLayout layout{id, columns, rows, {}};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            layout.cells.push_back({c, r, 1, 1});
    return layout;
}

} // namespace

const std::vector<PaneLayout>& AllLayouts() {
    static const std::vector<PaneLayout> layouts = {
        Uniform(L"1", 1, 1),
        Uniform(L"2h", 2, 1),
        Uniform(L"2v", 1, 2),
        Uniform(L"3h", 3, 1),
        Uniform(L"3v", 1, 3),
        PaneLayout{L"3l", 2, 2, {{0, 0, 1, 2}, {1, 0, 1, 1}, {1, 1, 1, 1}}},
        PaneLayout{L"3t", 2, 2, {{0, 0, 2, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}}},
        Uniform(L"4", 2, 2),
        Uniform(L"4h", 4, 1),
        PaneLayout{L"4l", 2, 3, {{0, 0, 1, 3}, {1, 0, 1, 1}, {1, 1, 1, 1}, {1, 2, 1, 1}}},
        Uniform(L"6", 3, 2),
        Uniform(L"6v", 2, 3),
        Uniform(L"8", 4, 2),
        Uniform(L"9", 3, 3),
        Uniform(L"12", 4, 3),
    };
    return layouts;
}

int LayoutIndex(std::wstring_view id) {
    const auto& layouts = AllLayouts();
    for (size_t i = 0; i < layouts.size(); ++i)
        if (layouts[i].id == id) return int(i);
    return -1;
}

const PaneLayout& FindLayout(std::wstring_view id) {
    const int index = LayoutIndex(id);
    // An unknown id gives -1, which falls back to the first layout.
    return AllLayouts()[size_t(std::max(index, 0))];
}

std::wstring LayoutName(int index) {
    const auto& layouts = AllLayouts();
    if (index < 0 || index >= int(layouts.size())) return {};
    // Indices past the fifteenth layout show their id; the rest take consecutive strings from
    // LayoutSingle on.
    if (index > 14) return layouts[size_t(index)].id;
    return Text(Str(int(Str::LayoutSingle) + index));
}

std::vector<Track> LayoutTracks(float total, const std::vector<float>& weights, float gap) {
    std::vector<Track> tracks;
    const size_t n = weights.size();
    if (n == 0) return tracks;
    // For example, total 1006 with weights {0.5, 0.5} and a gap of 6 gives tracks {0, 500} and
    // {506, 500}. The tracks fill total only when the weights sum to 1.
    const float available = std::max(total - float(n - 1) * gap, 0.0f);
    float at = 0;
    for (size_t i = 0; i < n; ++i) {
        const float size = available * weights[i];
        tracks.push_back({at, size});
        at += size + gap;
    }
    return tracks;
}

Zembra::Widget::Rect CellRect(const LayoutCell& cell, const std::vector<Track>& columns,
                              const std::vector<Track>& rows, Zembra::Widget::Point origin) {
    auto span = [](const std::vector<Track>& tracks, int first, int count) {
        if (tracks.empty()) return Track{};
        // A span below 1 counts as 1, and indices outside the tracks are clamped to the first or
        // last track.
        const int last = std::clamp(first + std::max(count, 1) - 1, 0, int(tracks.size()) - 1);
        first = std::clamp(first, 0, int(tracks.size()) - 1);
        const float start = tracks[size_t(first)].start;
        return Track{start, std::max(0.0f, tracks[size_t(last)].start + tracks[size_t(last)].size - start)};
    };
    const Track x = span(columns, cell.column, cell.columnSpan);
    const Track y = span(rows, cell.row, cell.rowSpan);
    return {origin.x + x.start, origin.y + y.start, x.size, y.size};
}

} // namespace App
