/*
 * Checks the layout containers Grid, Stack, Border, OverlayLayer and Separator through Measure and
 * Arrange. Most checks sit in one table: each case builds a container, lays it out, and returns
 * plain numbers to compare. Further tests cover SizeTracks at infinite width, what a grid
 * remembers of a removed child, which containers take pointer hits, and OverlayLayer measuring
 * only placed children. They also cover Border and Separator painting through a RecordingCanvas
 * built with a device scale.
 */
#include "test_widgets.h"

#include "widget/core/border.h"
#include "widget/core/grid.h"
#include "widget/core/overlay_layer.h"
#include "widget/core/separator.h"
#include "widget/core/stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace TestWidgets;

namespace {

// Measures, then arranges at the origin, and returns the container's own bounds. Every call here
// passes the same size for available and arrangeAt.
Rect LaidOut(Widget& container, Size available, Size arrangeAt) {
    container.Measure(available);
    container.Arrange({0, 0, arrangeAt.width, arrangeAt.height});
    return container.Bounds();
}

// One row of the table. The case name is traced on failure, so a mismatch names its case.
struct LayoutCase {
    const char* name;
    // Builds the container, lays it out and returns what to compare, as numbers.
    std::function<std::vector<float>()> run;
    std::vector<float> expected;
};

} // namespace

TEST(Containers, GridAndStackLayoutTable) {
    const LayoutCase cases[] = {
        {"a grid without definitions lays every child over the whole grid",
         [] {
             Grid g;
             // With no column or row definitions, both children fill the whole 200 x 100 grid
             // whatever their desired sizes.
             Probe* a = Add(g, 10.0f, 10.0f);
             Probe* b = Add(g, 30.0f, 5.0f);
             LaidOut(g, {200, 100}, {200, 100});
             return std::vector<float>{a->Bounds().width, a->Bounds().height, b->Bounds().width,
                                       b->Bounds().height};
         },
         {200, 100, 200, 100}},
        {"Pixel 100, Star 1, Star 2 in 400",
         [] {
             Grid g;
             // 100 fixed leaves 300 of 400, split 1:2 into 100 and 200.
             g.SetColumns({PixelTrack(100), StarTrack(1), StarTrack(2)});
             LaidOut(g, {400, 50}, {400, 50});
             return g.ColumnWidths();
         },
         {100, 100, 200}},
        {"a Star track clamped to its maximum is frozen and the rest takes the remainder",
         [] {
             Grid g;
             // By weight the first star would get 150 of 300. Its max of 50 freezes it, and the
             // other star takes the remaining 250.
             TrackDefinition limited = StarTrack(1);
             limited.max = 50;
             g.SetColumns({limited, StarTrack(1)});
             LaidOut(g, {300, 50}, {300, 50});
             return g.ColumnWidths();
         },
         {50, 250}},
        {"spacing counts between tracks only",
         [] {
             Grid g;
             g.SetColumns({StarTrack(1), StarTrack(1)});
             // The numbers show a column gap of 10: (110 - 10) / 2 = 50 per column, and the second
             // column starts at 50 + 10 = 60. Nothing is added before the first column or after
             // the last.
             g.SetSpacing(0, 10);
             Probe* right = g.AddChild(std::make_unique<Probe>(), 0, 1);
             Rect b = LaidOut(g, {110, 50}, {110, 50});
             return std::vector<float>{g.ColumnWidths()[0], right->Bounds().x, b.width};
         },
         {50, 60, 110}},
        {"Star columns measured at infinite width size from their content",
         [] {
             Grid g;
             g.SetColumns({StarTrack(1), StarTrack(2)});
             g.AddChild(std::make_unique<Probe>(30.0f, 10.0f), 0, 0);
             g.AddChild(std::make_unique<Probe>(50.0f, 10.0f), 0, 1);
             // At infinite width the stars size from content. The expected 30 and 60 equal one
             // size per weight unit, the larger of 30 / 1 and 50 / 2, times each weight. The
             // desired width is their sum, 90.
             Size d = g.Measure({Infinity, Infinity});
             std::vector<float> out = g.ColumnWidths();
             out.push_back(d.width);
             return out;
         },
         {30, 60, 90}},
        {"a child placed beyond the last column goes to the last column",
         [] {
             Grid g;
             g.SetColumns({PixelTrack(10), PixelTrack(20), PixelTrack(30)});
             // Column 5 of three columns lands on the last one, at x = 10 + 20 = 30. The span of 4
             // is cut to that column's width of 30.
             Probe* c = g.AddChild(std::make_unique<Probe>(), 0, 5, 1, 4);
             LaidOut(g, {100, 10}, {100, 10});
             return std::vector<float>{c->Bounds().x, c->Bounds().width};
         },
         {30, 30}},
        {"a span over Auto and Pixel gives its whole excess to the Auto column",
         [] {
             Grid g;
             g.SetColumns({AutoTrack(), PixelTrack(50)});
             g.AddChild(std::make_unique<Probe>(20.0f, 5.0f), 0, 0);
             // The spanning child is 100 wide. The Auto column ends at the full 100 rather than
             // 100 minus the Pixel column's 50, and the Pixel column stays at 50.
             g.AddChild(std::make_unique<Probe>(100.0f, 5.0f), 0, 0, 1, 2);
             LaidOut(g, {400, 10}, {400, 10});
             return g.ColumnWidths();
         },
         {100, 50}},
        {"a span over Pixel columns only drops its excess",
         [] {
             Grid g;
             g.SetColumns({PixelTrack(10), PixelTrack(20)});
             // The spanning 100-wide child changes nothing: the columns stay 10 and 20, and the
             // desired width is 30.
             g.AddChild(std::make_unique<Probe>(100.0f, 5.0f), 0, 0, 1, 2);
             Size d = g.Measure({400, 10});
             std::vector<float> out = g.ColumnWidths();
             out.push_back(d.width);
             return out;
         },
         {10, 20, 30}},
        {"Auto rows take their tallest child and Star rows the rest",
         [] {
             Grid g;
             g.SetRows({AutoTrack(), StarTrack(1)});
             // The Auto row takes the taller of 12 and 20. The Star row starts at y 20 and gets
             // the other 80 of 100.
             g.AddChild(std::make_unique<Probe>(5.0f, 12.0f), 0, 0);
             g.AddChild(std::make_unique<Probe>(5.0f, 20.0f), 0, 0);
             Probe* body = g.AddChild(std::make_unique<Probe>(5.0f, 5.0f), 1, 0);
             LaidOut(g, {50, 100}, {50, 100});
             return std::vector<float>{g.RowHeights()[0], body->Bounds().y, body->Bounds().height};
         },
         {20, 20, 80}},
        {"a horizontal stack skips hidden children and spaces the visible ones",
         [] {
             Stack s;
             s.SetSpacing(8);
             Add(s, 10.0f, 5.0f);
             // The hidden child adds no width, no spacing and no height. Width is 10 + 8 + 30 + 8
             // + 40 = 96, the last child sits at 10 + 8 + 30 + 8 = 56, and the height is the
             // tallest visible child, 6. The arranged height of 50 is then given to every child.
             Add(s, 20.0f, 7.0f)->SetVisible(false);
             Add(s, 30.0f, 6.0f);
             Probe* last = Add(s, 40.0f, 3.0f);
             Size d = s.Measure({Infinity, 50});
             s.Arrange({0, 0, d.width, 50});
             return std::vector<float>{d.width, d.height, last->Bounds().x, last->Bounds().height};
         },
         {96, 6, 56, 50}},
        {"a vertical stack keeps desired heights even when squeezed",
         [] {
             Stack s;
             s.SetVertical(true);
             Probe* a = Add(s, 10.0f, 30.0f);
             Probe* b = Add(s, 20.0f, 40.0f);
             // Squeezed into 50, the children keep 30 and 40, so b starts at 30. The desired
             // height stays 70, and each child stretches to the full width of 100.
             LaidOut(s, {100, 50}, {100, 50});
             return std::vector<float>{a->Bounds().width, b->Bounds().y, b->Bounds().height,
                                       s.DesiredSize().height};
         },
         {100, 30, 40, 70}},
        {"a border with padding 4 and no children",
         [] {
             Border b;
             b.SetPadding({4, 4, 4, 4});
             Size d = b.Measure({100, 100});
             return std::vector<float>{d.width, d.height};
         },
         {8, 8}},
        {"a border places its children inside the padding",
         [] {
             Border b;
             // The numbers read the padding as left, top, right, bottom. The desired size is 10 +
             // 1 + 3 = 14 by 10 + 2 + 4 = 16. In 50 x 50 the child sits at 1,2 with size 50 - 4 =
             // 46 by 50 - 6 = 44.
             b.SetPadding({1, 2, 3, 4});
             Probe* c = Add(b, 10.0f, 10.0f);
             Size d = b.Measure({100, 100});
             b.Arrange({0, 0, 50, 50});
             Rect r = c->Bounds();
             return std::vector<float>{d.width, d.height, r.x, r.y, r.width, r.height};
         },
         {14, 16, 1, 2, 46, 44}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Float vectors are compared exactly, so each expected value must come out exactly as
        // written.
        EXPECT_EQ(c.run(), c.expected);
    }
}

TEST(Containers, TrackSizingAtInfiniteWidthIgnoresStarTracksWithoutWeight) {
    // A weight-0 star gets 0 even with 40 of content. The weight-2 star gets its own content size,
    // 10.
    std::vector<float> sizes = SizeTracks({StarTrack(0), StarTrack(2)}, {40, 10}, Infinity, 0);
    EXPECT_EQ(sizes, (std::vector<float>{0, 10}));
}

TEST(Containers, GridForgetsTheCellOfARemovedChild) {
    Grid g;
    g.SetColumns({PixelTrack(10), PixelTrack(20)});
    Widget* placed = g.AddChild(std::make_unique<Probe>(), 0, 1);
    // RemoveChild hands back ownership, and reset frees the child. The next child may then be
    // allocated at the same address. x = 0 shows the freed child's placement in column 1 is not
    // applied to it.
    auto out = g.RemoveChild(placed);
    out.reset();
    // Whatever address the new child gets, it starts in the first cell.
    Probe* fresh = Add(g);
    LaidOut(g, {30, 10}, {30, 10});
    EXPECT_EQ(fresh->Bounds().x, 0);
}

TEST(Containers, BorderTakesPointerInputOnlyWithABackground) {
    Widget root;
    Border* border = Add<Border>(root);
    root.Measure({100, 100});
    root.Arrange({0, 0, 100, 100});
    // Without a background, the border passes the hit through to root even though it covers the
    // point.
    EXPECT_EQ(root.HitTest({50, 50}), &root);
    border->SetBackground(3);
    EXPECT_EQ(root.HitTest({50, 50}), border);

    Grid grid;
    Stack stack;
    OverlayLayer overlay;
    Separator separator;
    // Each of these containers reports no hit-test visibility of its own.
    for (Widget* w : std::initializer_list<Widget*>{&grid, &stack, &overlay, &separator})
        EXPECT_FALSE(w->IsHitTestVisible()) << w->TypeName();
}

TEST(Containers, BorderPaintsThemeBackgroundAndAnOutlineOfAtLeastOneDevicePixel) {
    Host host;
    Theme theme;
    theme.cardBackground = {1, 0, 0, 1};
    host.SetTheme(theme);
    Border* border = host.SetRoot(std::make_unique<Border>());
    border->SetBackground(3);
    border->SetBorder(9, 0.25f, {0, 0, 1, 1});
    border->Arrange({0, 0, 20, 10});

    // At scale 2 the recorded numbers read as hundredths of a DIP: 20 x 10 becomes 2000,1000. The
    // 0.25 stroke is raised to one device pixel, which is 0.5 DIP, so it records as w50.
    RecordingCanvas canvas(2);
    border->Render(canvas);
    EXPECT_EQ(canvas.calls[1], "FillRect 0,0,2000,1000");
    EXPECT_EQ(canvas.calls[2], "StrokeRect 0,0,2000,1000 w50");
    // The fill color comes from the theme's cardBackground and the stroke color from SetBorder, in
    // that order.
    EXPECT_EQ(canvas.colors, (std::vector<Color>{{1, 0, 0, 1}, {0, 0, 1, 1}}));

    border->SetCornerRadius(3);
    canvas.calls.clear();
    border->Render(canvas);
    // With a corner radius set, both the fill and the stroke switch to their rounded forms.
    EXPECT_EQ(canvas.calls[1], "FillRoundedRect 0,0,2000,1000 r3");
    EXPECT_EQ(canvas.calls[2], "StrokeRoundedRect");
}

TEST(Containers, OverlayPlacesOnlyChildrenWithAPlacement) {
    OverlayLayer layer;
    Probe* placed = layer.AddChild(std::make_unique<Probe>(5.0f, 5.0f), Rect{10, 20, 30, 40});
    Probe* loose = Add(layer, 5.0f, 5.0f);
    // The layer itself desires nothing. Only the placed child is measured, once, and the loose
    // child is never measured.
    EXPECT_EQ(layer.Measure({100, 100}), (Size{0, 0}));
    layer.Arrange({0, 0, 100, 100});
    EXPECT_EQ(placed->Bounds(), (Rect{10, 20, 30, 40}));
    EXPECT_EQ(placed->measures, 1);
    EXPECT_EQ(loose->measures, 0);

    // A changed placement takes effect at the next Arrange.
    layer.SetPlacement(placed, {0, 0, 8, 8});
    layer.Measure({100, 100});
    layer.Arrange({0, 0, 100, 100});
    EXPECT_EQ(placed->Bounds(), (Rect{0, 0, 8, 8}));
}

TEST(Containers, SeparatorIsOneLineThick) {
    const struct {
        bool vertical;
        Size available;
        Size desired;
    } cases[] = {{true, {50, Infinity}, {1, 0}},
                 {true, {50, 30}, {1, 30}},
                 {false, {Infinity, 9}, {0, 1}},
                 {false, {200, 9}, {200, 1}}};
    for (const auto& c : cases) {
        Separator s;
        s.SetVertical(c.vertical);
        EXPECT_EQ(s.Measure(c.available), c.desired);
    }

    Separator s;
    s.SetVertical(true);
    s.Arrange({0, 0, 4, 10});
    EXPECT_EQ(s.Role(), Role::Separator);
    // The same separator is drawn at two scales. At scale 2 one line is 1 DIP, recorded as 100. At
    // scale 0.5 one device pixel is 2 DIPs, recorded as 200.
    RecordingCanvas hiDpi(2), lowDpi(0.5f);
    s.Render(hiDpi);
    s.Render(lowDpi);
    EXPECT_EQ(hiDpi.calls[1], "FillRect 0,0,100,1000");  // one DIP is two device pixels
    EXPECT_EQ(lowDpi.calls[1], "FillRect 0,0,200,1000"); // one device pixel is two DIPs
}
