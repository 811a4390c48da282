// The pane grid and the layout picker on bare trees: layouts, splitters, dragging, proportions,
// hiding and showing panes, and the picker's keys and cells.
#include "app/panes/layout_picker.h"
#include "app/panes/pane_grid.h"
#include "widget/core/host.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace App;
using namespace Zembra::Widget;

namespace {

// Records each call the grid makes so tests can count them: every location given to StartAt, how
// often it is shown again or focused, and the last active state.
class FakePane : public GridPane {
public:
    std::vector<std::wstring> starts;
    int shownAgain = 0;
    int focused = 0;
    bool active = false;
    void StartAt(const std::wstring& location) override { starts.push_back(location); }
    void ShownAgain() override { ++shownAgain; }
    void SetActive(bool a) override { active = a; }
    void FocusView() override { ++focused; }
};

// Owns a host whose root is a pane grid; the factory counts the panes it makes, so a test can tell
// reused panes from new ones.
struct Grid {
    Host host;
    PaneGrid* grid = nullptr;
    int made = 0;
    explicit Grid(float width = 1206, float height = 606) {
        grid = host.SetRoot(std::make_unique<PaneGrid>([this] {
            ++made;
            return std::make_unique<FakePane>();
        }));
        host.Resize({width, height});
    }
    // Sets the layout by id, starting pane n at C:\paneN, then lays out so that pane bounds are
    // current when read.
    void Layout(const wchar_t* id) {
        grid->SetLayout(FindLayout(id), [](int n) { return L"C:\\pane" + std::to_wstring(n); });
        host.UpdateLayout();
    }
    FakePane* Pane(int i) { return static_cast<FakePane*>(grid->Pane(i)); }
    // The last field of the pointer event is the click count, so passing 2 sends a double click.
    void Press(float x, float y, int clicks = 1) { host.PointerDown(PointerEvent{{x, y}, 1, 0, clicks}); }
    void Move(float x, float y) { host.PointerMove(PointerEvent{{x, y}, 0, 0, 0}); }
    void Release(float x, float y) { host.PointerUp(PointerEvent{{x, y}, 1, 0, 0}); }
};

// Strict comparisons, so rectangles that only share an edge do not count, as pane and splitter
// rectangles may abut.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

// Pieces counts splitter rectangles: 2x2 has two whole boundaries, while 4l's row boundaries stop
// at its full-height left pane, giving one column piece and two row pieces.
TEST(PaneLayouts, TheFifteenLayoutsTileTheGridWithSplittersBetweenTheirCells) {
    // Splitter pieces per layout: a boundary is broken where a cell spans it.
    const struct {
        const wchar_t* id;
        int panes;
        size_t pieces;
    } cases[] = {{L"1", 1, 0},  {L"2h", 2, 1}, {L"2v", 2, 1}, {L"3h", 3, 2}, {L"3v", 3, 2},
                 {L"3l", 3, 2}, {L"3t", 3, 2}, {L"4", 4, 2},  {L"4h", 4, 3}, {L"4l", 4, 3},
                 {L"6", 6, 3},  {L"6v", 6, 3}, {L"8", 8, 4},  {L"9", 9, 4},  {L"12", 12, 5}};
    // The table must list every layout in order, so a layout added without a case fails here.
    ASSERT_EQ(AllLayouts().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(AllLayouts()[i].id, cases[i].id);
        EXPECT_FALSE(LayoutName(int(i)).empty());
        Grid g;
        g.Layout(cases[i].id);
        ASSERT_EQ(g.grid->VisibleCount(), cases[i].panes);
        EXPECT_EQ(g.grid->Splitters().size(), cases[i].pieces);
        float area = 0;
        for (int p = 0; p < cases[i].panes; ++p) {
            const Rect r = g.grid->Pane(p)->Bounds();
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, 1206.01f);
            EXPECT_LE(r.y + r.height, 606.01f);
            area += r.width * r.height;
            for (int q = 0; q < p; ++q)
                EXPECT_FALSE(Overlap(r, g.grid->Pane(q)->Bounds()));
            for (const Splitter& s : g.grid->Splitters())
                EXPECT_FALSE(Overlap(r, s.rect));
        }
        // The panes cover everything but the gaps (a spanning pane covers the gaps it spans).
        const PaneLayout& l = AllLayouts()[i];
        // The lower bound is the grid less one 6-wide gap per inner boundary, for 2h (1206 - 6) x
        // 606 = 727200; a spanning pane also covers gaps, hence the upper bound of the whole grid.
        EXPECT_GE(area + 0.5f, float(1206 - 6 * (l.columns - 1)) * float(606 - 6 * (l.rows - 1)));
        EXPECT_LE(area, 1206.0f * 606);
    }
    EXPECT_EQ(&FindLayout(L"nope"), &AllLayouts()[0]);
    EXPECT_EQ(&FindLayout(L"12"), &AllLayouts()[14]);
    EXPECT_EQ(LayoutIndex(L"6V"), -1) << "ids match exactly";

    // One pane on the left over three rows; the row splitters only on the right.
    Grid g;
    g.Layout(L"4l");
    EXPECT_EQ(g.grid->Pane(0)->Bounds().height, 606);
    int rowPieces = 0;
    for (const Splitter& s : g.grid->Splitters()) {
        if (s.betweenColumns) continue;
        ++rowPieces;
        // Each row piece starts at pane 1's left edge, past the spanning column.
        EXPECT_EQ(s.rect.x, g.grid->Pane(1)->Bounds().x);
    }
    EXPECT_EQ(rowPieces, 2);
}

TEST(PaneGrid, DraggingSplittersKeepsEveryPaneAt150OrMore) {
    Grid g;
    g.Layout(L"2h"); // two columns of 600 with a gap at 600 .. 606
    int changes = 0;
    g.grid->onProportionsChanged = [&] { ++changes; };
    // 603 is the middle of the gap, and moving 100 right widens the left pane from 600 to 700.
    g.Press(603, 300);
    g.Move(703, 300);
    EXPECT_EQ(g.grid->Pane(0)->Bounds().width, 700);
    // Dragging to either edge clamps the far pane, and then the near one, at 150.
    g.Move(1200, 300);
    EXPECT_EQ(g.grid->Pane(1)->Bounds().width, 150);
    g.Move(0, 300);
    EXPECT_EQ(g.grid->Pane(0)->Bounds().width, 150);
    // onProportionsChanged fires once, on release, not on each move.
    EXPECT_EQ(changes, 0);
    g.Release(0, 300);
    EXPECT_EQ(changes, 1);
    // A double click evens the two neighbours.
    const float at = g.grid->Splitters()[0].rect.x + 3;
    g.Press(at, 300, 2);
    g.Release(at, 300);
    g.host.UpdateLayout();
    EXPECT_EQ(g.grid->Pane(0)->Bounds().width, 600);
    EXPECT_EQ(changes, 2);

    // Too small for two tracks of 150: the bar does not move.
    Grid small(250, 200);
    small.Layout(L"2h");
    const float before = small.grid->Pane(0)->Bounds().width;
    small.Press(small.grid->Splitters()[0].rect.x + 3, 100);
    small.Move(10, 100);
    small.Release(10, 100);
    EXPECT_EQ(small.grid->Pane(0)->Bounds().width, before);

    // Only the two columns beside the boundary change; Equalize evens all.
    Grid three;
    // (1206 - 2 x 6) / 3 = 398; dragging the first boundary 50 right gives 448 and 348 and leaves
    // the third column at 398.
    three.Layout(L"3h"); // columns of 398
    three.Press(398 + 3, 300);
    three.Move(398 + 3 + 50, 300);
    three.Release(398 + 3 + 50, 300);
    EXPECT_EQ(three.grid->Pane(0)->Bounds().width, 448);
    EXPECT_EQ(three.grid->Pane(1)->Bounds().width, 348);
    EXPECT_EQ(three.grid->Pane(2)->Bounds().width, 398);
    three.grid->Equalize();
    three.host.UpdateLayout();
    EXPECT_EQ(three.grid->Pane(0)->Bounds().width, 398);
}

TEST(PaneGrid, FewerPanesHideTheRestAndMoreBringThemBack) {
    Grid g;
    g.Layout(L"12");
    EXPECT_EQ(g.made, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(g.Pane(i)->starts, (std::vector<std::wstring>{L"C:\\pane" + std::to_wstring(i)}));
    int activeChanges = 0;
    g.grid->onActiveChanged = [&] { ++activeChanges; };
    g.grid->SetActivePane(9, false);
    EXPECT_TRUE(g.Pane(9)->active);
    EXPECT_EQ(activeChanges, 1);

    g.Layout(L"1");
    EXPECT_EQ(g.grid->VisibleCount(), 1);
    // Pane 9 is hidden, so activity passes to pane 0, which is focused once and fires a second
    // change.
    EXPECT_EQ(g.grid->ActiveIndex(), 0) << "the active pane is no longer shown";
    EXPECT_TRUE(g.Pane(0)->active);
    EXPECT_FALSE(g.Pane(9)->active);
    EXPECT_EQ(g.Pane(0)->focused, 1);
    EXPECT_EQ(activeChanges, 2);
    EXPECT_FALSE(g.Pane(5)->VisibleFlag());

    g.Layout(L"12");
    // Going back to 12 reuses the hidden panes: no new pane, no second StartAt, and ShownAgain
    // only for those that were hidden.
    EXPECT_EQ(g.made, 12) << "the same panes come back";
    EXPECT_TRUE(g.Pane(5)->VisibleFlag());
    EXPECT_EQ(g.Pane(5)->starts.size(), 1u);
    EXPECT_EQ(g.Pane(5)->shownAgain, 1);
    EXPECT_EQ(g.Pane(0)->shownAgain, 0) << "it never left";
    EXPECT_EQ(g.grid->PaneAt({5, 5}), g.grid->Pane(0));
    EXPECT_EQ(g.grid->PaneAt({1205, 605}), g.grid->Pane(11));
    // In 4 x 3 the columns are (1206 - 18) / 4 = 297 wide, so x 300 lies in the gap from 297 to
    // 303.
    EXPECT_EQ(g.grid->PaneAt({300, 300}), nullptr) << "a gap";
    EXPECT_EQ(g.grid->IndexOf(g.grid->Pane(7)), 7);
}

TEST(PaneGrid, StoredProportionsAreTakenOnlyWhenEveryValueIsSound) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Refused: a count not matching the two columns, zero, negative, NaN or infinite values, the
    // ratios 0.01:1 and 1000:1, and an empty list; each leaves the even split.
    const std::vector<std::vector<float>> refused = {{1},      {1, 1, 1},  {0, 1},    {-1, 2}, {nan, 1},
                                                     {inf, 1}, {0.01f, 1}, {1000, 1}, {}};
    for (const auto& columns : refused) {
        Grid g;
        g.Layout(L"2h");
        g.grid->SetProportions(columns, {});
        EXPECT_EQ(g.grid->ColumnWeights(), (std::vector<float>{0.5f, 0.5f}));
    }
    Grid g;
    g.Layout(L"4");
    // Accepted weights are normalised: 3 and 1 give 0.75 and 0.25, and the rows give 0.02 / (0.02
    // + 999).
    g.grid->SetProportions({3, 1}, {0.02f, 999});
    EXPECT_EQ(g.grid->ColumnWeights(), (std::vector<float>{0.75f, 0.25f}));
    EXPECT_NEAR(g.grid->RowWeights()[0], 0.02 / 999.02, 1e-7);
}

TEST(LayoutPicker, KeysAndCells) {
    LayoutPicker::Panel panel;
    std::vector<int> picks;
    panel.onPick = [&](int i) { picks.push_back(i); };
    panel.current = 7;
    using K = LayoutPicker::Panel::KeyResult;
    auto key = [&](uint32_t k, bool system = false) {
        KeyEvent e;
        e.key = k;
        e.system = system;
        return panel.Key(e);
    };
    // Nothing highlighted: the first arrow highlights the current layout.
    EXPECT_EQ(key(VK_RIGHT), K::Consumed);
    EXPECT_EQ(panel.hover, 7);
    key(VK_RIGHT);
    EXPECT_EQ(panel.hover, 8);
    key(VK_DOWN);
    EXPECT_EQ(panel.hover, 13);
    key(VK_DOWN); // no row below: ignored
    EXPECT_EQ(panel.hover, 13);
    key(VK_END);
    key(VK_RIGHT); // no wrap
    EXPECT_EQ(panel.hover, 14);
    key(VK_HOME);
    key(VK_LEFT);
    key(VK_UP);
    EXPECT_EQ(panel.hover, 0);
    // An unbound letter is still consumed, and Return picks the highlighted 0 through onPick.
    EXPECT_EQ(key('Q'), K::Consumed);
    EXPECT_EQ(key(VK_RETURN), K::Consumed);
    EXPECT_EQ(picks, (std::vector<int>{0}));
    EXPECT_EQ(key(VK_ESCAPE), K::Close);
    EXPECT_EQ(key(VK_TAB), K::Close);
    EXPECT_EQ(key('F', true), K::Pass);

    // With no valid current layout the first arrow highlights cell 0.
    LayoutPicker::Panel fresh;
    fresh.current = -1;
    KeyEvent down;
    down.key = VK_DOWN;
    fresh.Key(down);
    EXPECT_EQ(fresh.hover, 0) << "an invalid current layout starts at the first";

    EXPECT_EQ(panel.OnMeasure({}).width, 396);
    EXPECT_EQ(panel.OnMeasure({}).height, 228);
    // Cells are 76 wide and 60 tall from (8, 8): x 7 is before the first, (387, 187) is the last
    // pixel of cell 14, and x 388 or y 188 is past the grid.
    EXPECT_EQ(panel.CellAt({7, 20}), -1);
    EXPECT_EQ(panel.CellAt({8, 8}), 0);
    EXPECT_EQ(panel.CellAt({8 + 76 * 4 + 75, 8 + 60 * 2 + 59}), 14);
    EXPECT_EQ(panel.CellAt({8 + 76 * 5, 20}), -1);
    EXPECT_EQ(panel.CellAt({20, 8 + 60 * 3}), -1);
}
