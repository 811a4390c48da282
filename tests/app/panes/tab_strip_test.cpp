// The tab strip on a bare tree: tab widths and hit tests, selection on press, dragging, closing,
// context requests and the new-tab button.
#include "app/panes/tab_strip.h"
#include "widget/core/host.h"
#include "widget/core/test_widgets.h"
#include "widget/list/icon_provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace App;
using namespace Zembra::Widget;
using Hit = TabStrip::Hit;
using Kind = TabStrip::HitKind;

namespace {

// No system icons in these tests: a tab draws nothing for its folder icon.
class NoIcons : public List::IIconProvider {
public:
    Bitmap IconForName(std::wstring_view, int32_t) override { return {}; }
    Bitmap FolderIcon(int32_t) override { return {}; }
};

std::vector<TabItem> Tabs(int n) {
    std::vector<TabItem> items;
    for (int i = 0; i < n; ++i)
        items.push_back({L"folder" + std::to_wstring(i), L"C:\\folder" + std::to_wstring(i), false});
    return items;
}

struct Strip {
    Host host;
    TabStrip* strip = nullptr;
    NoIcons icons;
    std::vector<std::string> calls;
    std::vector<Point> contextPoints;

    Strip(float width, int tabs, int active = 0) {
        strip = host.SetRoot(std::make_unique<TabStrip>());
        strip->SetIconProvider(&icons);
        strip->SetTabs(Tabs(tabs), active);
        strip->onSelect = [this](int i) { calls.push_back("select " + std::to_string(i)); };
        strip->onClose = [this](int i) { calls.push_back("close " + std::to_string(i)); };
        strip->onNewTab = [this] { calls.push_back("new"); };
        strip->onMove = [this](int from, int to) {
            calls.push_back("move " + std::to_string(from) + ">" + std::to_string(to));
        };
        strip->onContext = [this](int i, Point p) {
            calls.push_back("context " + std::to_string(i));
            contextPoints.push_back(p);
        };
        host.Resize({width, 34});
        host.UpdateLayout();
    }
    void Down(float x, float y, uint8_t button = 1, int clicks = 1) {
        host.PointerDown(PointerEvent{{x, y}, button, 0, clicks});
    }
    void Move(float x, float y) { host.PointerMove(PointerEvent{{x, y}, 0, 0, 0}); }
    void Up(float x, float y, uint8_t button = 1) { host.PointerUp(PointerEvent{{x, y}, button, 0, 0}); }
    void Click(float x, float y, uint8_t button = 1) {
        Down(x, y, button);
        Up(x, y, button);
    }
};

} // namespace

TEST(TabStrip, TabWidthsShrinkWithMoreTabsBetween34And190) {
    const struct {
        float width;
        int count;
        float expected;
    } cases[] = {
        {400, 0, 190},  // an empty strip measures like one tab
        {400, 1, 190},  // capped
        {400, 3, 118},  // floor((400 - 42 - 4) / 3)
        {300, 4, 63},   // floor((300 - 42 - 6) / 4)
        {200, 10, 34},  // would be 14
        {42, 1, 34},    // nothing left at all
        {1000, 5, 190}, // floor((1000 - 42 - 8) / 5) = 190 exactly
        {998, 5, 189},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " / " + std::to_string(c.count));
        EXPECT_EQ(TabStrip::TabWidthFor(c.width, c.count), c.expected);
    }
}

TEST(TabStrip, HitTestsFindTabsCloseButtonsAndTheNewTabButtonAtSeveralWidths) {
    // 400 DIPs, three tabs of 118: tabs at 6, 126 and 246, "+" at 366; tab 1 is active, so only it
    // has a close button (221..239 by 9..27).
    Strip wide(400, 3, 1);
    const struct {
        Point p;
        Hit hit;
    } wideCases[] = {
        {{6, 5}, {Kind::Tab, 0}},
        {{123.9f, 30.9f}, {Kind::Tab, 0}},
        {{124, 10}, {}}, // the gap
        {{10, 4.9f}, {}},
        {{10, 31}, {}},
        {{130, 10}, {Kind::Tab, 1}},
        {{221, 9}, {Kind::Close, 1}},
        {{238.9f, 26.9f}, {Kind::Close, 1}},
        {{239, 15}, {Kind::Tab, 1}},
        {{230, 8.9f}, {Kind::Tab, 1}},
        {{110, 15}, {Kind::Tab, 0}}, // tab 0 has no close button
        {{366, 5}, {Kind::NewTab, -1}},
        {{393.9f, 30}, {Kind::NewTab, -1}},
        {{394, 10}, {}},
    };
    for (const auto& c : wideCases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        EXPECT_EQ(wide.strip->HitTestAt(c.p), c.hit);
    }
    EXPECT_EQ(wide.strip->TabAt({230, 15}), 1); // a close button belongs to its tab
    EXPECT_EQ(wide.strip->TabAt({380, 15}), -1);

    // Hovering an inactive wide tab shows its close button.
    wide.Move(50, 15);
    EXPECT_EQ(wide.strip->HitTestAt({110, 15}), (Hit{Kind::Close, 0}));

    // 300 DIPs and four tabs of 63: below 76, not even the active tab has a close button.
    Strip narrow(300, 4, 0);
    EXPECT_EQ(narrow.strip->TabWidth(), 63);
    EXPECT_FALSE(narrow.strip->HasCloseButton(0));
    EXPECT_EQ(narrow.strip->HitTestAt({6 + 63 - 14, 15}), (Hit{Kind::Tab, 0}));
    EXPECT_EQ(narrow.strip->HitTestAt({6 + 3 * 65 + 5, 15}), (Hit{Kind::Tab, 3}));
    EXPECT_EQ(narrow.strip->HitTestAt({6 + 4 * 65 + 5, 15}), (Hit{Kind::NewTab, -1}));

    // Many tabs stop at 34 and run past the strip; the ones starting beyond it are not drawn.
    Strip crowded(200, 10, 0);
    std::vector<TabItem> pcTabs(10, TabItem{L"This PC", L"This PC", true});
    crowded.strip->SetTabs(pcTabs, 0);
    EXPECT_EQ(crowded.strip->TabWidth(), 34);
    EXPECT_EQ(crowded.strip->HitTestAt({6 + 5 * 36 + 2, 15}), (Hit{Kind::Tab, 5})); // at 186
    TestWidgets::RecordingCanvas canvas;
    crowded.host.Render(canvas);
    int tabsDrawn = 0;
    for (const std::string& call : canvas.calls)
        if (call == "DrawIconGlyph" || call == "DrawTextLayout") ++tabsDrawn;
    // Tabs 0..5 start inside 200 DIPs, each drawing its glyph (too narrow for a title); then "+".
    EXPECT_EQ(tabsDrawn, 6 + 1);
}

TEST(TabStrip, DragTargetsFollowThePointerInWholeSlots) {
    Strip s(400, 3, 0); // slots of 120 starting at 6
    const struct {
        float x;
        int target;
    } cases[] = {{-50, 0}, {6, 0}, {125.9f, 0}, {126, 1}, {245, 1}, {246, 2}, {5000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(s.strip->DragTarget(c.x), c.target);
    }
}

TEST(TabStrip, PressingSelectsAtOnceAndDraggingMovesTheTabLive) {
    Strip s(400, 3, 0);
    s.Down(130, 15); // an inactive tab: selected on press
    EXPECT_EQ(s.calls, std::vector<std::string>{"select 1"});
    s.strip->SetTabs(Tabs(3), 1); // as the pane answers
    EXPECT_EQ(s.strip->Pressed(), (Hit{Kind::Tab, 1}));

    s.Move(135.9f, 15); // under 6 DIPs: no drag yet
    EXPECT_FALSE(s.strip->Dragging());
    s.Move(250, 15); // into slot 2
    EXPECT_TRUE(s.strip->Dragging());
    s.Move(260, 15); // still slot 2: nothing more
    s.Move(20, 15);  // back to slot 0, from where the tab now is
    s.Up(20, 15);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"select 1", "move 1>2", "move 2>0"}));
    EXPECT_FALSE(s.strip->Dragging());
    EXPECT_EQ(s.strip->Pressed(), Hit{});

    // Pressing the active tab selects nothing.
    s.calls.clear();
    s.strip->SetTabs(Tabs(3), 0);
    s.Click(20, 15);
    EXPECT_TRUE(s.calls.empty());
}

TEST(TabStrip, OnlyThePrimaryButtonDragsATab) {
    for (uint8_t button : {uint8_t(2), uint8_t(3)}) {
        SCOPED_TRACE(int(button));
        Strip s(400, 3, 0);
        s.Down(20, 15, button);
        s.Move(140, 15);
        s.Move(260, 15);
        EXPECT_FALSE(s.strip->Dragging());
        for (const std::string& call : s.calls)
            EXPECT_EQ(call.rfind("move", 0), std::string::npos) << call;
        s.Up(260, 15, button);
    }
}

TEST(TabStrip, WithOneTabADragDoesNothingAndADoubleClickOnTheEmptyAreaOpensATab) {
    Strip s(400, 1, 0);
    s.Down(20, 15);
    s.Move(300, 15);
    s.Up(300, 15);
    EXPECT_TRUE(s.calls.empty());

    s.Down(300, 15, 1, 2); // past the "+" at 198..226
    EXPECT_EQ(s.calls, std::vector<std::string>{"new"});
    s.Up(300, 15);
    s.calls.clear();
    s.Down(20, 15, 1, 2); // a double click on a tab is no new tab
    s.Up(20, 15);
    EXPECT_TRUE(s.calls.empty());
}

TEST(TabStrip, ReleasesCloseOpenAndAskForContextWhereThePressWas) {
    Strip s(400, 3, 1);
    s.Click(230, 15); // the active tab's close button
    s.Click(380, 15); // "+"
    s.Down(230, 15);  // close pressed, released on the tab body
    s.Up(200, 15);
    s.Down(380, 15); // "+" pressed, released on a tab
    s.Up(300, 15);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"close 1", "new"}));

    // Middle click closes a tab, also through its close button; not on "+", nor when the release
    // is on another tab.
    s.calls.clear();
    s.Click(20, 15, 3);
    s.Click(230, 15, 3);
    s.Click(380, 15, 3);
    s.Down(20, 15, 3);
    s.Up(130, 15, 3);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"close 0", "close 1"}));

    // Narrow tabs have no close button, yet middle click closes them.
    Strip narrow(300, 4, 0);
    narrow.Click(50, 15, 3);
    EXPECT_EQ(narrow.calls, std::vector<std::string>{"close 0"});

    // Right clicks report the tab under the pointer, -1 on "+" and the empty area, in window
    // coordinates.
    s.calls.clear();
    s.Click(130, 15, 2);
    s.Click(230, 15, 2);
    s.Click(380, 15, 2);
    s.Click(398, 15, 2);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"context 1", "context 1", "context -1", "context -1"}));
    ASSERT_EQ(s.contextPoints.size(), 4u);
    EXPECT_EQ(s.contextPoints[2], (Point{380, 15}));

    // A drag that ends on a close button closes nothing.
    s.calls.clear();
    s.Down(20, 15);
    s.Move(230, 15);
    s.Up(230, 15);
    for (const std::string& call : s.calls)
        EXPECT_EQ(call.rfind("close", 0), std::string::npos) << call;
}

TEST(TabStrip, WithoutTabsThereIsNoActiveTab) {
    Strip s(400, 3, 2);
    s.Move(260, 15);
    s.Down(260, 15);
    s.strip->SetTabs({}, 0);
    EXPECT_EQ(s.strip->ActiveIndex(), -1);
    EXPECT_EQ(s.strip->Hover(), Hit{});
    EXPECT_EQ(s.strip->Pressed(), Hit{});
    EXPECT_FALSE(s.strip->HasCloseButton(0));
    EXPECT_EQ(s.strip->NewTabRect().x, 6 + 190 + 2);
    TestWidgets::RecordingCanvas canvas;
    s.host.Render(canvas);
    EXPECT_EQ(s.strip->ToolTipText(), L"");

    // Indices are clamped into the tabs again once there are some.
    s.strip->SetTabs(Tabs(2), 7);
    EXPECT_EQ(s.strip->ActiveIndex(), 1);
    s.strip->SetTabs(Tabs(2), -4);
    EXPECT_EQ(s.strip->ActiveIndex(), 0);
}

TEST(TabStrip, ToolTipsNameTheTabItsCloseButtonOrTheNewTabButton) {
    Strip s(400, 2, 0); // tabs of 178 at 6 and 186; tab 0's close button at 161..179; "+" at 366
    s.Move(200, 15);
    EXPECT_EQ(s.strip->ToolTipText(), L"C:\\folder1");
    s.Move(170, 15);
    EXPECT_EQ(s.strip->ToolTipText(), L"Close tab (Ctrl+W)");
    s.Move(370, 15);
    EXPECT_EQ(s.strip->ToolTipText(), L"New tab (Ctrl+T)");
    s.host.PointerLeave();
    EXPECT_EQ(s.strip->ToolTipText(), L"");
}

// A screen reader meets the strip as a list of selectable tabs named after their folders, with the
// active one selected, then the new-tab button; choosing a tab or the button reaches the pane, and
// the items answer for the places they are drawn at.
TEST(TabStrip, AccessibleItemsAreTheTabsThenTheNewTabButton) {
    Strip s(600, 3, 1);
    EXPECT_TRUE(s.strip->IsAccessibleElement());
    ASSERT_EQ(s.strip->ItemCount(0), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ItemId item = s.strip->ItemAt(0, i);
        EXPECT_EQ(s.strip->ItemIndex(item), int32_t(i));
        AccessItemInfo info;
        ASSERT_TRUE(s.strip->GetItemInfo(item, info));
        const Rect drawn = i < 3 ? s.strip->TabRect(int(i)) : s.strip->NewTabRect();
        EXPECT_EQ(info.bounds, drawn);
        EXPECT_EQ(s.strip->ItemAtPoint({drawn.x + 4, drawn.y + 4}), item);
        if (i < 3) {
            EXPECT_EQ(info.role, Role::TabItem);
            EXPECT_EQ(info.name, L"folder" + std::to_wstring(i));
            EXPECT_EQ(info.isSelected, i == 1);
            EXPECT_FALSE(s.strip->InvokeItem(item));
        } else {
            EXPECT_EQ(info.role, Role::Button);
            EXPECT_FALSE(info.name.empty());
            EXPECT_TRUE(info.supportsInvoke);
            EXPECT_FALSE(s.strip->SelectItem(item, 0));
        }
    }
    EXPECT_EQ(s.strip->GetSelection(), std::vector<ItemId>{s.strip->ItemAt(0, 1)});
    EXPECT_FALSE(s.strip->SelectItem(s.strip->ItemAt(0, 2), 1)); // a pane shows one tab at a time
    EXPECT_TRUE(s.strip->SelectItem(s.strip->ItemAt(0, 2), 0));
    EXPECT_TRUE(s.strip->InvokeItem(s.strip->ItemAt(0, 3)));
    EXPECT_EQ(s.calls, (std::vector<std::string>{"select 2", "new"}));
    AccessItemInfo gone;
    EXPECT_FALSE(s.strip->GetItemInfo(5, gone));
    s.strip->SetTabs({}, 0);
    EXPECT_EQ(s.strip->ItemCount(0), 1u);
}
