// Buttons, toolbars, tooltips and dialogs in real windows under the application's loop, driven with
// window messages and posted work.
#include "support/png_file.h"
#include "support/test_window.h"
#include "support/ui_loop.h"
#include "widget/core/application.h"
#include "widget/core/stack.h"
#include "widget/core/test_widgets.h"
#include "widget/core/window.h"
#include "widget/graphics/bitmap.h"
#include "widget/input/button.h"
#include "widget/input/dialog.h"
#include "widget/input/menu_panel.h"
#include "widget/input/menu_popup.h"
#include "widget/input/menu_session.h"
#include "widget/input/toolbar.h"
#include "widget/input/tooltip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace TestWidgets;
using namespace Zembra::Widget::Input;

namespace {

// Later queues work on the application. It runs when the loop pumps messages, including the modal
// loop that Run or Ask starts after it was queued.
void Later(std::function<void()> work) {
    Application::Post(std::move(work));
}

// An ASSERT inside a helper returns only from the helper, but it still marks the test as failed.
void Flush() {
    ASSERT_TRUE(TestSupport::RunPostedWork());
}

void Key(HWND hwnd, WPARAM key) {
    TestSupport::PressKey(hwnd, uint32_t(key));
}

// The toolkit's visible top-level window with that title.
HWND FindTitled(const wchar_t* title) {
    // Only visible windows count, so a hidden window with the same title left by an earlier case
    // is not matched.
    HWND found = FindWindowW(L"ZuviroVodazezuTest.Window", title);
    return found && IsWindowVisible(found) ? found : nullptr;
}

// Runs work once the window with that title is up (from inside its modal loop).
void WhenShown(const wchar_t* title, std::function<void(HWND)> work) {
    // The posted work pumps messages until the titled window is visible, then hands its handle to
    // work. It is queued before the dialog is run, so it executes inside that dialog's modal loop.
    Later([title, work = std::move(work)] {
        HWND hwnd = nullptr;
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return (hwnd = FindTitled(title)) != nullptr; }));
        work(hwnd);
    });
}

// The application is set up once for the suite. Each test shows the owner without activating it.
// TearDown runs any work still queued so it cannot fire during the next test.
class ControlsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::InitTestApplication()); }
    void SetUp() override { ShowWindow(owner.hwnd, SW_SHOWNA); }
    void TearDown() override { Flush(); }

    TestSupport::TestWindow owner{L"ZvControlsOwner", 600, 400};
};

// A builder dialog with a focusable probe above the buttons.
struct ProbeDialog {
    // The test cases show Enter giving the Keep button's 1 and Escape giving the Discard button's
    // 5. The probe sits above the buttons in the content, so focus can rest on a widget other than
    // a button.
    explicit ProbeDialog(bool withCancel = true) : dialog(std::make_unique<Dialog>(300)) {
        dialog->AddMessage(L"Keep the changes?", 4);
        probe = Add(*dialog->Content(), 20, 20, true);
        ok = dialog->AddButton(L"&Keep", 1, true, false);
        if (withCancel) dialog->AddButton(L"&Discard", 5, false, true);
    }
    std::unique_ptr<Dialog> dialog;
    Probe* probe;
    Button* ok;
};

} // namespace

// Enter reaches the default button even when the focused probe ignores it. Escape with no cancel
// button, and the close box, both give 2.
TEST_F(ControlsWindowTest, EnterClicksTheDefaultButtonAndEscapeCancels) {
    struct Case {
        const char* name;
        bool withCancel;
        bool focusProbe;
        WPARAM key;
        int32_t result;
    } cases[] = {
        {"enter from a widget that ignores it", true, true, VK_RETURN, 1},
        {"enter on the default button", true, false, VK_RETURN, 1},
        {"escape with a cancel button", true, true, VK_ESCAPE, 5},
        {"escape without one", false, true, VK_ESCAPE, 2},
        {"close box", true, true, 0, 2},
    };
    for (const Case& c : cases) {
        ProbeDialog d(c.withCancel);
        if (c.focusProbe) d.probe->Focus(FocusReason::Programmatic);
        bool ownerLocked = false;
        // The owner's state is sampled from inside the modal loop, while the dialog is still up.
        WhenShown(L"Question", [&](HWND hwnd) {
            ownerLocked = !IsWindowEnabled(owner.hwnd);
            if (c.key)
                Key(hwnd, c.key);
            else
                SendMessageW(hwnd, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(d.dialog->Run(owner.hwnd, L"Question"), c.result) << c.name;
        EXPECT_TRUE(ownerLocked) << c.name;
        // Once Run returns, the owner is enabled again and the dialog is hidden and no longer
        // modal.
        EXPECT_TRUE(IsWindowEnabled(owner.hwnd)) << c.name;
        EXPECT_FALSE(IsWindowVisible(d.dialog->Handle())) << c.name;
        EXPECT_FALSE(d.dialog->IsModal()) << c.name;
    }
}

TEST_F(ControlsWindowTest, ADialogCanBeShownAgain) {
    ProbeDialog d;
    WhenShown(L"Twice", [](HWND hwnd) { Key(hwnd, VK_RETURN); });
    ASSERT_EQ(d.dialog->Run(owner.hwnd, L"Twice"), 1);
    bool ranInside = false;
    WhenShown(L"Twice", [&](HWND hwnd) {
        ranInside = true;
        Key(hwnd, VK_ESCAPE);
    });
    // The second showing uses ShowModal with no title, so the same title is found again and the
    // answer comes from Escape.
    EXPECT_EQ(d.dialog->ShowModal(owner.hwnd), 5);
    EXPECT_TRUE(ranInside) << "the second showing waited for its answer";
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
}

TEST_F(ControlsWindowTest, AMessageBoxOverAnOpenDialogLeavesTheOwnerLockedUntilTheDialogEnds) {
    ProbeDialog outer;
    bool lockedAfterInner = false;
    int32_t inner = 0;
    // The inner box is run from inside the outer dialog's loop. Its own queued work answers it
    // with Enter.
    WhenShown(L"Outer", [&](HWND outerWindow) {
        // The box names the main window as its owner, as code that reports an error does.
        WhenShown(L"Inner", [](HWND box) { Key(box, VK_RETURN); });
        inner = Ask(owner.hwnd, L"Inner", L"Something went wrong.", 0, 3, false);
        // The inner box has ended, but the outer dialog is still modal, so the owner must still be
        // disabled at this point.
        lockedAfterInner = !IsWindowEnabled(owner.hwnd);
        Key(outerWindow, VK_ESCAPE);
    });
    EXPECT_EQ(outer.dialog->Run(owner.hwnd, L"Outer"), 5);
    EXPECT_EQ(inner, 1);
    EXPECT_TRUE(lockedAfterInner);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
}

TEST_F(ControlsWindowTest, ADialogDestroyedWhileShownEndsItsLoopAsCancelled) {
    // Destroying the window and deleting the Dialog object during the modal loop must both end the
    // loop with 2, re-enable the owner and leave no visible window.
    for (bool deleteObject : {false, true}) {
        ProbeDialog d;
        WhenShown(L"Doomed", [&](HWND hwnd) {
            if (deleteObject)
                d.dialog.reset();
            else
                DestroyWindow(hwnd);
        });
        Dialog* dialog = d.dialog.get();
        EXPECT_EQ(dialog->Run(owner.hwnd, L"Doomed"), 2) << deleteObject;
        EXPECT_TRUE(IsWindowEnabled(owner.hwnd)) << deleteObject;
        EXPECT_EQ(FindTitled(L"Doomed"), nullptr);
    }
}

TEST_F(ControlsWindowTest, AskMapsItsButtonsAndTheCloseBox) {
    struct Case {
        int32_t buttons;
        bool second;
        WPARAM key; // 0: the close box
        int32_t answer;
    } cases[] = {
        {2, false, VK_RETURN, 6}, {2, true, VK_RETURN, 7},  {2, false, 0, 7}, {1, false, 0, 2},
        {3, true, VK_RETURN, 7},  {3, false, VK_ESCAPE, 2}, {0, false, 0, 1},
    };
    // Each case opens and closes a box through Ask; the live presenter count taken before the loop
    // must be the same after it.
    const size_t presenters = LiveTooltipPresenters();
    for (const Case& c : cases) {
        WhenShown(L"Ask", [&](HWND hwnd) {
            if (c.key)
                Key(hwnd, c.key);
            else
                SendMessageW(hwnd, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(Ask(owner.hwnd, L"Ask", L"Replace the file?", c.buttons, 4, c.second), c.answer)
            << c.buttons << " " << c.second << " " << c.key;
    }
    EXPECT_EQ(LiveTooltipPresenters(), presenters) << "each box's tooltips went with its window";
}

TEST_F(ControlsWindowTest, TheDefaultButtonIsDrawnInTheAccentColour) {
    ProbeDialog d;
    BitmapData shot;
    Rect okRect, probeRect;
    WhenShown(L"Look", [&](HWND hwnd) {
        // The capture is taken while the dialog is shown. The OK button's origin is converted to
        // host coordinates so it matches the capture's layout.
        shot = d.dialog->Capture();
        okRect = {d.ok->PointToHost({0, 0}).x, d.ok->PointToHost({0, 0}).y, d.ok->Bounds().width,
                  d.ok->Bounds().height};
        Key(hwnd, VK_ESCAPE);
    });
    d.dialog->Run(owner.hwnd, L"Look");
    ASSERT_GT(shot.width, 200u);
    const Theme& t = d.dialog->Theme();
    // pixel scales coordinates by dpi/96 before indexing four bytes per pixel, reading blue, green
    // and red from the stored order. At 144 dpi, (10, 10) reads the device pixel at (15, 15).
    auto pixel = [&](float x, float y) {
        const float s = shot.dpi / 96;
        const uint8_t* p = &shot.pixels[(size_t(y * s) * shot.width + size_t(x * s)) * 4];
        return Color{p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, 1};
    };
    // similar allows a difference below 0.02 in each colour channel and ignores alpha.
    auto similar = [](Color a, Color b) {
        return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
    };
    EXPECT_EQ(okRect.width >= 92, true);
    EXPECT_TRUE(similar(pixel(okRect.x + 4, okRect.y + 4), t.accent)) << "the default button";
    // A point 12 to the right of the OK button's right edge is taken to fall on the next button.
    EXPECT_TRUE(similar(pixel(okRect.x + okRect.width + 12, okRect.y + 4), t.controlFill))
        << "the other button";
    EXPECT_TRUE(similar(pixel(4, 4), t.windowBackground));
    TestSupport::SavePng(shot, ZV_CONTROLS_PNG);
}

// ---- Toolbars and tooltips in a window ----

namespace {

// CountingToolbar counts measure and arrange passes so a test can prove that no further layout
// happened.
class CountingToolbar : public Toolbar {
public:
    int arranges = 0;
    int measures = 0;
    Size OnMeasure(Size available) override {
        ++measures;
        return Toolbar::OnMeasure(available);
    }
    void OnArrange(Size finalSize) override {
        ++arranges;
        Toolbar::OnArrange(finalSize);
    }
};

// Each item's icon is derived from its id (id 3 gets 0xE703), and its text is hidden.
ToolbarItem Item(ToolbarItemKind kind, int32_t id, std::wstring text) {
    ToolbarItem item;
    item.kind = kind;
    item.id = id;
    item.text = std::move(text);
    item.icon = 0xE700 + uint32_t(id);
    item.showText = false;
    return item;
}

struct ToolbarWindow {
    explicit ToolbarWindow(float width) {
        auto root = std::make_unique<Widget>();
        toolbar = Add<CountingToolbar>(*root);
        toolbar->SetVerticalAlignment(Alignment::Start);
        // Indices are 0 Back, 1 Up, 2 separator, 3 Wrap toggle and 4 Refresh; the tests below
        // index Items() and ItemWidget by these positions.
        toolbar->SetItems({Item(ToolbarItemKind::Button, 1, L"&Back"),
                           Item(ToolbarItemKind::Button, 2, L"&Up"), Item(ToolbarItemKind::Separator, 0, L""),
                           Item(ToolbarItemKind::Toggle, 3, L"&Wrap"),
                           Item(ToolbarItemKind::Button, 4, L"&Refresh")});
        toolbar->onCommand = [this](int32_t id, bool checked) { commands.push_back({id, checked}); };
        window.SetRoot(std::move(root));
        const WindowOptions options = TestSupport::TestWindowOptions(width, 120, 60, 60);
        created = window.Create(options);
        window.Show(false);
        // Two paints let the layout settle before a test records its counts.
        window.Paint();
        window.Paint();
    }
    // The widget tree, which owns the toolbar, is detached while the window still exists.
    ~ToolbarWindow() { window.SetRoot(nullptr); }
    // The press and the release each go to the window holding capture if there is one, otherwise
    // to the main window. The screen point is converted into that window's client coordinates each
    // time.
    void Click(POINT screen) {
        for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
            HWND target = GetCapture() ? GetCapture() : window.Handle();
            POINT p = screen;
            ScreenToClient(target, &p);
            SendMessageW(target, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(p.x, p.y));
        }
    }
    static POINT Centre(const Rect& r) { return {LONG(r.x + r.width / 2), LONG(r.y + r.height / 2)}; }

    Window window;
    CountingToolbar* toolbar = nullptr;
    bool created = false;
    std::vector<std::pair<int32_t, bool>> commands;
};

} // namespace

TEST_F(ControlsWindowTest, ANarrowToolbarOpensItsOverflowMenuAndItsToggleFollowsTheMenu) {
    ToolbarWindow w(130);
    ASSERT_TRUE(w.created);
    // At 130 wide, only Back and Up fit, so hiding begins at index 2, the separator.
    ASSERT_EQ(w.toolbar->FirstHidden(), 2u);
    Button* overflow = w.toolbar->OverflowButton();
    ASSERT_TRUE(overflow->IsVisible());
    w.Click(ToolbarWindow::Centre(overflow->ScreenBounds()));
    ASSERT_TRUE(w.toolbar->OverflowMenu().IsOpen());
    MenuSession* session = w.toolbar->OverflowMenu().Session().get();
    MenuPopup* popup = session->PopupAt(0);
    // Exactly the hidden items: the separator, the toggle and the last button.
    const std::vector<MenuItem>& items = w.toolbar->OverflowMenu().items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, MenuItemKind::Separator);
    EXPECT_EQ(items[1].id, 3);
    EXPECT_EQ(items[2].id, 4);
    RECT r = {};
    GetWindowRect(popup->Handle(), &r);
    // The popup's top must sit on the overflow button's bottom edge in screen coordinates.
    EXPECT_EQ(r.top, LONG(overflow->ScreenBounds().y + overflow->ScreenBounds().height))
        << "below the button";
    // Choosing the toggle checks the hidden toggle and reports the command once.
    Rect row = popup->Panel()->RowRect(1);
    // The click lands 24 in from the row's left edge, at its vertical centre, on row 1, the Wrap
    // toggle.
    POINT at = {LONG(row.x + 24), LONG(row.y + row.height / 2)};
    ClientToScreen(popup->Handle(), &at);
    w.Click(at);
    // The command is queued as work, so it is only reported after Flush runs it.
    Flush();
    EXPECT_FALSE(w.toolbar->OverflowMenu().IsOpen());
    EXPECT_EQ(w.commands, (std::vector<std::pair<int32_t, bool>>{{3, true}}));
    // Both the hidden toggle widget and the item's stored data must show the check.
    EXPECT_TRUE(static_cast<ToggleButton*>(w.toolbar->ItemWidget(3))->Checked());
    EXPECT_TRUE(w.toolbar->Items()[3].checked);
}

TEST_F(ControlsWindowTest, AToolbarThatChangesNothingIsNotLaidOutAgain) {
    // Both an overflowing width and a wide one are tried. After the construction paints, 100 more
    // paints must cause no measure or arrange and must leave the layout clean.
    for (float width : {130.0f, 600.0f}) {
        ToolbarWindow w(width);
        ASSERT_TRUE(w.created);
        const int arranged = w.toolbar->arranges, measured = w.toolbar->measures;
        for (int i = 0; i < 100; ++i)
            w.window.Paint();
        EXPECT_EQ(w.toolbar->arranges, arranged) << width;
        EXPECT_EQ(w.toolbar->measures, measured) << width;
        EXPECT_FALSE(w.window.LayoutDirty()) << width;
    }
}

TEST_F(ControlsWindowTest, ATooltipAppearsBesideThePointerAndItsPresenterEndsWithTheWindow) {
    const size_t before = LiveTooltipPresenters();
    auto w = std::make_unique<ToolbarWindow>(600);
    ASSERT_TRUE(w->created);
    InstallTooltips(w->window, {});
    EXPECT_EQ(LiveTooltipPresenters(), before + 1);
    InstallTooltips(w->window, {});
    // A second install replaces the window's presenter, so the count stays at one more than
    // before.
    EXPECT_EQ(LiveTooltipPresenters(), before + 1) << "installing again replaces the presenter";
    // The initial delay is shortened so the tip appears quickly while messages are pumped.
    w->window.tooltipInitialDelay = 0.05;
    Rect b = w->toolbar->ItemWidget(0)->Bounds();
    POINT client = {LONG(b.x + 10), LONG(b.y + 10)};
    SendMessageW(w->window.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    HWND tip = nullptr;
    ASSERT_TRUE(TestSupport::PumpUntil([&] {
        tip = FindWindowW(L"ZuviroVodazezuTest.Popup", nullptr);
        return tip && IsWindowVisible(tip);
    }));
    EXPECT_TRUE(w->window.TooltipShown());
    RECT r = {};
    GetWindowRect(tip, &r);
    POINT screen = client;
    ClientToScreen(w->window.Handle(), &screen);
    // The tip is placed 12 to the right of and 20 below the pointer, in screen pixels at this
    // scale.
    EXPECT_EQ(r.left, screen.x + 12);
    EXPECT_EQ(r.top, screen.y + 20);
    // Hit-test transparency and refusing mouse activation keep the tip from taking clicks or focus
    // from the window.
    EXPECT_EQ(SendMessageW(tip, WM_NCHITTEST, 0, MAKELPARAM(r.left + 2, r.top + 2)), HTTRANSPARENT);
    EXPECT_EQ(SendMessageW(tip, WM_MOUSEACTIVATE, WPARAM(w->window.Handle()), 0), MA_NOACTIVATE);
    EXPECT_NE(GetForegroundWindow(), tip);
    // A key hides it.
    Key(w->window.Handle(), VK_SHIFT);
    EXPECT_FALSE(IsWindowVisible(tip));
    // Destroying the window takes its presenter and the tip's window along.
    DestroyWindow(w->window.Handle());
    EXPECT_EQ(LiveTooltipPresenters(), before);
    EXPECT_FALSE(IsWindow(tip));
    w.reset();
}

// At 200% the tip keeps its distance from the pointer, which has grown with the scale.
TEST_F(ControlsWindowTest, ATooltipsDistanceFromThePointerGrowsWithTheScale) {
    auto w = std::make_unique<ToolbarWindow>(600);
    ASSERT_TRUE(w->created);
    RECT frame = {};
    GetWindowRect(w->window.Handle(), &frame);
    // The current frame is passed as the suggested rectangle, so only the DPI changes, to 192,
    // which is 200%.
    SendMessageW(w->window.Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&frame));
    ASSERT_EQ(w->window.Dpi(), 192.0f);
    w->window.UpdateLayout();
    InstallTooltips(w->window, {});
    w->window.tooltipInitialDelay = 0.05;
    const Rect b = w->toolbar->ItemWidget(0)->Bounds();
    // Client coordinates are device pixels, so the DIP point inside the first item is doubled.
    POINT client = {LONG((b.x + 10) * 2), LONG((b.y + 10) * 2)};
    SendMessageW(w->window.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    HWND tip = nullptr;
    ASSERT_TRUE(TestSupport::PumpUntil([&] {
        tip = FindWindowW(L"ZuviroVodazezuTest.Popup", nullptr);
        return tip && IsWindowVisible(tip);
    }));
    RECT r = {};
    GetWindowRect(tip, &r);
    POINT screen = client;
    ClientToScreen(w->window.Handle(), &screen);
    // Both offsets double from 12 and 20 at 100% to 24 and 40.
    EXPECT_EQ(r.left, screen.x + 24);
    EXPECT_EQ(r.top, screen.y + 40);
    DestroyWindow(w->window.Handle());
    w.reset();
}
