// Menus in real windows, driven with window messages: the bar's keyboard mode, submenus, access
// keys, the hover delay, outside clicks, scrolling, and owners that go away while a menu works.
#include "support/png_file.h"
#include "support/ui_loop.h"
#include "widget/core/application.h"
#include "widget/core/test_widgets.h"
#include "widget/core/window.h"
#include "widget/graphics/bitmap.h"
#include "widget/input/context_menu.h"
#include "widget/input/menu_bar.h"
#include "widget/input/menu_panel.h"
#include "widget/input/menu_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

using namespace TestWidgets;
using namespace Zembra::Widget::Input;

namespace {

// A focusable body that records every key-down and counts pointer presses. It claims both as
// handled, so the tests can see which input gets past the menus to the window.
class Recorder : public Probe {
public:
    Recorder() : Probe(0, 0, true) {}
    std::vector<uint32_t> keys;
    int presses = 0;
    bool OnKeyDown(const KeyEvent& e) override {
        keys.push_back(e.key);
        return true;
    }
    bool OnPointerDown(const PointerEvent&) override {
        ++presses;
        return true;
    }
};

// Returns a disabled copy of the item.
MenuItem Disabled(MenuItem item) {
    item.enabled = false;
    return item;
}

// The indices the tests rely on: File has a separator at 2, the submenu Recent at 3 and Exit at 4.
// Edit's Paste at 2 is disabled and Wrap at 3 is a check item. View holds two radio items of group
// 1.
std::vector<MenuBarEntry> Menus() {
    return {
        {L"&File",
         {MenuItem::Command(1, L"&New", L"Ctrl+N"), MenuItem::Command(2, L"&Open", L"Ctrl+O"),
          MenuItem::Separator(),
          MenuItem::Submenu(L"&Recent", {MenuItem::Command(10, L"&One"), MenuItem::Command(11, L"&Two")}),
          MenuItem::Command(3, L"E&xit")}},
        {L"&Edit",
         {MenuItem::Command(20, L"&Undo"), MenuItem::Command(21, L"Cu&t"),
          Disabled(MenuItem::Command(22, L"&Paste")), MenuItem::Check(23, L"&Wrap", false)}},
        {L"&View", {MenuItem::Radio(30, L"&Large", true, 1), MenuItem::Radio(31, L"&Small", false, 1)}},
    };
}

// Truncates the centre of a rectangle to whole screen coordinates.
POINT Centre(const Rect& r) {
    return {LONG(r.x + r.width / 2), LONG(r.y + r.height / 2)};
}

class MenuWindowTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any window is made.
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::InitTestApplication()); }

    // The bar sits at the top and the body sits 40 below it, so clicks on the titles do not land
    // on the body. Each chosen item's id is appended to invoked. Focus goes to the body, so keys
    // that the menus leave alone reach the Recorder.
    void SetUp() override {
        auto root = std::make_unique<Widget>();
        bar = root->AddChild(std::make_unique<MenuBar>());
        bar->SetVerticalAlignment(Alignment::Start);
        bar->SetHorizontalAlignment(Alignment::Start);
        bar->SetMenus(Menus());
        bar->onInvoke = [this](const MenuItem& item) { invoked.push_back(item.id); };
        body = root->AddChild(std::make_unique<Recorder>());
        body->SetMargin({0, 40, 0, 0});
        window.SetRoot(std::move(root));
        const WindowOptions options = TestSupport::TestWindowOptions(400, 300);
        ASSERT_TRUE(window.Create(options));
        window.Show(false);
        window.UpdateLayout();
        body->Focus(FocusReason::Programmatic);
    }

    // The raw pointers are cleared before the tree they point into is released. Flushing
    // afterwards runs any work a test left posted while the fixture still exists.
    void TearDown() override {
        bar = nullptr;
        body = nullptr;
        window.SetRoot(nullptr);
        Flush();
    }

    // Runs every task posted so far.
    static void Flush() { ASSERT_TRUE(TestSupport::RunPostedWork()); }

    // Delivers the message synchronously and returns the window's result.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(window.Handle(), message, wParam, lParam);
    }
    void Press(uint32_t key) { TestSupport::PressKey(window.Handle(), key); }
    // Alt down and up, sent as system-key messages to the main window.
    void AltTap() {
        Send(WM_SYSKEYDOWN, VK_MENU, 0x20000001);
        Send(WM_SYSKEYUP, VK_MENU, 0xE0000001);
    }
    // Alt with a letter, as the system delivers it.
    void AltLetter(wchar_t letter) {
        Send(WM_SYSKEYDOWN, VK_MENU, 0x20000001);
        Send(WM_SYSKEYDOWN, towupper(letter), 0x20000001);
        Send(WM_SYSCHAR, letter, 0x20000001);
    }

    // The bar's current session, or null when no menu is open. Levels reads 0 in that case.
    MenuSession* Session() const { return bar->Session().get(); }
    size_t Levels() const { return Session() ? Session()->LevelCount() : 0; }
    HWND PopupWindow(size_t level) const { return Session()->PopupAt(level)->Handle(); }
    RECT WindowRect(HWND hwnd) const {
        RECT r = {};
        GetWindowRect(hwnd, &r);
        return r;
    }
    POINT TitleCentre(int index) const { return Centre(bar->Children()[size_t(index)]->ScreenBounds()); }
    // The screen point of a row's middle in a level.
    POINT RowPoint(size_t level, int32_t row) const {
        MenuPopup* popup = Session()->PopupAt(level);
        Rect r = popup->Panel()->RowRect(row);
        // 24 in from the row's left at half its height, then converted to screen coordinates.
        POINT p = {LONG(r.x + 24), LONG(r.y + r.height / 2)};
        ClientToScreen(popup->Handle(), &p);
        return p;
    }
    // Mouse messages go to the window holding the capture, in its client coordinates.
    void Mouse(UINT message, POINT screen) {
        // When a popup holds the capture, the message goes to that popup instead of the main
        // window.
        HWND target = GetCapture() ? GetCapture() : window.Handle();
        ScreenToClient(target, &screen);
        SendMessageW(target, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                     MAKELPARAM(screen.x, screen.y));
    }
    // Each half is routed separately. A press that changes the capture therefore sends its release
    // to the new holder.
    void Click(POINT screen) {
        Mouse(WM_LBUTTONDOWN, screen);
        Mouse(WM_LBUTTONUP, screen);
    }

    Window window;
    MenuBar* bar = nullptr;
    Recorder* body = nullptr;
    std::vector<int32_t> invoked;
};

} // namespace

TEST_F(MenuWindowTest, AnAltTapHighlightsTheFirstTitleAndArrowsOpenAndMoveBetweenMenus) {
    AltTap();
    // The tap only highlights the title. Down then opens the menu under the hot title, with its
    // first item hot and its access keys underlined.
    EXPECT_EQ(bar->Hot(), 0);
    Press(VK_RIGHT);
    EXPECT_EQ(bar->Hot(), 1);
    Press(VK_DOWN);
    ASSERT_EQ(bar->OpenIndex(), 1);
    ASSERT_EQ(Levels(), 1u);
    MenuPanel* panel = Session()->PanelAt(0);
    EXPECT_EQ(panel->Hot(), 0);
    EXPECT_TRUE(panel->ShowsAccessKeys());
    HWND popup = PopupWindow(0);
    EXPECT_TRUE(IsWindowVisible(popup));
    // The open popup holds the mouse capture.
    EXPECT_EQ(GetCapture(), popup);
    // Below its title.
    Rect title = bar->Children()[1]->ScreenBounds();
    RECT r = WindowRect(popup);
    EXPECT_EQ(r.left, LONG(title.x));
    EXPECT_EQ(r.top, LONG(title.y + title.height));
    // Left and Right at the first level open the neighbouring menus, wrapping.
    struct Step {
        uint32_t key;
        int32_t open;
    } steps[] = {{VK_RIGHT, 2}, {VK_RIGHT, 0}, {VK_LEFT, 2}};
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(bar->OpenIndex(), s.open);
        EXPECT_EQ(Levels(), 1u);
        EXPECT_EQ(Session()->PanelAt(0)->Hot(), 0);
    }
    // The Edit popup shown at first is hidden once the session has moved on to other menus.
    EXPECT_FALSE(IsWindowVisible(popup));
    EXPECT_TRUE(body->keys.empty()) << "no key reaches the window while a menu is open";
    Press(VK_ESCAPE);
    EXPECT_EQ(bar->OpenIndex(), -1);
    EXPECT_EQ(bar->Hot(), -1);
    // After Escape, the body receives keys again.
    Press('A');
    EXPECT_EQ(body->keys, (std::vector<uint32_t>{'A'}));
}

TEST_F(MenuWindowTest, F10OpensAMenuAndRightAndLeftWalkIntoASubmenuAndBack) {
    // F10 arrives the way the system sends it, as a system key-down.
    Send(WM_SYSKEYDOWN, VK_F10, 1);
    EXPECT_EQ(bar->Hot(), 0);
    Press(VK_RETURN);
    ASSERT_EQ(bar->OpenIndex(), 0);
    EXPECT_TRUE(bar->OpenedByKeyboard());
    MenuPanel* first = Session()->PanelAt(0);
    Press(VK_UP); // wraps to the last
    EXPECT_EQ(first->Hot(), 4);
    Press(VK_UP); // over the separator
    EXPECT_EQ(first->Hot(), 3);
    // Right on a submenu row opens the next level with its first item hot.
    Press(VK_RIGHT);
    ASSERT_EQ(Levels(), 2u);
    EXPECT_EQ(Session()->PanelAt(1)->Hot(), 0);
    // Beside its row, overlapping the parent by 2 pixels.
    RECT parent = WindowRect(PopupWindow(0)), sub = WindowRect(PopupWindow(1));
    EXPECT_EQ(sub.left, parent.right - 2);
    // The offset of 4 matches the panel's top padding. The submenu's first row therefore sits
    // level with the Recent row.
    EXPECT_EQ(sub.top, parent.top + LONG(first->RowRect(3).y) - 4);
    // Left closes only the submenu, and the parent keeps Recent hot.
    Press(VK_LEFT);
    EXPECT_EQ(Levels(), 1u);
    EXPECT_EQ(bar->OpenIndex(), 0);
    EXPECT_EQ(first->Hot(), 3);
    Press(VK_RIGHT);
    EXPECT_EQ(Levels(), 2u);
    // Escape closes one level at a time: first the submenu, then the menu itself.
    Press(VK_ESCAPE);
    EXPECT_EQ(Levels(), 1u);
    EXPECT_EQ(bar->OpenIndex(), 0);
    Press(VK_ESCAPE);
    EXPECT_EQ(bar->OpenIndex(), -1);
    EXPECT_TRUE(invoked.empty());
}

TEST_F(MenuWindowTest, AccessKeysChooseItemsAndTheHandlerRunsAfterTheMenuClosed) {
    // Alt with F opens File from the keyboard, with its first item hot.
    AltLetter(L'f');
    ASSERT_EQ(bar->OpenIndex(), 0);
    EXPECT_EQ(Session()->PanelAt(0)->Hot(), 0);
    HWND popup = PopupWindow(0);
    bool popupShownInHandler = true;
    // This handler notes whether the popup was still shown, and when Open is chosen it opens Edit
    // from inside the handler.
    bar->onInvoke = [&](const MenuItem& item) {
        invoked.push_back(item.id);
        popupShownInHandler = IsWindowVisible(popup) != FALSE;
        if (item.id == 2) bar->OpenMenu(1, true); // a menu opened from inside the handler
    };
    // O matches only Open, so it is chosen at once and the menu closes before any handler runs.
    Press('O');
    EXPECT_EQ(bar->OpenIndex(), -1);
    EXPECT_TRUE(invoked.empty()) << "the handler runs later, from the loop";
    Flush();
    EXPECT_EQ(invoked, (std::vector<int32_t>{2}));
    EXPECT_FALSE(popupShownInHandler);
    // The menu opened from the handler stays open after the deferred call.
    ASSERT_EQ(bar->OpenIndex(), 1);
    EXPECT_EQ(Levels(), 1u);
    Press('P'); // only a disabled item has it
    EXPECT_EQ(bar->OpenIndex(), 1);
    // W matches only Wrap. The choice is applied to the bar's own copy of the menus, so Wrap is
    // checked there.
    Press('W');
    Flush();
    EXPECT_EQ(invoked, (std::vector<int32_t>{2, 23}));
    EXPECT_TRUE(bar->Menus()[1].items[3].checked);
    // An access key of a submenu opens it with its first item hot.
    AltLetter(L'f');
    Press('R');
    ASSERT_EQ(Levels(), 2u);
    EXPECT_EQ(Session()->PanelAt(1)->Hot(), 0);
    // T chooses Two, whose id is 11.
    Press('T');
    Flush();
    EXPECT_EQ(invoked, (std::vector<int32_t>{2, 23, 11}));
}

TEST_F(MenuWindowTest, ASubmenuOpensOnlyAfterThePointerRestsOnItsItem) {
    // A press on the bar opens File by pointer, so no item is hot yet.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(TitleCentre(0).x - 40, 16));
    ASSERT_EQ(bar->OpenIndex(), 0);
    EXPECT_FALSE(bar->OpenedByKeyboard());
    EXPECT_EQ(Session()->PanelAt(0)->Hot(), -1);
    // The release of the opening press lands in the menu and chooses nothing.
    Mouse(WM_LBUTTONUP, RowPoint(0, 0));
    Flush();
    EXPECT_EQ(Levels(), 1u);

    // The fake clock drives level 0's timers. rest advances the clock and runs whatever is due.
    double now = 1000;
    MenuPopup* level0 = Session()->PopupAt(0);
    level0->SetClock([&] { return now; });
    auto rest = [&](double seconds) {
        now += seconds;
        level0->RunTimers();
    };
    // Hovering makes Recent hot at once, while its submenu waits for the delay.
    Mouse(WM_MOUSEMOVE, RowPoint(0, 3));
    EXPECT_EQ(Session()->PanelAt(0)->Hot(), 3);
    rest(0.2);
    EXPECT_EQ(Levels(), 1u);
    Mouse(WM_MOUSEMOVE, RowPoint(0, 1)); // on to a sibling before the delay ends
    // Returning to the row restarts the wait, so 0.2 followed by 0.3 still opens nothing.
    rest(0.3);
    EXPECT_EQ(Levels(), 1u);
    Mouse(WM_MOUSEMOVE, RowPoint(0, 3));
    // 0.36 seconds of rest opens the submenu. Opened by pointer, it has no hot item.
    rest(0.36);
    ASSERT_EQ(Levels(), 2u);
    EXPECT_EQ(Session()->PanelAt(1)->Hot(), -1);
    Mouse(WM_MOUSEMOVE, RowPoint(0, 4)); // a sibling after it opened closes it at once
    EXPECT_EQ(Levels(), 1u);
    Mouse(WM_MOUSEMOVE, RowPoint(0, 3));
    rest(0.36);
    ASSERT_EQ(Levels(), 2u);
    // Moving into the submenu keeps Recent hot in the parent level.
    Mouse(WM_MOUSEMOVE, RowPoint(1, 1));
    EXPECT_EQ(Session()->PanelAt(1)->Hot(), 1);
    EXPECT_EQ(Session()->PanelAt(0)->Hot(), 3);
    // The click chooses Two, and the whole session closes before the handler runs.
    Click(RowPoint(1, 1));
    EXPECT_EQ(bar->OpenIndex(), -1);
    Flush();
    EXPECT_EQ(invoked, (std::vector<int32_t>{11}));
}

TEST_F(MenuWindowTest, MenusFollowThePointerAlongTheBarAndAClickOutsideEndsTheSession) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(TitleCentre(0).x - 40, 16));
    ASSERT_EQ(bar->OpenIndex(), 0);
    // While a menu is open, hovering another title switches to its menu without a click.
    Mouse(WM_MOUSEMOVE, TitleCentre(1));
    EXPECT_EQ(bar->OpenIndex(), 1);
    Click(TitleCentre(2)); // another title switches
    EXPECT_EQ(bar->OpenIndex(), 2);
    Click(TitleCentre(2)); // the open title closes its menu
    EXPECT_EQ(bar->OpenIndex(), -1);
    // Closing the last menu releases the capture.
    EXPECT_EQ(GetCapture(), nullptr);

    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(TitleCentre(0).x - 40, 16));
    ASSERT_EQ(bar->OpenIndex(), 0);
    HWND popup = PopupWindow(0);
    RECT client = {};
    GetWindowRect(window.Handle(), &client);
    POINT outside = {client.right - 20, client.bottom - 20}; // on the window's body, beside the menu
    Click(outside);
    EXPECT_EQ(bar->OpenIndex(), -1);
    EXPECT_FALSE(IsWindowVisible(popup));
    EXPECT_EQ(body->presses, 0) << "the click that closes a menu is not delivered";
    Flush();
    EXPECT_TRUE(invoked.empty());
    EXPECT_FALSE(IsWindow(popup)) << "closed levels are destroyed on a later turn of the loop";
}

TEST_F(MenuWindowTest, DestroyingTheOwnerWhileAChosenCommandIsPostedRunsNothing) {
    // The same sequence runs twice, the second time destroying the menu between the choice and the
    // flush.
    for (bool destroy : {false, true}) {
        int actions = 0, handled = 0;
        auto menu = std::make_unique<ContextMenu>();
        MenuItem paste = MenuItem::Command(1, L"&Paste");
        paste.action = [&] { ++actions; };
        menu->items = {paste};
        menu->onInvoke = [&](const MenuItem&) { ++handled; };
        menu->ShowAt(window, 200, 200, true);
        ASSERT_TRUE(menu->IsOpen());
        // P chooses Paste. The action and the handler are both deferred, so destroying the menu
        // first cancels both.
        Press('P');
        EXPECT_FALSE(menu->IsOpen());
        if (destroy) menu.reset();
        Flush();
        EXPECT_EQ(actions, destroy ? 0 : 1) << destroy;
        EXPECT_EQ(handled, destroy ? 0 : 1) << destroy;
    }
    // The same for the menu bar, destroyed with its window's tree.
    AltLetter(L'f');
    // N chooses New. The tree is released before the deferred call runs, so nothing is recorded.
    Press('N');
    window.SetRoot(nullptr);
    bar = nullptr;
    body = nullptr;
    Flush();
    EXPECT_TRUE(invoked.empty());
}

TEST_F(MenuWindowTest, ASessionDroppedWhileOpenClosesQuietly) {
    std::vector<MenuItem> items = {MenuItem::Command(1, L"&One")};
    Zembra::Liveness owner;
    int closed = 0;
    {
        // This session is not held by a shared pointer, and it refuses to open.
        MenuSession unshared(window, &items, {}, 0.35, owner.Guard());
        unshared.Open({100, 100, 100, 100}, false);
        EXPECT_EQ(unshared.LevelCount(), 0u) << "a session that cannot keep itself alive does not open";
    }
    // A shared session opens one level, and its popup takes the capture.
    auto session = std::make_shared<MenuSession>(window, &items, nullptr, 0.35, owner.Guard());
    session->onClosed = [&] { ++closed; };
    session->Open({100, 100, 100, 100}, false);
    ASSERT_EQ(session->LevelCount(), 1u);
    HWND popup = session->PopupAt(0)->Handle();
    ASSERT_EQ(GetCapture(), popup);
    // The destruction closes the session the way every close goes, while nothing holds it any more:
    // a close that insisted on a shared pointer to the session would throw out of the destructor
    // and end the process. Giving up the capture, and the same message sent again as the window
    // hides, reach a popup whose session is going.
    session->PopupAt(0)->SetDismissedCallback([popup] { SendMessageW(popup, WM_CAPTURECHANGED, 0, 0); });
    session.reset();
    // A session that is destroyed does not report itself as closed. It still gives up the capture
    // and hides its popup.
    EXPECT_EQ(closed, 0);
    EXPECT_NE(GetCapture(), popup);
    EXPECT_FALSE(IsWindowVisible(popup));
    // Messages to the retired window before its destruction go nowhere.
    SendMessageW(popup, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(popup, WM_CAPTURECHANGED, 0, 0);
    // Keys go to the body again once the session is gone.
    Press('A');
    EXPECT_EQ(body->keys, (std::vector<uint32_t>{'A'}));
    // The popup window itself is destroyed only on a later turn of the loop.
    Flush();
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(MenuWindowTest, MenusCloseWhenTheirWindowLosesTheActivation) {
    // Another window of the program comes to the front, or another program's (Alt+Tab).
    const std::pair<UINT, WPARAM> deactivations[] = {{WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, FALSE}};
    for (const auto& [message, wParam] : deactivations) {
        SCOPED_TRACE(message);
        ContextMenu menu;
        menu.items = {MenuItem::Command(1, L"&One"),
                      MenuItem::Submenu(L"&More", {MenuItem::Command(2, L"&Two")})};
        int closed = 0;
        menu.onClosed = [&] { ++closed; };
        menu.ShowAt(window, 200, 200, true);
        // Down makes More hot and Right opens it, so two levels have to close together.
        Press(VK_DOWN);
        Press(VK_RIGHT);
        ASSERT_EQ(menu.Session()->LevelCount(), 2u);
        HWND first = menu.Session()->PopupAt(0)->Handle(), second = menu.Session()->PopupAt(1)->Handle();
        // A single deactivation message sent to the main window closes every level, hides both
        // popups and calls onClosed once.
        Send(message, wParam);
        EXPECT_FALSE(menu.IsOpen());
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(IsWindowVisible(first));
        EXPECT_FALSE(IsWindowVisible(second));
        EXPECT_NE(GetCapture(), first);
        Press('A');
        EXPECT_EQ(body->keys.back(), uint32_t('A')) << "keys reach the window again";

        // The bar's menu closes on the same message, leaves keyboard mode and chooses nothing.
        AltLetter(L'f');
        ASSERT_EQ(bar->OpenIndex(), 0);
        Send(message, wParam);
        EXPECT_EQ(bar->OpenIndex(), -1);
        EXPECT_EQ(bar->Hot(), -1);
        Flush();
        EXPECT_TRUE(invoked.empty());
    }
    // Activation itself closes nothing.
    ContextMenu menu;
    menu.items = {MenuItem::Command(1, L"&One")};
    menu.ShowAt(window, 200, 200, false);
    // The activating forms of both messages leave the menu open.
    Send(WM_ACTIVATE, WA_ACTIVE);
    Send(WM_ACTIVATEAPP, TRUE);
    EXPECT_TRUE(menu.IsOpen());
    menu.Close();
}

TEST_F(MenuWindowTest, AMenuTallerThanTheScreenScrollsToEveryItem) {
    ContextMenu menu;
    for (int i = 0; i < 60; ++i)
        menu.items.push_back(MenuItem::Command(100 + i, L"Favorite " + std::to_wstring(i)));
    menu.onInvoke = [&](const MenuItem& item) { invoked.push_back(item.id); };
    // Sixty rows cannot fit, so the popup is pinned to the top of the work area and ends inside
    // it.
    menu.ShowAt(window, 200, 100, true);
    ASSERT_TRUE(menu.IsOpen());
    MenuPopup* popup = menu.Session()->PopupAt(0);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(popup->Handle(), MONITOR_DEFAULTTONEAREST), &info);
    RECT r = WindowRect(popup->Handle());
    EXPECT_EQ(r.top, info.rcWork.top);
    EXPECT_LE(r.bottom, info.rcWork.bottom);
    MenuPanel* panel = popup->Panel();
    auto visible = [&](int32_t row) {
        Rect rr = panel->RowRect(row);
        return rr.y >= 0 && rr.y + rr.height <= popup->ClientSize().height;
    };
    EXPECT_TRUE(visible(0));
    Press(VK_UP); // wraps to the last item, which comes into view
    EXPECT_EQ(panel->Hot(), 59);
    EXPECT_TRUE(visible(59));
    EXPECT_FALSE(visible(0));
    // Return chooses the hot row 59, whose id is 159.
    Press(VK_RETURN);
    Flush();
    EXPECT_EQ(invoked, (std::vector<int32_t>{159}));
}

TEST_F(MenuWindowTest, AMenuWithoutRoomBelowItsAnchorOpensAbove) {
    ContextMenu menu;
    menu.items = {MenuItem::Command(1, L"a"), MenuItem::Command(2, L"b")};
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The anchor is 30 above the bottom of the work area, so there is no room below it for two
    // rows.
    Rect anchor = {100, float(work.bottom - 30), 80, 20};
    menu.ShowBelow(window, anchor, false);
    ASSERT_TRUE(menu.IsOpen());
    RECT r = WindowRect(menu.Session()->PopupAt(0)->Handle());
    // The popup opens above the anchor, with its bottom on the anchor's top and its left on the
    // anchor's left.
    EXPECT_EQ(r.bottom, LONG(anchor.y));
    EXPECT_EQ(r.left, 100);
    // A press outside a context menu closes it, and onClosed says so once.
    int closed = 0;
    menu.onClosed = [&] { ++closed; };
    // The point 5,5 is outside the popup.
    Click({5, 5});
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_EQ(closed, 1);
}

TEST_F(MenuWindowTest, TheCaptureShowsTheHotRowAndTheBorder) {
    AltLetter(L'e');
    ASSERT_EQ(Levels(), 1u);
    MenuPopup* popup = Session()->PopupAt(0);
    BitmapData shot = popup->Capture();
    ASSERT_GT(shot.width, 100u);
    auto pixel = [&](uint32_t x, uint32_t y) {
        // Each pixel is four bytes, read back in reverse order so that the result is red, green
        // and blue.
        const uint8_t* p = &shot.pixels[(size_t(y) * shot.width + x) * 4];
        return std::vector<int>{p[2], p[1], p[0]};
    };
    const Theme& theme = popup->Theme();
    // Converts a 0 to 1 channel value to 0 to 255 with rounding. similar allows a difference of 2
    // in each channel.
    auto byte = [](float v) { return int(v * 255 + 0.5f); };
    const std::vector<int> card = {byte(theme.cardBackground.r), byte(theme.cardBackground.g),
                                   byte(theme.cardBackground.b)};
    auto similar = [](const std::vector<int>& a, const std::vector<int>& b) {
        return std::abs(a[0] - b[0]) <= 2 && std::abs(a[1] - b[1]) <= 2 && std::abs(a[2] - b[2]) <= 2;
    };
    // Both sample points are at the middle of a row: row 0 is hot after the Alt letter, and row 1
    // is not.
    const uint32_t hotY = uint32_t(popup->Panel()->RowRect(0).y + 16);
    const uint32_t plainY = uint32_t(popup->Panel()->RowRect(1).y + 16);
    // At x 8 a plain row shows the card background. At x 0 the same row shows the border instead.
    EXPECT_TRUE(similar(pixel(8, plainY), card));
    EXPECT_FALSE(similar(pixel(8, hotY), card)) << "the hot row is highlighted";
    EXPECT_FALSE(similar(pixel(0, plainY), card)) << "the border";
    TestSupport::SavePng(shot, ZV_MENU_PNG);
}

// A screen reader opens a menu from its title, expands a submenu through its item and chooses an
// item of it, as pointer and keys do: the submenu reads as expanded while it is open.
TEST_F(MenuWindowTest, MenuItemsAreChosenAndSubmenusExpandedThroughTheirAccessibleItems) {
    // Invoking the File title's accessible item opens its menu, as a click would.
    ASSERT_TRUE(bar->Children()[0]->Invoke());
    ASSERT_EQ(Levels(), 1u);
    MenuPanel* first = Session()->PanelAt(0);
    const ItemId recent = first->ItemAt(0, 3);
    AccessItemInfo info;
    ASSERT_TRUE(first->GetItemInfo(recent, info));
    ASSERT_EQ(info.name, L"Recent");
    // 1 reads as collapsed. After ExpandItem opens the second level, the same item reads 2.
    EXPECT_EQ(info.expandState, 1);
    EXPECT_TRUE(first->ExpandItem(recent, true));
    ASSERT_EQ(Levels(), 2u);
    ASSERT_TRUE(first->GetItemInfo(recent, info));
    EXPECT_EQ(info.expandState, 2);
    MenuPanel* second = Session()->PanelAt(1);
    ASSERT_TRUE(second->GetItemInfo(second->ItemAt(0, 1), info));
    EXPECT_EQ(info.name, L"Two");
    // Invoking Two through its accessible item chooses id 11 and closes the session. The handler
    // runs on the flush.
    EXPECT_TRUE(second->InvokeItem(second->ItemAt(0, 1)));
    Flush();
    EXPECT_EQ(invoked, (std::vector<int32_t>{11}));
    EXPECT_EQ(bar->OpenIndex(), -1);
}
