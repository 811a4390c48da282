// The favorites bar on a bare tree: where its items go at each width, what a click of each kind
// asks for, dragging along the bar, the context menu request, the highlight and the hint.
#include "app/window/favorites_bar.h"
#include "app/window/favorites_bar_layout.h"
#include "support/access_walk.h"
#include "widget/core/events.h"
#include "widget/core/host.h"
#include "widget/core/test_widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace App;
using namespace Zembra::Widget;
using TestWidgets::RecordingCanvas;

namespace {

// ---- Layout with exact widths ----

TEST(FavoritesBarLayout, ShowsWhatFitsAndPutsTheRestBehindMore) {
    // Names of 62 make items of 100; three take 6 + 100 + 2 + 100 + 2 + 100 = 310.
    const std::vector<float> three(3, 62);
    const struct {
        float width;
        int shown;
        bool more;
    } cases[] = {
        {400, 3, false}, // 304 of items fit in 388
        {316, 3, false}, // exactly width - 12
        {315, 2, true},  // one short: the third would end at 306, past 315 - 36
        {250, 2, true},  // the second ends at 208, within 214
        {244, 2, true},  // ... and exactly at 208
        {243.5f, 1, true}, // 208 > 207.5: only the first
        {243, 1, true},
        {142, 1, true},  // the first ends at 106 = 142 - 36
        {141, 0, true},  // not even the first
        {20, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const FavoritesBarLayout l = LayOutFavoritesBar(three, c.width);
        EXPECT_EQ(l.ShownCount(), c.shown);
        EXPECT_EQ(l.HasMore(), c.more);
        float x = 6;
        for (const Rect& r : l.items) {
            EXPECT_EQ(r.x, x);
            EXPECT_EQ(r.y, 3);
            EXPECT_EQ(r.width, 100);
            EXPECT_EQ(r.height, 26);
            x += 102;
        }
        if (c.more) {
            EXPECT_EQ(l.more.x, std::max(c.width - 34, 6.0f));
            EXPECT_EQ(l.more.y, 3);
            EXPECT_EQ(l.more.width, 28);
            EXPECT_EQ(l.more.height, 26);
        } else {
            EXPECT_EQ(l.more.width, 0);
        }
    }
}

TEST(FavoritesBarLayout, ItemWidthsRoundTheNameUpAndAddRoomForTheIcon) {
    const FavoritesBarLayout l = LayOutFavoritesBar({10.2f, 0, 160}, 1000);
    ASSERT_EQ(l.ShownCount(), 3);
    EXPECT_EQ(l.items[0].width, 49);
    EXPECT_EQ(l.items[1].width, 38);
    EXPECT_EQ(l.items[2].width, 198);
    EXPECT_EQ(l.items[1].x, 6 + 49 + 2);
    EXPECT_EQ(l.items[2].x, 6 + 49 + 2 + 38 + 2);
    EXPECT_TRUE(LayOutFavoritesBar({}, 100).items.empty());
    EXPECT_FALSE(LayOutFavoritesBar({}, 100).HasMore());
}

// ---- The widget ----

struct Recorder : FavoritesBarHost {
    std::vector<std::string> calls;
    std::vector<Point> points;
    std::vector<Rect> anchors;
    // When set, a move is carried out on this list and the bar gets it again, as the window does.
    std::vector<std::wstring>* list = nullptr;
    FavoritesBar* bar = nullptr;

    void FavoriteOpen(int index, bool inNewTab) override {
        calls.push_back("open " + std::to_string(index) + (inNewTab ? " new tab" : ""));
    }
    void FavoriteContextMenu(int index, Point p) override {
        calls.push_back("menu " + std::to_string(index));
        points.push_back(p);
    }
    void FavoriteMove(int index, int newIndex) override {
        calls.push_back("move " + std::to_string(index) + ">" + std::to_string(newIndex));
        if (!list) return;
        std::wstring item = (*list)[size_t(index)];
        list->erase(list->begin() + index);
        list->insert(list->begin() + newIndex, item);
        bar->SetItems(*list, *list);
    }
    void FavoritesOverflow(int firstHidden, const Rect& anchor) override {
        calls.push_back("more " + std::to_string(firstHidden));
        anchors.push_back(anchor);
    }
};

// Names of one length, so every item has the same width.
std::vector<std::wstring> Names(int n) {
    std::vector<std::wstring> names;
    for (int i = 0; i < n; ++i)
        names.push_back(L"C:\\fav" + std::to_wstring(i));
    return names;
}

// Counts the accessibility events the bar raises, as the window would pass them on.
struct EventHost : Host {
    int structureChanges = 0;
    void RaiseAccessibilityEvent(Widget*, int32_t event, void*) override {
        structureChanges += event == int32_t(AccessibilityEvent::StructureChanged);
    }
};

struct Bar {
    EventHost host;
    Recorder recorder;
    FavoritesBar* bar = nullptr;
    std::vector<std::wstring> items;
    std::vector<std::wstring> iconRequests;

    Bar(float width, int count) : items(Names(count)) {
        bar = host.SetRoot(std::make_unique<FavoritesBar>(recorder));
        bar->SetIconSource([this](const std::wstring& path, int32_t) {
            iconRequests.push_back(path);
            return Bitmap{};
        });
        recorder.bar = bar;
        bar->SetItems(items, items);
        host.Resize({width, 32});
        host.UpdateLayout();
    }
    Rect Item(int i) { return bar->Layout().items[size_t(i)]; }
    Point Centre(int i) { return {Item(i).x + Item(i).width / 2, 16}; }
    void Down(Point p, uint8_t button = 1, uint8_t modifiers = 0) {
        host.PointerMove(PointerEvent{p, 0, modifiers, 0});
        host.PointerDown(PointerEvent{p, button, modifiers, 1});
    }
    void Move(Point p) { host.PointerMove(PointerEvent{p, 0, 0, 0}); }
    void Up(Point p, uint8_t button = 1) { host.PointerUp(PointerEvent{p, button, 0, 0}); }
    void Click(Point p, uint8_t button = 1, uint8_t modifiers = 0) {
        Down(p, button, modifiers);
        Up(p, button);
    }
    std::vector<std::string> Paint() {
        RecordingCanvas canvas;
        bar->Render(canvas);
        return canvas.calls;
    }
};

size_t CountOf(const std::vector<std::string>& calls, const std::string& prefix) {
    return size_t(std::count_if(calls.begin(), calls.end(),
                                [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

TEST(FavoritesBar, ShownCountFallsWithTheWidthAndMoreStartsAtTheFirstHidden) {
    Bar b(2000, 8);
    ASSERT_EQ(b.bar->Layout().ShownCount(), 8);
    EXPECT_FALSE(b.bar->Layout().HasMore());
    const float item = b.Item(0).width;
    int previous = 8;
    // The width that holds exactly k items beside the "More" button, and one DIP less.
    for (int k = 7; k >= 1; --k) {
        SCOPED_TRACE(k);
        const float exact = 6 + float(k) * item + float(k - 1) * 2 + 36;
        for (const float width : {exact, exact - 1}) {
            b.host.Resize({width, 32});
            b.host.UpdateLayout();
            const int expected = width == exact ? k : k - 1;
            EXPECT_EQ(b.bar->Layout().ShownCount(), expected);
            EXPECT_LE(b.bar->Layout().ShownCount(), previous);
            previous = b.bar->Layout().ShownCount();
            ASSERT_TRUE(b.bar->Layout().HasMore());
            const Rect more = b.bar->Layout().more;
            EXPECT_EQ(more.x, width - 34);
            // The button asks for the favorites from the first hidden one on, under itself.
            b.recorder.calls.clear();
            b.recorder.anchors.clear();
            b.Click({more.x + 14, 16});
            ASSERT_EQ(b.recorder.calls, std::vector<std::string>{"more " + std::to_string(expected)});
            EXPECT_EQ(b.recorder.anchors[0].x, more.x);
            EXPECT_EQ(b.recorder.anchors[0].width, 28);
        }
    }
}

// The empty bar's hint follows the bar's width: cut while narrow, whole once there is room.
TEST(FavoritesBar, TheHintFollowsTheBarsWidth) {
    Bar b(100, 0);
    b.Paint();
    ASSERT_TRUE(b.bar->HintForTesting());
    const float natural = b.bar->HintForTesting().NaturalWidth();
    ASSERT_GT(natural, 72.0f) << "the hint is cut at 100";
    EXPECT_LE(b.bar->HintForTesting().Size().width, 72.5f);
    b.host.Resize({natural + 100, 32});
    b.host.UpdateLayout();
    b.Paint();
    EXPECT_GE(b.bar->HintForTesting().Size().width, natural - 0.5f);
    b.host.Resize({100, 32});
    b.host.UpdateLayout();
    b.Paint();
    EXPECT_LE(b.bar->HintForTesting().Size().width, 72.5f);
}

TEST(FavoritesBar, ZonesCarryEachItemsPathAndHiddenOnesAreEmpty) {
    Bar b(2000, 3);
    const float item = b.Item(0).width;
    b.host.Resize({6 + 2 * item + 2 + 36, 32});
    b.host.UpdateLayout();
    ASSERT_EQ(b.bar->Layout().ShownCount(), 2);
    // The "More" zone first, then one per favorite.
    const auto& children = b.bar->Children();
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0]->ToolTipText(), L"More favorites");
    EXPECT_EQ(children[0]->Bounds().x, b.bar->Layout().more.x);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Widget& zone = *children[size_t(i) + 1];
        EXPECT_STREQ(zone.TypeName(), "FavoritesBarZone");
        EXPECT_EQ(zone.ToolTipText(), b.items[size_t(i)]);
        if (i < 2) {
            EXPECT_EQ(zone.Bounds().x, b.Item(i).x);
            EXPECT_EQ(zone.Bounds().width, item);
        } else {
            EXPECT_EQ(zone.Bounds().width, 0);
        }
    }
    // The tooltip under the pointer is the zone's: the full path.
    Widget* hit = b.host.HitTest(b.Centre(1));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->ToolTipText(), b.items[1]);
    // Fewer favorites: fewer zones.
    b.bar->SetItems(Names(1), Names(1));
    EXPECT_EQ(b.bar->Children().size(), 2u);
}

TEST(FavoritesBar, LongNamesAreCutSoTheItemStaysAtMostTheMaximum) {
    Bar b(3000, 0);
    const std::wstring longName(200, L'w');
    b.bar->SetItems({L"C:\\" + longName, L"C:\\a"}, {longName, L"a"});
    b.host.UpdateLayout();
    // Cut with an ellipsis within the maximum, so it ends close to it.
    EXPECT_LE(b.bar->Layout().items[0].width, FavoritesBarLayout::MaxNameWidth + 38);
    EXPECT_GE(b.bar->Layout().items[0].width, FavoritesBarLayout::MaxNameWidth + 38 - 20);
    EXPECT_LT(b.bar->Layout().items[1].width, 80);
    EXPECT_GT(b.bar->Layout().items[1].width, 38);
}

TEST(FavoritesBar, ClickKindsAskForTheRightOpening) {
    const struct {
        uint8_t button;
        uint8_t modifiers;
        const char* expected;
    } cases[] = {
        {1, 0, "open 1"},
        {1, Modifiers::Ctrl, "open 1 new tab"},
        {3, 0, "open 1 new tab"},
        {1, Modifiers::Shift, "open 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Bar b(2000, 3);
        b.Click(b.Centre(1), c.button, c.modifiers);
        EXPECT_EQ(b.recorder.calls, std::vector<std::string>{c.expected});
    }
}

TEST(FavoritesBar, ReleaseElsewhereOrOnTheEmptyPartOpensNothing) {
    Bar b(2000, 3);
    b.Down(b.Centre(0));
    b.Up({b.Centre(0).x, 56}); // released below the bar
    b.Click({1500, 16});              // the empty part
    b.Down({1500, 16});
    b.Up(b.Centre(2));                // pressed on nothing, released on an item
    EXPECT_TRUE(b.recorder.calls.empty());
}

TEST(FavoritesBar, RightClickAsksForTheMenuOfTheItemOrTheBar) {
    Bar b(2000, 3);
    b.host.Resize({2000, 32});
    b.Click(b.Centre(2), 2);
    EXPECT_EQ(b.bar->ContextItem(), 2);
    b.bar->SetContextItem(-1);
    b.Click({1500, 10}, 2);
    EXPECT_EQ(b.recorder.calls, (std::vector<std::string>{"menu 2", "menu -1"}));
    EXPECT_EQ(b.recorder.points[1].x, 1500);
    EXPECT_EQ(b.recorder.points[1].y, 10);
    EXPECT_EQ(b.bar->ContextItem(), -1);
}

TEST(FavoritesBar, DraggingRightPastTheNextCentreMovesItOnePlaceAndOpensNothing) {
    Bar b(2000, 4);
    b.recorder.list = &b.items;
    const Point start = b.Centre(1);
    b.Down(start);
    b.Move({start.x + 5, start.y}); // under the threshold: no drag yet
    EXPECT_FALSE(b.bar->Dragging());
    b.Move({b.Centre(2).x - 1, 16}); // dragging, but not past the next centre
    EXPECT_TRUE(b.bar->Dragging());
    EXPECT_TRUE(b.recorder.calls.empty());
    b.Move({b.Centre(2).x + 1, 16});
    EXPECT_EQ(b.recorder.calls, std::vector<std::string>{"move 1>2"});
    EXPECT_EQ(b.bar->Pressed(), 2);
    EXPECT_EQ(b.items, (std::vector<std::wstring>{L"C:\\fav0", L"C:\\fav2", L"C:\\fav1", L"C:\\fav3"}));
    b.Up({b.Centre(2).x + 1, 16});
    EXPECT_EQ(b.recorder.calls, std::vector<std::string>{"move 1>2"});
    EXPECT_FALSE(b.bar->Dragging());
}

TEST(FavoritesBar, DraggingLeftMovesToTheNewPlaceStepByStep) {
    // Item 2 dragged to the first place: two moves, each to the neighbour's index.
    Bar b(2000, 4);
    b.recorder.list = &b.items;
    b.Down(b.Centre(2));
    b.Move({b.Centre(1).x - 1, 16});
    EXPECT_EQ(b.items, (std::vector<std::wstring>{L"C:\\fav0", L"C:\\fav2", L"C:\\fav1", L"C:\\fav3"}));
    b.Move({b.Item(0).x + 2, 16});
    EXPECT_EQ(b.recorder.calls, (std::vector<std::string>{"move 2>1", "move 1>0"}));
    EXPECT_EQ(b.items, (std::vector<std::wstring>{L"C:\\fav2", L"C:\\fav0", L"C:\\fav1", L"C:\\fav3"}));
    b.Up({b.Item(0).x + 2, 16});
    EXPECT_EQ(b.recorder.calls.size(), 2u);
}

TEST(FavoritesBar, OnlyThePrimaryButtonDragsAndCaptureLossEndsTheDrag) {
    Bar b(2000, 3);
    b.Down(b.Centre(0), 3);
    b.Move(b.Centre(2));
    b.Up(b.Centre(2), 3);
    EXPECT_TRUE(b.recorder.calls.empty());

    b.Down(b.Centre(0));
    b.Move({b.Centre(0).x + 10, 16});
    EXPECT_TRUE(b.bar->Dragging());
    b.bar->OnCaptureLost();
    EXPECT_FALSE(b.bar->Dragging());
    EXPECT_EQ(b.bar->Pressed(), -1);
}

TEST(FavoritesBar, HighlightFollowsTheCurrentFavorite) {
    Bar b(2000, 3);
    auto outlines = [&] { return CountOf(b.Paint(), "StrokeRoundedRect"); };
    EXPECT_EQ(outlines(), 0u);
    b.bar->SetCurrent(1);
    EXPECT_EQ(b.bar->Current(), 1);
    auto calls = b.Paint();
    EXPECT_EQ(CountOf(calls, "StrokeRoundedRect"), 1u);
    EXPECT_EQ(CountOf(calls, "FillRoundedRect " + RecordingCanvas::R(b.Item(1))), 1u);
    b.bar->SetCurrent(7); // not a favorite's index
    EXPECT_EQ(b.bar->Current(), -1);
    EXPECT_EQ(outlines(), 0u);
    b.bar->SetCurrent(2);
    b.bar->SetItems(Names(2), Names(2)); // the current one is gone
    EXPECT_EQ(b.bar->Current(), -1);
}

TEST(FavoritesBar, PaintsEachShownItemWithItsOwnIconAndMoreWithChevrons) {
    Bar b(2000, 3);
    const float item = b.Item(0).width;
    b.host.Resize({6 + 2 * item + 2 + 36, 32});
    b.host.UpdateLayout();
    b.iconRequests.clear();
    const auto calls = b.Paint();
    EXPECT_EQ(CountOf(calls, "DrawTextLayout"), 2u);
    EXPECT_EQ(CountOf(calls, "DrawIconGlyph"), 2u);
    EXPECT_EQ(b.iconRequests, (std::vector<std::wstring>{L"C:\\fav0", L"C:\\fav1"}));
}

TEST(FavoritesBar, WithoutFavoritesOnlyTheHintShows) {
    Bar b(800, 0);
    const auto calls = b.Paint();
    EXPECT_EQ(CountOf(calls, "DrawTextLayout"), 1u);
    EXPECT_EQ(CountOf(calls, "FillRoundedRect"), 0u);
    EXPECT_EQ(CountOf(calls, "DrawIconGlyph"), 0u);
    b.Click({100, 16});
    EXPECT_TRUE(b.recorder.calls.empty());
    b.Click({100, 16}, 2);
    EXPECT_EQ(b.recorder.calls, std::vector<std::string>{"menu -1"});
}

// A screen reader finds the bar as a toolbar of buttons named after the folders, in order, with the
// full path as help text; the ones behind "More" have no bounds, and "More" comes last. Invoking a
// button does what a plain click on it does.
TEST(FavoritesBar, ReadersSeeAToolbarOfFavoriteButtonsThatOpenAsAClickDoes) {
    const std::vector<std::wstring> paths = {L"C:\\a\\Music", L"D:\\Work", L"C:\\Zed"};
    const std::vector<std::wstring> names = {L"Music", L"Work", L"Zed"};
    Bar b(2000, 0);
    b.bar->SetItems(paths, names);
    b.host.UpdateLayout();
    const float item = b.Item(0).width;
    const struct {
        float width;
        int shown;
    } cases[] = {{2000, 3}, {6 + 2 * item + 2 + 36, 2}, {100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        b.host.Resize({c.width, 32});
        b.host.UpdateLayout();
        ASSERT_EQ(b.bar->Layout().ShownCount(), c.shown);
        const bool more = c.shown < 3;
        const auto nodes = TestSupport::WalkAccessible(*b.bar);
        SCOPED_TRACE(TestSupport::DescribeAccessible(nodes));
        ASSERT_EQ(nodes.size(), 1u + 3u + (more ? 1u : 0u));
        EXPECT_EQ(nodes[0].role, Role::ToolBar);
        EXPECT_EQ(nodes[0].name, L"Favorites");
        for (int i = 0; i < 3; ++i) {
            const auto& node = nodes[size_t(i) + 1];
            EXPECT_EQ(node.widget, b.bar);
            EXPECT_EQ(node.role, Role::Button);
            EXPECT_EQ(node.name, names[size_t(i)]);
            AccessItemInfo info;
            ASSERT_TRUE(b.bar->GetItemInfo(node.item, info));
            EXPECT_EQ(info.helpText, paths[size_t(i)]);
            EXPECT_TRUE(info.supportsInvoke);
            if (i < c.shown) {
                EXPECT_EQ(info.bounds.x, b.Item(i).x);
                EXPECT_EQ(info.bounds.width, b.Item(i).width);
                EXPECT_EQ(b.bar->ItemAtPoint(b.Centre(i)), node.item);
            } else {
                EXPECT_EQ(info.bounds.width, 0);
            }
            b.recorder.calls.clear();
            EXPECT_TRUE(b.bar->InvokeItem(node.item));
            EXPECT_EQ(b.recorder.calls, std::vector<std::string>{"open " + std::to_string(i)});
        }
        if (!more) continue;
        const auto& button = nodes.back();
        EXPECT_EQ(button.role, Role::Button);
        EXPECT_EQ(button.name, L"More favorites");
        AccessItemInfo info;
        ASSERT_TRUE(b.bar->GetItemInfo(button.item, info));
        EXPECT_EQ(info.bounds.x, b.bar->Layout().more.x);
        EXPECT_EQ(info.bounds.width, 28);
        b.recorder.calls.clear();
        b.recorder.anchors.clear();
        EXPECT_TRUE(b.bar->InvokeItem(button.item));
        EXPECT_EQ(b.recorder.calls, std::vector<std::string>{"more " + std::to_string(c.shown)});
        ASSERT_EQ(b.recorder.anchors.size(), 1u);
        EXPECT_EQ(b.recorder.anchors[0].x, b.bar->Layout().more.x);
    }
}

// Readers are told when the buttons change: a new list, and "More" coming or going with the width.
TEST(FavoritesBar, ReadersAreToldWhenTheButtonsChange) {
    Bar b(2000, 3);
    const float item = b.Item(0).width;
    // Reordered: the same number of buttons, so the change is the bar's alone to announce.
    std::vector<std::wstring> reordered(b.items.rbegin(), b.items.rend());
    const int before = b.host.structureChanges;
    b.bar->SetItems(reordered, reordered);
    EXPECT_EQ(b.host.structureChanges, before + 1);
    b.bar->SetItems(Names(2), Names(2));
    b.host.UpdateLayout();
    const int laidOut = b.host.structureChanges;
    b.host.Resize({6 + item + 36, 32});
    b.host.UpdateLayout();
    ASSERT_TRUE(b.bar->Layout().HasMore());
    EXPECT_GT(b.host.structureChanges, laidOut);
    EXPECT_EQ(b.bar->ItemCount(0), 3u);
}

} // namespace
