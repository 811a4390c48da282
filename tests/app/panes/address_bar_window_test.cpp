// The address bar in a real window, driven with window messages: typing an address and Enter, and
// Escape bringing the crumbs back, checked in captured frames.
#include "app/panes/address_bar.h"
#include "support/ui_loop.h"
#include "widget/core/application.h"
#include "widget/core/theme.h"
#include "widget/core/window.h"
#include "widget/graphics/bitmap.h"
#include "widget/input/context_menu.h"
#include "widget/input/text_box.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace App;
using namespace Zembra::Widget;

namespace {

// Fixture that puts a 300-wide address bar in a real 360 by 90 window and records each navigation
// as "typed" or "picked" plus its text, and counts cancels, so tests can drive it with window
// messages and inspect captured frames.
class AddressBarWindowTest : public ::testing::Test {
protected:
    // Runs once for the whole suite; if the test application cannot start, no test here runs.
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::InitTestApplication()); }

    void SetUp() override {
        auto root = std::make_unique<Widget>();
        bar = root->AddChild(std::make_unique<AddressBar>());
        bar->SetWidth(300);
        // With start alignment this margin puts the bar's top left at (20, 20) in the client area,
        // which is why the tests add 20 to every bar-relative rectangle before clicking or
        // sampling pixels.
        bar->SetMargin({20, 20, 0, 0});
        bar->SetHorizontalAlignment(Alignment::Start);
        bar->SetVerticalAlignment(Alignment::Start);
        bar->SetLocation(L"C:\\windows\\system32");
        bar->onNavigate = [this](const std::wstring& text, bool typed) {
            navigations.push_back((typed ? L"typed " : L"picked ") + text);
        };
        bar->onCancel = [this] { ++cancels; };
        window.SetRoot(std::move(root));
        window.SetThemeProvider([] { return DefaultTheme(); });
        const WindowOptions options = TestSupport::TestWindowOptions(360, 90, 60, 60);
        ASSERT_TRUE(window.Create(options));
        window.Show(true);
        window.UpdateLayout();
    }

    // The root owns the bar, so the raw pointer is dropped before the root is released; then any
    // work the window posted is drained before the next test.
    void TearDown() override {
        bar = nullptr;
        window.SetRoot(nullptr);
        ASSERT_TRUE(TestSupport::RunPostedWork());
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(window.Handle(), message, wParam, lParam);
    }
    // Client pixels equal DIPs here: the window is at 96 DPI.
    void Click(int x, int y) {
        const LPARAM at = MAKELPARAM(x, y);
        // The move comes first so the window sees the pointer at the spot before the press, as
        // with a real mouse.
        Send(WM_MOUSEMOVE, 0, at);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Send(WM_LBUTTONUP, 0, at);
    }
    void Press(uint32_t key) { TestSupport::PressKey(window.Handle(), key); }
    void Type(const std::wstring& text) {
        for (wchar_t c : text)
            Send(WM_CHAR, c, 1);
    }
    // The bar's empty part, right of its crumbs.
    POINT EmptyArea() const { return {20 + 290, 20 + 15}; }

    bool PixelIs(const BitmapData& shot, int x, int y, const Color& c) const {
        // Rows are read as width times 4 bytes with no padding, in blue, green, red order, so p[2]
        // is red; each 0..1 channel of c is scaled to 0..255 and may differ by up to 3, e.g. 0.5
        // gives 128.
        const uint8_t* p = &shot.pixels[(size_t(y) * shot.width + size_t(x)) * 4];
        const int got[3] = {p[2], p[1], p[0]};
        const int want[3] = {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)),
                             int(std::lround(c.b * 255))};
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > 3) return false;
        return true;
    }

    static std::vector<int> PixelAt(const BitmapData& shot, int x, int y) {
        const uint8_t* p = &shot.pixels[(size_t(y) * shot.width + size_t(x)) * 4];
        return {p[2], p[1], p[0]};
    }

    Window window;
    AddressBar* bar = nullptr;
    std::vector<std::wstring> navigations;
    int cancels = 0;
};

TEST_F(AddressBarWindowTest, TypingAnAddressAndEnterNavigatesOnce) {
    Click(EmptyArea().x, EmptyArea().y);
    ASSERT_TRUE(bar->Editing());
    Type(L"C:\\users"); // replaces the selected location
    EXPECT_EQ(bar->EditBox()->Text(), L"C:\\users");
    Press(VK_RETURN);
    EXPECT_EQ(navigations, std::vector<std::wstring>{L"typed C:\\users"});
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(bar->Editing());
    // A second Enter reaches no box: nothing more happens.
    Press(VK_RETURN);
    EXPECT_EQ(navigations.size(), 1u);
}

TEST_F(AddressBarWindowTest, EscapeBringsTheCrumbsBack) {
    const Theme& theme = window.Theme();
    // The bar spans rows 20 to 49, so 49 is its bottom row and 35 its middle.
    const int bottom = 20 + 30 - 1; // the bar's last row
    const int inside = 20 + 15;
    BitmapData before = window.Capture();
    ASSERT_EQ(before.width, 360u);
    // The bar's own fill (its colour is blended over the window's background).
    const std::vector<int> fill = PixelAt(before, EmptyArea().x, inside);
    const std::vector<int> edge = PixelAt(before, EmptyArea().x, bottom);
    // Before editing, the bottom row must not already be the accent, or the check after the click
    // would prove nothing.
    EXPECT_FALSE(PixelIs(before, EmptyArea().x, bottom, theme.accent));

    Click(EmptyArea().x, EmptyArea().y);
    ASSERT_TRUE(bar->Editing());
    // Layout is brought up to date so the capture shows the shown edit box.
    window.UpdateLayout();
    BitmapData editing = window.Capture();
    // The focused box covers the bar, with its accent line along the bottom.
    EXPECT_TRUE(PixelIs(editing, EmptyArea().x, bottom, theme.accent));

    Press(VK_ESCAPE);
    EXPECT_FALSE(bar->Editing());
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(navigations.empty());
    window.UpdateLayout();
    BitmapData after = window.Capture();
    // After Escape the same two pixels must match the first frame exactly, not merely be close.
    EXPECT_EQ(PixelAt(after, EmptyArea().x, bottom), edge);
    EXPECT_EQ(PixelAt(after, EmptyArea().x, inside), fill);
    // The crumbs are drawn again: the last one's label leaves ink inside its rectangle.
    const Rect last = bar->Segments().back().rect;
    int ink = 0;
    // Each edge is inset by 2 pixels so the crumb's own outline is not counted as ink; any pixel
    // that differs from the bar's fill counts.
    for (int y = 20 + int(last.y) + 2; y < 20 + int(last.y + last.height) - 2; ++y)
        for (int x = 20 + int(last.x) + 2; x < 20 + int(last.x + last.width) - 2; ++x)
            if (PixelAt(after, x, y) != fill) ++ink;
    EXPECT_GT(ink, 10);
}

TEST_F(AddressBarWindowTest, TheFoldersAboveMenuListsTheHiddenFoldersNearestFirst) {
    bar->SetLocation(L"C:\\Tom & Jerry\\cartoons\\A folder whose name is far too long for the bar");
    window.UpdateLayout();
    // The location makes five crumbs (This PC, C:, Tom & Jerry, cartoons and the long name); 4
    // means only the long name is on screen.
    ASSERT_EQ(bar->FirstVisible(), 4);
    const Rect more = bar->MoreRect();
    Click(20 + int(more.x + more.width / 2), 20 + int(more.y + more.height / 2));
    auto* menu = bar->FoldersMenu();
    ASSERT_TRUE(menu->IsOpen());
    std::vector<std::wstring> texts;
    std::vector<int> ids;
    for (const auto& item : menu->items) {
        texts.push_back(item.text);
        ids.push_back(item.id);
    }
    // A folder's own '&' is not an access key.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"cartoons", L"Tom && Jerry", L"C:", L"This PC"}));
    // Each item id is its crumb's index, listed from the deepest hidden folder up to This PC.
    EXPECT_EQ(ids, (std::vector<int>{3, 2, 1, 0}));
    const auto chosen = menu->items[1];
    menu->Close();
    // Item 1 has id 2, the "Tom & Jerry" crumb, so the navigation carries its path with a single
    // ampersand.
    menu->onInvoke(chosen);
    EXPECT_EQ(navigations, std::vector<std::wstring>{L"picked C:\\Tom & Jerry"});
}

} // namespace
