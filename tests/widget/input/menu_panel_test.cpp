// One level of a menu on a bare tree: its measurements, rows, painting and scrolling.
#include "widget/core/test_widgets.h"
#include "widget/graphics/text_layout.h"
#include "widget/input/menu_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace TestWidgets;
using namespace Zembra::Widget::Input;

namespace {

// Measures text at size 14 with no bounds and rounds up to whole pixels, so sums of widths compare
// exactly with the panel's measured width.
float TextWidth(const std::wstring& text) {
    FontSpec font;
    font.size = 14;
    return std::ceil(TextLayout::Create(text, font, {Infinity, Infinity}, {}).Size().width);
}

MenuItem Disabled(MenuItem item) {
    item.enabled = false;
    return item;
}

// rfind with a start position of 0 matches only at the front, so this counts the recorded calls
// that begin with prefix.
int Count(const RecordingCanvas& canvas, const std::string& prefix) {
    return int(std::count_if(canvas.calls.begin(), canvas.calls.end(),
                             [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// The panel is the host's root and has an empty weak session, so it has no session to report to.
// Resizing and laying out give the rows their rectangles before the tests query them.
struct PanelHost {
    explicit PanelHost(std::vector<MenuItem>* items, Size size = {300, 200}) {
        panel = host.SetRoot(std::make_unique<MenuPanel>(items, std::weak_ptr<MenuSession>(), 0, false));
        host.Resize(size);
        host.UpdateLayout();
    }
    Host host;
    MenuPanel* panel;
};

} // namespace

TEST(MenuPanelTest, RowsAndWidthFollowTheItems) {
    // Every width expectation below is meaningless if text measures as zero here.
    ASSERT_GT(TextWidth(L"Open"), 0) << "text must be measurable here";
    std::vector<MenuItem> items = {
        MenuItem::Command(1, L"&Open the selected item", L"Ctrl+O"),
        MenuItem::Separator(),
        MenuItem::Submenu(L"&Recent", {}),
        Disabled(MenuItem::Command(2, L"Cl&ose")),
    };
    MenuPanel panel(&items, {}, 0, false);
    Size size = panel.Measure({Infinity, Infinity});
    // Four of top padding, 32 for each item row and 9 for the separator, then four of bottom
    // padding: 113 in all.
    EXPECT_EQ(size.height, 4 + 32 + 9 + 32 + 32 + 4);
    const float widest =
        std::max({TextWidth(L"Open the selected item"), TextWidth(L"Recent"), TextWidth(L"Close")});
    // The widest label is measured without its ampersand. To it are added 40, the shortcut's width
    // plus 32, and a further 32.
    EXPECT_EQ(size.width, widest + 40 + (TextWidth(L"Ctrl+O") + 32) + 32);

    std::vector<MenuItem> small = {MenuItem::Command(1, L"A")};
    // A single short item is widened to the 160 minimum and is 4+32+4 = 40 tall. A null item list
    // gives only the 8 of padding.
    EXPECT_EQ(MenuPanel(&small, {}, 0, false).Measure({Infinity, Infinity}), (Size{160, 4 + 32 + 4}));
    EXPECT_EQ(MenuPanel(nullptr, {}, 0, false).Measure({Infinity, Infinity}), (Size{160, 8}));
}

TEST(MenuPanelTest, OnlySelectableRowsAreFoundUnderThePointer) {
    std::vector<MenuItem> items = {
        MenuItem::Command(1, L"a"), MenuItem::Separator(), MenuItem::Command(2, L"b"),
        Disabled(MenuItem::Command(3, L"c")), // rows: 4-36, 36-45, 45-77, 77-109
    };
    PanelHost h(&items);
    struct Case {
        float y;
        int32_t row;
    } cases[] = {{2, -1}, {4, 0}, {35.9f, 0}, {40, -1}, {45, 2}, {90, -1}, {111, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(h.panel->RowAt(c.y), c.row) << c.y;
    // Without a session the panel tracks its hot row itself.
    h.host.PointerMove({{50, 60}});
    EXPECT_EQ(h.panel->Hot(), 2);
    // y 40 falls on the separator, which clears the hot row instead of keeping the last one.
    h.host.PointerMove({{50, 40}});
    EXPECT_EQ(h.panel->Hot(), -1);
}

TEST(MenuPanelTest, PaintsMarksGlyphsTheHotRowAndABorder) {
    std::vector<MenuItem> items = {
        MenuItem::Check(1, L"&Checked", true),      // check mark
        MenuItem::Check(2, L"Unchecked", false),    // nothing
        MenuItem::Radio(3, L"&Radio", true, 1),     // dot
        MenuItem::Radio(4, L"Other", false, 1),     // nothing
        MenuItem::Separator(),                      // a line
        MenuItem::Command(5, L"Icon", L"", 0xE8E5), // icon
        MenuItem::Submenu(L"More", {}),             // chevron
    };
    PanelHost h(&items, {300, 300});
    h.panel->SetHot(0, false);
    RecordingCanvas canvas;
    h.host.Render(canvas);
    // One filled ellipse is drawn: the dot of the checked radio item.
    EXPECT_EQ(Count(canvas, "FillEllipse"), 1);
    // Three glyphs are drawn: the check mark, the icon and the submenu chevron. The unchecked
    // items draw nothing.
    EXPECT_EQ(Count(canvas, "DrawIconGlyph"), 3);
    // The recorded values are a hundred times the pixel values, as the 300 by 300 border below
    // shows. This is therefore a 292 by 32 fill at 4,4: the first row, 4 in from each side.
    EXPECT_EQ(Count(canvas, "FillRoundedRect 400,400,29200,3200"), 1); // the hot row, inset by 4
    EXPECT_EQ(Count(canvas, "FillRect 800,"), 1);                      // the separator's line
    // Six texts are drawn, one label for each of the six non-separator items. The Ctrl-less icon
    // item's empty shortcut draws no text.
    EXPECT_EQ(Count(canvas, "DrawTextLayout"), 6);
    ASSERT_FALSE(canvas.calls.empty());
    // The border is stroked one pixel wide around the whole 300 by 300 panel, and is the
    // second-to-last call.
    EXPECT_EQ(canvas.calls[canvas.calls.size() - 2], "StrokeRect 0,0,30000,30000 w100");
    // A hot row whose item is disabled is not highlighted.
    items[0].enabled = false;
    RecordingCanvas again;
    h.host.Render(again);
    EXPECT_EQ(Count(again, "FillRoundedRect"), 0);
}

TEST(MenuPanelTest, AListTallerThanThePanelScrollsAndKeepsTheHotRowInView) {
    std::vector<MenuItem> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(MenuItem::Command(i, L"Favorite " + std::to_wstring(i)));
    PanelHost h(&items, {200, 300});
    MenuPanel& panel = *h.panel;
    // Forty rows of 32 plus padding far exceed the 300 of height, so the panel scrolls.
    ASSERT_TRUE(panel.Scrolls());
    // A row counts as in view only when it lies wholly between the arrow areas at the top and
    // bottom of the panel.
    auto inView = [&](int32_t index) {
        Rect r = panel.RowRect(index);
        return r.y >= MenuPanel::ScrollAreaHeight && r.y + r.height <= 300 - MenuPanel::ScrollAreaHeight;
    };
    panel.SetHot(39, true);
    EXPECT_TRUE(inView(39));
    EXPECT_GT(panel.ScrollOffset(), 0);
    // RowAt accounts for the scroll offset, so the middle of row 39's scrolled rectangle maps back
    // to 39.
    EXPECT_EQ(panel.RowAt(panel.RowRect(39).y + 16), 39);
    panel.SetHot(0, true);
    EXPECT_TRUE(inView(0));
    EXPECT_EQ(panel.ScrollOffset(), 0);
    // Unscrolled, y 8 would be inside row 0. It reads -1 because the top arrow area covers it.
    EXPECT_EQ(panel.RowAt(8), -1); // the arrow area above the rows

    // The wheel moves three rows a notch, never past either end.
    h.host.PointerWheel({{50, 150}, 0, -1});
    // One notch down scrolls three rows of 32, which is 96.
    EXPECT_EQ(panel.ScrollOffset(), 96);
    // Five notches up would be -480 from 96, and the offset is clamped at 0.
    h.host.PointerWheel({{50, 150}, 0, 5});
    EXPECT_EQ(panel.ScrollOffset(), 0);
    h.host.PointerWheel({{50, 150}, 0, -100});
    EXPECT_TRUE(inView(39));

    // Resting on an arrow area scrolls step by step.
    panel.ScrollBy(-10000);
    double now = 100;
    // The fake clock lets each RunTimers call fire whatever timers are due at the advanced time.
    h.host.SetClock([&] { return now; });
    // y 295 is inside the bottom arrow area of the 300-tall panel.
    h.host.PointerMove({{50, 295}});
    now += 0.05;
    h.host.RunTimers();
    const float first = panel.ScrollOffset();
    EXPECT_GT(first, 0);
    now += 0.05;
    h.host.RunTimers();
    EXPECT_GT(panel.ScrollOffset(), first);
    h.host.PointerMove({{50, 150}}); // off the arrow: it stops
    const float stopped = panel.ScrollOffset();
    now += 0.5;
    h.host.RunTimers();
    EXPECT_EQ(panel.ScrollOffset(), stopped);

    // Rows are painted inside the area between the arrows.
    RecordingCanvas canvas;
    h.host.Render(canvas);
    // The clip runs from y 16 with a height of 268, which is 300 minus two arrow areas of 16.
    EXPECT_EQ(Count(canvas, "PushClip 0,1600,20000,26800"), 1);
}

// A screen reader reads each item of a level by its text without the access-key mark, with its
// shortcut, check mark, submenu and place; the hot item is the focused one and the rows are where
// the panel draws them.
TEST(MenuPanelTest, EveryItemIsAnAccessibleItemWithItsTextStateAndPlace) {
    std::vector<MenuItem> items = {
        MenuItem::Command(1, L"&Open", L"Ctrl+O"),
        MenuItem::Separator(),
        MenuItem::Check(2, L"&Hidden files", true),
        MenuItem::Radio(3, L"&Details", false, 1),
        MenuItem::Submenu(L"&Recent", {MenuItem::Command(4, L"a")}),
        Disabled(MenuItem::Command(5, L"Cl&ose")),
    };
    PanelHost h(&items, {300, 400});
    // Row 2 becomes hot. The accessible items report it as the one with keyboard focus.
    h.panel->SetHot(2, false);
    struct Expect {
        Role role;
        const wchar_t* name;
        const wchar_t* shortcut;
        int32_t toggle, expand;
        bool enabled, invoke;
    };
    // toggle is 0 for an item with no checked state, 1 when unchecked and 2 when checked. expand
    // is 1 for the closed submenu. Only the enabled, non-submenu items support invoke.
    const Expect expected[] = {
        {Role::MenuItem, L"Open", L"Ctrl+O", 0, 0, true, true},
        {Role::Separator, L"", L"", 0, 0, false, false},
        {Role::MenuItem, L"Hidden files", L"", 2, 0, true, true},
        {Role::MenuItem, L"Details", L"", 1, 0, true, true},
        {Role::MenuItem, L"Recent", L"", 0, 1, true, false},
        {Role::MenuItem, L"Close", L"", 0, 0, false, false},
    };
    ASSERT_EQ(h.panel->ItemCount(0), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ItemId item = h.panel->ItemAt(0, i);
        // ItemIndex is the inverse of ItemAt for every row.
        EXPECT_EQ(h.panel->ItemIndex(item), int32_t(i));
        AccessItemInfo info;
        ASSERT_TRUE(h.panel->GetItemInfo(item, info));
        const Expect& e = expected[i];
        EXPECT_EQ(info.role, e.role);
        EXPECT_EQ(info.name, e.name);
        EXPECT_EQ(info.acceleratorKey, e.shortcut);
        EXPECT_EQ(info.toggleState, e.toggle);
        EXPECT_EQ(info.expandState, e.expand);
        EXPECT_EQ(info.enabled, e.enabled);
        EXPECT_EQ(info.supportsInvoke, e.invoke);
        EXPECT_EQ(info.hasKeyboardFocus, i == 2);
        EXPECT_EQ(info.bounds, h.panel->RowRect(int32_t(i)));
        const Rect r = h.panel->RowRect(int32_t(i));
        // A point 4 in from the row's left edge at half its height finds the item only when the
        // row is selectable. The separator and the disabled row give 0.
        const ItemId under = h.panel->ItemAtPoint({r.x + 4, r.y + r.height / 2});
        EXPECT_EQ(under, e.enabled && e.role != Role::Separator ? item : 0);
    }
    EXPECT_EQ(h.panel->FocusedItem(), h.panel->ItemAt(0, 2));
    // Without a session there is nothing to choose in.
    EXPECT_FALSE(h.panel->InvokeItem(h.panel->ItemAt(0, 0)));
    EXPECT_FALSE(h.panel->InvokeItem(h.panel->ItemAt(0, 5)));
}
