// The fifteen fixed arrangements of the window's panes, and the arithmetic that turns weights into
// track positions (shared by the grid and the picker's diagrams).
#pragma once

#include "widget/graphics/geometry.h"

#include <string>
#include <vector>

namespace App {

struct LayoutCell {
    int column = 0;
    int row = 0;
    int columnSpan = 1;
    int rowSpan = 1;
};

struct PaneLayout {
    std::wstring id; // as stored in the session
    int columns = 1;
    int rows = 1;
    std::vector<LayoutCell> cells; // one per pane, in pane order
};

// In picker and menu order; built once.
const std::vector<PaneLayout>& AllLayouts();
// The layout with exactly this id, else the first.
const PaneLayout& FindLayout(std::wstring_view id);
int LayoutIndex(std::wstring_view id); // -1 when unknown
// The layout's name in the user's language.
std::wstring LayoutName(int index);

struct Track {
    float start = 0;
    float size = 0;
};

// Tracks along one axis of total size with gaps between them, sized by weight.
std::vector<Track> LayoutTracks(float total, const std::vector<float>& weights, float gap);
// A cell's rectangle over the column and row tracks, offset by origin.
Zembra::Widget::Rect CellRect(const LayoutCell& cell, const std::vector<Track>& columns,
                              const std::vector<Track>& rows, Zembra::Widget::Point origin = {});

} // namespace App
