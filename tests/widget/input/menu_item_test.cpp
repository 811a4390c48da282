// The rules of a menu's items, and where its windows go, without any window.
#include "widget/input/menu_item.h"
#include "widget/input/place_popup.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zembra::Widget::Input;

namespace {

// Takes the item by value, clears enabled and returns the changed copy, so a builder's result can
// be disabled in place inside a list.
MenuItem Disabled(MenuItem item) {
    item.enabled = false;
    return item;
}

} // namespace

TEST(MenuItemTest, BuildersFillTheirFieldsAndSeparatorsAreNeverSelectable) {
    // The fourth argument is stored unchanged in icon, and the shortcut text is kept as given.
    MenuItem command = MenuItem::Command(7, L"&Open", L"Ctrl+O", 0xE8E5);
    EXPECT_EQ(command.kind, MenuItemKind::Command);
    EXPECT_EQ(command.id, 7);
    EXPECT_EQ(command.shortcut, L"Ctrl+O");
    EXPECT_EQ(command.icon, 0xE8E5u);
    EXPECT_TRUE(command.Selectable());
    // Radio takes id, text, the checked state and a group number, in that order.
    MenuItem radio = MenuItem::Radio(3, L"&Details", true, 2);
    EXPECT_EQ(radio.kind, MenuItemKind::Radio);
    EXPECT_TRUE(radio.checked);
    EXPECT_EQ(radio.group, 2);
    // An item is selectable only when it is not a separator and is enabled.
    EXPECT_FALSE(MenuItem::Separator().Selectable());
    EXPECT_FALSE(Disabled(command).Selectable());
    MenuItem sub = MenuItem::Submenu(L"&Recent", {MenuItem::Command(1, L"a")});
    EXPECT_EQ(sub.kind, MenuItemKind::Submenu);
    EXPECT_EQ(sub.children.size(), 1u);
    // The access key is the letter after the single ampersand, upper-cased, so h in "Show &hidden"
    // gives H.
    EXPECT_EQ(MenuAccessKey(MenuItem::Check(1, L"Show &hidden", false)), L'H');
    // A doubled ampersand is a literal ampersand and marks no key, so the result is 0.
    EXPECT_EQ(MenuAccessKey(MenuItem::Command(1, L"Fish && chips")), 0);
}

TEST(MenuItemTest, SteppingSkipsSeparatorsAndDisabledItemsAndWraps) {
    const std::vector<MenuItem> items = {
        MenuItem::Separator(),                // 0
        MenuItem::Command(1, L"a"),           // 1
        Disabled(MenuItem::Command(2, L"b")), // 2
        MenuItem::Separator(),                // 3
        MenuItem::Submenu(L"c", {}),          // 4
        Disabled(MenuItem::Command(3, L"d")), // 5
    };
    // Each case steps from an index in a direction and skips separators and disabled items,
    // wrapping at either end. For example, from 4 forward, index 5 is disabled and index 0 is a
    // separator, so the step lands on 1. From -1 backward it lands on the last selectable item, 4.
    struct Case {
        int32_t from, direction, expected;
    } cases[] = {
        {-1, 1, 1}, {-1, -1, 4}, {1, 1, 4}, {4, 1, 1},
        {1, -1, 4}, {4, -1, 1},  {2, 1, 4}, // from an item that cannot be hot, on to the next that can
        {99, 1, 1},                         // out of range counts as none
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepSelectable(items, c.from, c.direction), c.expected) << c.from << " by " << c.direction;
    EXPECT_EQ(FirstSelectable(items), 1);
    EXPECT_EQ(LastSelectable(items), 4);
    // When nothing is selectable, stepping gives -1, and an empty list has no last selectable item
    // either.
    const std::vector<MenuItem> none = {MenuItem::Separator(), Disabled(MenuItem::Command(1, L"x"))};
    EXPECT_EQ(StepSelectable(none, -1, 1), -1);
    EXPECT_EQ(LastSelectable({}), -1);
}

TEST(MenuItemTest, AnAccessKeyChoosesTheOnlyMatchAndMovesBetweenSeveral) {
    const std::vector<MenuItem> items = {
        MenuItem::Command(1, L"&Open"),           // 0: O
        MenuItem::Command(2, L"&Paste"),          // 1: P
        MenuItem::Separator(),                    // 2
        MenuItem::Command(3, L"&Print"),          // 3: P
        Disabled(MenuItem::Command(4, L"&Zoom")), // 4: Z, disabled
        MenuItem::Command(5, L"&Properties"),     // 5: P
        MenuItem::Submenu(L"&Send to", {}),       // 6: S
    };
    // With several matches, each press moves to the next match after the hot item. For P: from -1
    // it gives 1; from 1 it skips the separator and gives 3; from 3 it skips the disabled Zoom and
    // gives 5; from 5 it wraps to 1. unique is true only when exactly one enabled item has the
    // key.
    struct Case {
        wchar_t key;
        int32_t hot;
        int32_t index;
        bool unique;
    } cases[] = {
        {L'O', -1, 0, true},   {L'S', 3, 6, true},  // one match: chosen wherever the hot item is
        {L'P', -1, 1, false},  {L'P', 1, 3, false}, // several: the next after the hot item
        {L'P', 3, 5, false},   {L'P', 5, 1, false}, // ... wrapping to the first
        {L'Z', -1, -1, false},                      // only a disabled item has it
        {L'X', 0, -1, false},
    };
    for (const Case& c : cases) {
        // The char cast only makes the failure message readable.
        AccessKeyMatch m = MatchAccessKey(items, c.key, c.hot);
        EXPECT_EQ(m.index, c.index) << char(c.key) << " from " << c.hot;
        EXPECT_EQ(m.unique, c.unique) << char(c.key) << " from " << c.hot;
    }
}

TEST(MenuItemTest, ARadioChoiceClearsOnlyItsGroupInItsOwnList) {
    std::vector<MenuItem> items = {
        MenuItem::Radio(1, L"Large", true, 1),
        MenuItem::Radio(2, L"Small", false, 1),
        MenuItem::Radio(3, L"By name", true, 2),
        MenuItem::Check(4, L"Hidden", false),
        MenuItem::Submenu(L"More", {MenuItem::Radio(5, L"Huge", true, 1)}),
        MenuItem::Command(6, L"Refresh"),
    };
    // The second argument is an index into the list. Choosing the radio at index 1 unchecks the
    // other radio of group 1 in this list. It leaves group 2 and the group-1 radio inside the
    // submenu untouched.
    ApplyChoice(items, 1);
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
    EXPECT_TRUE(items[2].checked);             // another group
    EXPECT_TRUE(items[4].children[0].checked); // same group number, another list
    ApplyChoice(items, 1);                     // choosing the checked one keeps it checked
    EXPECT_TRUE(items[1].checked);
    // A check item toggles on each choice: false, then true, then false again.
    ApplyChoice(items, 3);
    EXPECT_TRUE(items[3].checked);
    ApplyChoice(items, 3);
    EXPECT_FALSE(items[3].checked);
    // Choosing a command changes no checked state. Index 42 is past the end and is accepted
    // without disturbing the item checked below.
    ApplyChoice(items, 5);
    ApplyChoice(items, 42);
    EXPECT_FALSE(items[5].checked);
}

// The anchor is a left-top-right-bottom rectangle. For example, "below" places the popup at the
// anchor's left and bottom, 100,130. "Above near the bottom" gives 730+300 = 1030, past 800, so
// the popup flips to 700-300 = 400. "No room above either" fits neither side, so the popup is held
// at 800-700 = 100. "Pushed in from the right" moves x to 1280-200 = 1080. Beside, the popup
// starts at the anchor's right and top, or ends at its left (1000-200 = 800) when it would
// overflow. A popup taller or wider than the work area is pinned to the work area's top or left.
// With no work area, the first choice stands.
TEST(PlacePopupTest, FlipsAndClampsInsideTheWorkArea) {
    const RECT screen = {0, 0, 1280, 800};
    const RECT underTopBar = {0, 40, 1280, 800};
    struct Case {
        const char* name;
        RECT anchor;
        SIZE size;
        bool beside;
        const RECT* work;
        POINT expected;
    } cases[] = {
        {"below", {100, 100, 200, 130}, {200, 300}, false, &screen, {100, 130}},
        {"above near the bottom", {100, 700, 200, 730}, {200, 300}, false, &screen, {100, 400}},
        {"no room above either", {100, 200, 200, 230}, {200, 700}, false, &screen, {100, 100}},
        {"pushed in from the right", {1200, 100, 1250, 130}, {200, 100}, false, &screen, {1080, 130}},
        {"beside", {300, 100, 498, 101}, {200, 300}, true, &screen, {498, 100}},
        {"to the left at the right edge", {1000, 100, 1198, 101}, {200, 300}, true, &screen, {800, 100}},
        {"beside near the bottom", {300, 700, 498, 701}, {200, 300}, true, &screen, {498, 500}},
        {"taller than the screen", {100, 100, 200, 130}, {200, 2000}, false, &screen, {100, 0}},
        {"taller, under a bar", {100, 100, 200, 130}, {200, 2000}, false, &underTopBar, {100, 40}},
        {"wider than the screen", {100, 100, 200, 130}, {2000, 100}, false, &screen, {0, 130}},
        {"no monitor: first choice", {1200, 700, 1250, 730}, {200, 300}, false, nullptr, {1200, 730}},
    };
    for (const Case& c : cases) {
        POINT p = PlacePopupInWorkArea(c.anchor, c.size, c.beside, c.work);
        EXPECT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_EQ(p.y, c.expected.y) << c.name;
    }
}
