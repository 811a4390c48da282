// The menu bar on a bare tree: its titles and its keyboard mode.
#include "widget/core/test_widgets.h"
#include "widget/input/menu_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

using namespace TestWidgets;
using namespace Zembra::Widget::Input;

namespace {

// Builds a bare tree with a menu bar pinned to the top-left corner and three titles: File with one
// command, and Edit and View with none. The layout is updated once in the constructor, so the
// titles have bounds before any test reads them.
struct BarHost {
    BarHost() {
        auto root = std::make_unique<Widget>();
        bar = root->AddChild(std::make_unique<MenuBar>());
        bar->SetVerticalAlignment(Alignment::Start);
        bar->SetHorizontalAlignment(Alignment::Start);
        bar->SetMenus({{L"&File", {MenuItem::Command(1, L"&New")}}, {L"&Edit", {}}, {L"&View", {}}});
        host.SetRoot(std::move(root));
        host.UpdateLayout();
    }
    // Sends a key-down with no modifiers held, optionally marked as a repeat, and returns whether
    // the host reports the key as handled.
    bool Down(uint32_t key, bool repeat = false) { return host.KeyDown({key, 0, 0, repeat}); }
    bool Up(uint32_t key) { return host.KeyUp({key}); }
    // Alt goes down and comes up with no other key in between. This is the sequence the bar treats
    // as a tap.
    void AltTap() {
        Down(VK_MENU);
        Up(VK_MENU);
    }
    Host host;
    MenuBar* bar;
};

} // namespace

// The titles are laid out edge to edge from x 0. For example, the second title's x equals the
// first title's width, and the bar's width equals the sum of all three widths. Each title takes
// its access key from the letter after the ampersand, and drops the ampersand from its accessible
// name.
TEST(MenuBarTest, TitlesStandSideBySideWithTheirAccessKeys) {
    BarHost h;
    const auto& buttons = h.bar->Children();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(h.bar->DesiredSize().height, 32);
    float x = 0;
    for (const auto& b : buttons) {
        EXPECT_EQ(b->Bounds().x, x);
        EXPECT_GT(b->Bounds().width, 24);
        x += b->Bounds().width;
    }
    EXPECT_EQ(h.bar->Bounds().width, x);
    EXPECT_EQ(buttons[1]->AccessKey(), L'E');
    EXPECT_EQ(buttons[1]->AccessibleName(), L"Edit");
    EXPECT_EQ(buttons[1]->Role(), Role::MenuItem);
    EXPECT_STREQ(buttons[1]->TypeName(), "MenuBarButton");
    EXPECT_EQ(h.bar->Role(), Role::ToolBar);
    // Neither the bar nor its titles take Tab focus, so the keyboard reaches them only through Alt
    // and F10.
    EXPECT_FALSE(h.bar->IsTabStop());
    EXPECT_FALSE(buttons[0]->IsTabStop());
}

TEST(MenuBarTest, AltTapAndF10EnterKeyboardModeAndArrowsMoveAlongTheTitles) {
    BarHost h;
    h.AltTap();
    EXPECT_EQ(h.bar->Hot(), 0);
    EXPECT_TRUE(h.bar->InKeyboardMode());
    struct Step {
        uint32_t key;
        int32_t hot;
    } steps[] = {{VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 0}, {VK_LEFT, 2}, {VK_SHIFT, 2}, {VK_ESCAPE, -1}};
    for (const Step& s : steps) {
        h.Down(s.key);
        EXPECT_EQ(h.bar->Hot(), s.hot) << s.key;
    }
    // Alt used with another key is no tap, even when Alt repeats meanwhile.
    h.Down(VK_MENU);
    // The F arrives between Alt's press and release, so the Alt is disqualified as a tap. The
    // repeated Alt that follows does not make it a tap again.
    h.Down('F');
    h.Down(VK_MENU, true);
    h.Up(VK_MENU);
    EXPECT_EQ(h.bar->Hot(), -1);
    // F10 toggles; a second Alt tap or Alt press ends the mode.
    EXPECT_TRUE(h.Down(VK_F10));
    EXPECT_EQ(h.bar->Hot(), 0);
    EXPECT_TRUE(h.Down(VK_F10));
    EXPECT_EQ(h.bar->Hot(), -1);
    // The first tap enters keyboard mode and the second one leaves it.
    h.AltTap();
    h.AltTap();
    EXPECT_EQ(h.bar->Hot(), -1);
}

TEST(MenuBarTest, AnAltThatComesWithCtrlIsNoTap) {
    BarHost h;
    // both is the modifier state with Ctrl and Alt held together, as the window reads it while
    // AltGr is down.
    const uint8_t ctrl = Modifiers::Ctrl, alt = Modifiers::Alt, both = ctrl | alt;
    struct Stroke {
        bool down;
        uint32_t key;
        uint8_t modifiers; // held as the key arrives, as the window reads them
        bool repeat = false;
    };
    const std::vector<Stroke> sequences[] = {
        // AltGr, released Alt first and Ctrl first.
        {{true, VK_CONTROL, ctrl}, {true, VK_MENU, both}, {false, VK_MENU, ctrl}, {false, VK_CONTROL, 0}},
        {{true, VK_CONTROL, ctrl}, {true, VK_MENU, both}, {false, VK_CONTROL, alt}, {false, VK_MENU, 0}},
        // AltGr held down long enough to repeat.
        {{true, VK_CONTROL, ctrl},
         {true, VK_MENU, both},
         {true, VK_MENU, both, true},
         {false, VK_MENU, ctrl},
         {false, VK_CONTROL, 0}},
        // Alt, then Ctrl with it.
        {{true, VK_MENU, alt}, {true, VK_CONTROL, both}, {false, VK_MENU, ctrl}, {false, VK_CONTROL, 0}},
    };
    // Each key-up carries the modifiers still held at that moment, as a key-down does.
    for (size_t i = 0; i < std::size(sequences); ++i) {
        for (const Stroke& s : sequences[i]) {
            if (s.down)
                h.host.KeyDown({s.key, 0, s.modifiers, s.repeat});
            else
                h.host.KeyUp({s.key, 0, s.modifiers});
        }
        EXPECT_EQ(h.bar->Hot(), -1) << i;
        // The access-key check is made only for the three AltGr sequences.
        if (i < 3) {
            EXPECT_FALSE(h.host.AccessKeysShown()) << i;
        }
        // Escape resets the bar between sequences, so no state left by one sequence is carried
        // into the next.
        h.Down(VK_ESCAPE);
    }
    // A lone Alt still is one.
    h.AltTap();
    EXPECT_EQ(h.bar->Hot(), 0);
}

TEST(MenuBarTest, KeyboardModeSwallowsTypingAndEndsOnOtherKeys) {
    BarHost h;
    h.AltTap();
    // In keyboard mode a typed character is reported as handled and the hot title stays at 0.
    EXPECT_TRUE(h.host.Char({L'x'}));
    EXPECT_EQ(h.bar->Hot(), 0);
    EXPECT_FALSE(h.Down('X')); // no title has it: the mode ends and the key goes on
    EXPECT_EQ(h.bar->Hot(), -1);
    // Once the mode has ended, the same character is no longer swallowed.
    EXPECT_FALSE(h.host.Char({L'x'}));
    h.AltTap();
    // A key that is neither an arrow nor a title's letter, such as Delete, also ends the mode and
    // is left unhandled.
    EXPECT_FALSE(h.Down(VK_DELETE));
    EXPECT_EQ(h.bar->Hot(), -1);
}

TEST(MenuBarTest, TheKeyboardHotTitleIsOutlined) {
    BarHost h;
    RecordingCanvas plain;
    h.host.Render(plain);
    // Without keyboard mode nothing is outlined. After the tap, exactly one rounded outline is
    // drawn, around the hot title.
    EXPECT_EQ(std::count(plain.calls.begin(), plain.calls.end(), "StrokeRoundedRect"), 0);
    h.AltTap();
    RecordingCanvas canvas;
    h.host.Render(canvas);
    EXPECT_EQ(std::count(canvas.calls.begin(), canvas.calls.end(), "StrokeRoundedRect"), 1);
    // SetMenus ends keyboard mode.
    h.bar->SetMenus({{L"&Go", {}}});
    EXPECT_EQ(h.bar->Hot(), -1);
    EXPECT_EQ(h.bar->Children().size(), 1u);
}
