/*
 * Tests the widget core through its public calls: layout by Measure then Arrange, hit testing,
 * painting into a recording canvas, tree edits with their attach and detach hooks, links, widget
 * timers and the accessibility walk. Probe widgets report a content size given at construction and
 * count their measure and arrange calls, which the cache test reads. Most trees are built bare,
 * but the attach and timer tests hang theirs under a Host, because a widget outside a host has no
 * host pointer and gets no timer. Bounds are set, by a layout pass or a direct Arrange, before any
 * hit test or render reads them.
 */
#include "test_widgets.h"

#include "support/access_walk.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TestWidgets;

namespace {

// Passed to SetWidth or SetHeight, NaN leaves that size to the content.
constexpr float Auto = NAN;

// One row per case: the Probe is measured against available, and the result must equal desired,
// which includes the margins; it is then arranged in slot and its bounds must equal bounds, which
// exclude them.
struct LayoutCase {
    const char* name;
    float width, height; // explicit size, NaN for automatic
    float minW, maxW;
    Thickness margin;
    Alignment h, v;
    Size content; // what OnMeasure reports
    Size available;
    Rect slot;
    Size desired;
    Rect bounds;
};

} // namespace

TEST(WidgetLayout, MeasureAndArrangeFollowSizesLimitsMarginsAndAlignment) {
    const Alignment S = Alignment::Stretch, St = Alignment::Start, C = Alignment::Center, E = Alignment::End;
    // Worked row, "end alignment on both axes": with margin {1, 2, 3, 4} and content 20 x 10, the
    // desired size is 20+1+3 by 10+2+4 = 24 x 16; in a 100 x 50 slot the widget ends 3 from the
    // right and 4 from the bottom, so x = 100-3-20 = 77 and y = 50-4-10 = 36. In "centred between
    // margins" the 80 wide inner slot starts at 7+10 = 17, and centring 40 in it gives 17+20 = 37.
    const LayoutCase cases[] = {
        {"min wins over a smaller max, also for an explicit width",
         100,
         Auto,
         150,
         120,
         {},
         S,
         S,
         {10, 10},
         {500, 500},
         {0, 0, 500, 500},
         {150, 10},
         {0, 0, 150, 500}},
        {"explicit width is capped by the maximum",
         300,
         Auto,
         0,
         200,
         {},
         S,
         S,
         {10, 10},
         {500, 500},
         {0, 0, 500, 500},
         {200, 10},
         {0, 0, 200, 500}},
        {"explicit width is raised to the minimum",
         20,
         20,
         50,
         Infinity,
         {},
         St,
         St,
         {0, 0},
         {500, 500},
         {0, 0, 500, 500},
         {50, 20},
         {0, 0, 50, 20}},
        {"centred between margins",
         Auto,
         Auto,
         0,
         Infinity,
         {10, 0, 10, 0},
         C,
         S,
         {40, 5},
         {100, 100},
         {7, 0, 100, 100},
         {60, 5},
         {37, 0, 40, 100}},
        {"stretch with an explicit width sits at the left edge",
         50,
         Auto,
         0,
         Infinity,
         {},
         S,
         S,
         {0, 0},
         {100, 100},
         {3, 0, 100, 100},
         {50, 0},
         {3, 0, 50, 100}},
        {"end alignment on both axes",
         Auto,
         Auto,
         0,
         Infinity,
         {1, 2, 3, 4},
         E,
         E,
         {20, 10},
         {100, 100},
         {0, 0, 100, 50},
         {24, 16},
         {77, 36, 20, 10}},
        {"content larger than the slot is cut to it",
         Auto,
         Auto,
         0,
         Infinity,
         {},
         St,
         St,
         {300, 300},
         {100, 100},
         {0, 0, 100, 100},
         {300, 300},
         {0, 0, 100, 100}},
        {"margins wider than the slot leave nothing",
         Auto,
         Auto,
         0,
         Infinity,
         {60, 0, 60, 0},
         S,
         S,
         {0, 0},
         {100, 100},
         {0, 0, 100, 100},
         {120, 0},
         {60, 0, 0, 100}},
        {"NaN content counts as the minimum",
         Auto,
         Auto,
         5,
         Infinity,
         {},
         St,
         St,
         {NAN, 3},
         {100, 100},
         {0, 0, 100, 100},
         {5, 3},
         {0, 0, 5, 3}},
        {"NaN and infinite available sizes",
         Auto,
         Auto,
         0,
         Infinity,
         {},
         St,
         St,
         {30, 40},
         {NAN, Infinity},
         {0, 0, 100, 100},
         {30, 40},
         {0, 0, 30, 40}},
    };
    // Only the width limits vary across the rows; every row uses a minimum height of 0 and an
    // unbounded maximum height.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Probe w(c.content.width, c.content.height);
        w.SetWidth(c.width);
        w.SetHeight(c.height);
        w.SetMinSize(c.minW, 0);
        w.SetMaxSize(c.maxW, Infinity);
        w.SetMargin(c.margin);
        w.SetHorizontalAlignment(c.h);
        w.SetVerticalAlignment(c.v);
        Size d = w.Measure(c.available);
        EXPECT_EQ(d, c.desired);
        w.Arrange(c.slot);
        EXPECT_EQ(w.Bounds(), c.bounds);
    }
}

TEST(WidgetLayout, UnchangedConstraintsHitTheCacheAndInvalidationReachesTheAncestors) {
    Widget root;
    Widget* mid = Add<Widget>(root);
    Probe* leaf = Add(*mid, 10.0f, 10.0f);

    // The repeated Measure and Arrange with the same size must be served from the cache: the leaf
    // still counts one call of each.
    root.Measure({100, 100});
    root.Arrange({0, 0, 100, 100});
    root.Measure({100, 100});
    root.Arrange({0, 0, 100, 100});
    EXPECT_EQ(leaf->measures, 1);
    EXPECT_EQ(leaf->arranges, 1);

    // A different available height is a new constraint, so the leaf is measured again even though
    // nothing else changed.
    root.Measure({100, 90});
    EXPECT_EQ(leaf->measures, 2);

    // Invalidating the leaf must mark every ancestor too, or the root would serve its cached size
    // and never reach the leaf.
    leaf->InvalidateLayout();
    EXPECT_FALSE(root.IsMeasureValid());
    EXPECT_FALSE(mid->IsArrangeValid());
    root.Measure({100, 90});
    root.Arrange({0, 0, 100, 90});
    EXPECT_EQ(leaf->measures, 3);
    EXPECT_EQ(leaf->arranges, 2);
}

TEST(WidgetLayout, HiddenWidgetsMeasureZero) {
    Widget root;
    Probe* a = Add(root, 30.0f, 10.0f);
    Add(root, 20.0f, 50.0f)->SetVisible(false);
    // The hidden child's height of 50 does not count, so the root takes its size from the visible
    // child only.
    EXPECT_EQ(root.Measure({100, 100}), (Size{30, 10}));
    a->SetVisible(false);
    EXPECT_EQ(root.Measure({100, 100}), (Size{0, 0}));
}

TEST(WidgetHitTest, EdgesChildrenAndPassThrough) {
    Widget root;
    Probe* under = Add(root);
    Probe* over = Add(root);
    Probe* outside = Add(root);
    Probe* hidden = Add(root);
    Widget* decorative = Add<Widget>(*over);
    // This child is not hit-testable, so a hit inside "over" must return "over" itself and not
    // this child.
    decorative->SetHitTestVisible(false);
    root.Measure({100, 100});
    root.Arrange({0, 0, 100, 100});
    under->Arrange({0, 0, 50, 50});
    over->Arrange({20, 20, 50, 50});
    outside->Arrange({90, 90, 50, 50}); // reaches beyond the root
    // Covers the whole root, but once hidden it must never be hit, so the cases below never return
    // it.
    hidden->Arrange({0, 0, 100, 100});
    hidden->SetVisible(false);

    struct {
        Point p;
        Widget* expected;
    } cases[] = {
        {{10, 10}, under},      {{30, 30}, over},  // the later child is on top
        {{69.99f, 30}, over},   {{70, 30}, &root}, // the right edge itself misses
        {{30, 69.5f}, over},    {{30, 70}, &root}, // so does the bottom edge
        {{95, 95}, outside},    {{100, 50}, nullptr},
        {{-0.01f, 5}, nullptr}, {{120, 120}, nullptr}, // outside the root, even though a child extends there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(root.HitTest(c.p), c.expected);
    }
}

TEST(WidgetRender, PaintsInTreeOrderWithTranslationOpacityAndClip) {
    Widget root;
    Probe* a = Add(root);
    Probe* b = Add(root);
    Add(root)->SetVisible(false);
    Add(root)->SetOpacity(0);
    a->Arrange({5, 6, 10, 10});
    a->SetOpacity(0.5f);
    b->Arrange({1, 2, 30, 40});
    b->SetClipToBounds(true);

    RecordingCanvas canvas;
    root.Render(canvas);
    // The recorded numbers read as hundredths: the offset (5, 6) shows as 500,600, opacity 0.5 as
    // 50, and the clip is 30 x 40 at the widget's own origin. The hidden child and the one at
    // opacity 0 push nothing at all.
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"PushTransform 0,0,0,0", "PushTransform 500,600,0,0",
                                                      "PushOpacity 50", "PopOpacity", "PopTransform",
                                                      "PushTransform 100,200,0,0", "PushClip 0,0,3000,4000",
                                                      "PopClip", "PopTransform", "PopTransform"}));
}

TEST(WidgetTree, InsertAndRemoveKeepOneParentAndReportMisses) {
    Widget a, b;
    Widget* first = Add<Widget>(a);
    Widget* second = a.InsertChild(0, std::make_unique<Widget>());
    // An index past the end appends, so this child lands last.
    Widget* last = a.InsertChild(99, std::make_unique<Widget>());
    ASSERT_EQ(a.Children().size(), 3u);
    EXPECT_EQ(a.Children()[0].get(), second);
    EXPECT_EQ(a.Children()[1].get(), first);
    EXPECT_EQ(a.Children()[2].get(), last);
    // An empty pointer is refused and reported by a null result.
    EXPECT_EQ(a.AddChild(std::unique_ptr<Widget>()), nullptr);

    // Removing from a widget that is not the parent finds nothing and leaves the tree as it was.
    EXPECT_EQ(b.RemoveChild(first), nullptr);
    std::unique_ptr<Widget> taken = a.RemoveChild(first);
    ASSERT_EQ(taken.get(), first);
    EXPECT_EQ(first->Parent(), nullptr);
    EXPECT_EQ(a.Children().size(), 2u);
    EXPECT_EQ(b.AddChild(std::move(taken)), first);
    EXPECT_EQ(first->Parent(), &b);
}

namespace {
// Logs each attach and detach hook it receives, so the test can check the order in which a subtree
// is told.
class AttachLog : public Widget {
public:
    AttachLog(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void OnAttached() override { log.push_back("attach " + name); }
    void OnDetached() override { log.push_back("detach " + name); }
    std::string name;
    std::vector<std::string>& log;
};
} // namespace

TEST(WidgetTree, AttachingTellsDescendantsFirstAndSetsTheHostEverywhere) {
    std::vector<std::string> log;
    Host host;
    host.SetRoot(std::make_unique<Widget>());
    auto branch = std::make_unique<AttachLog>("branch", log);
    Widget* leaf = branch->AddChild(std::make_unique<AttachLog>("leaf", log));
    Widget* b = host.Root()->AddChild(std::move(branch));
    // Both hooks run leaf first, on attach and on detach alike, and the host pointer reaches every
    // widget of the added subtree.
    EXPECT_EQ(log, (std::vector<std::string>{"attach leaf", "attach branch"}));
    EXPECT_EQ(leaf->GetHost(), &host);

    log.clear();
    auto removed = host.Root()->RemoveChild(b);
    EXPECT_EQ(log, (std::vector<std::string>{"detach leaf", "detach branch"}));
    EXPECT_EQ(leaf->GetHost(), nullptr);
    EXPECT_EQ(b->GetHost(), nullptr);
}

TEST(WidgetTree, LinkForgetsTheWidgetWhenItIsDestroyed) {
    auto w = std::make_unique<Widget>();
    auto link = w->Link();
    // The widget made here is destroyed at once, but its link lives on and keeps its own serial.
    auto other = std::make_unique<Widget>()->Link();
    EXPECT_EQ(link->widget, w.get());
    EXPECT_NE(link->serial, other->serial);
    // A widget hands out one link object, the same on each call.
    EXPECT_EQ(w->Link(), link);
    w.reset();
    EXPECT_EQ(link->widget, nullptr);
}

TEST(WidgetTimers, LeavingTheHostOrHidingCancelsTheWidgetsTimers) {
    Host host;
    Widget* root = host.SetRoot(std::make_unique<Widget>());
    Widget* hidden = Add<Widget>(*root);
    Widget* removed = Add<Widget>(*root);
    Widget* destroyed = Add<Widget>(*root);
    Widget* kept = Add<Widget>(*root);
    int fired = 0;
    for (Widget* w : {hidden, removed, destroyed, kept})
        EXPECT_NE(w->SetTimer(
                      0, [&] { ++fired; }, false),
                  0u);
    // A widget outside any host gets 0, which is the id that means no timer.
    EXPECT_EQ(Widget().SetTimer(
                  0, [&] { ++fired; }, false),
              0u); // no host, no timer

    hidden->SetVisible(false);
    auto out = root->RemoveChild(removed);
    root->RemoveChild(destroyed).reset();
    // Cancelled timers are gone from the host's table, so only the timer of "kept" remains and
    // only it fires.
    hidden->SetVisible(true); // showing again does not bring timers back
    EXPECT_EQ(host.Timers().Count(), 1u);
    host.RunTimers();
    EXPECT_EQ(fired, 1);
}

// A widget that answers its role through the virtual query, as the toolkit's controls do, is an
// element; a plain container is flattened away and its children stand in its place.
TEST(WidgetAccessibility, RoleFromTheQueryMakesAnElementAndPlainPanesFlatten) {
    // Answers its role by overriding the virtual query, without calling SetRole.
    struct Labelled : Probe {
        Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::Button; }
    };
    Probe root;
    root.SetRole(Role::Group);
    Probe* pane = Add(root);
    Labelled* first = Add<Labelled>(*pane);
    Labelled* second = Add<Labelled>(*pane);
    Add<Labelled>(*pane)->SetVisible(false);
    EXPECT_TRUE(first->IsAccessibleElement());
    EXPECT_FALSE(pane->IsAccessibleElement());
    // The walk lists accessible elements in tree order: the pane is skipped, so both labelled
    // children sit at depth 1 under the root, and the hidden third is left out.
    const auto nodes = TestSupport::WalkAccessible(root);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].widget, &root);
    EXPECT_EQ(nodes[1].widget, first);
    EXPECT_EQ(nodes[2].widget, second);
    EXPECT_EQ(nodes[1].depth, 1);
    EXPECT_EQ(nodes[2].role, Role::Button);
}
