// Real windows under the system's window manager, driven with window messages.
#include "../core/test_widgets.h"
#include "support/png_file.h"
#include "support/ui_loop.h"
#include "widget/core/border.h"
#include "widget/core/kit.h"
#include "widget/core/popup.h"
#include "widget/core/stack.h"
#include "widget/core/window.h"
#include "widget/graphics/graphics_hub.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

using namespace TestWidgets;

namespace {

// Records the keys and characters it is given, and presses.
class Recorder : public Probe {
public:
    Recorder() : Probe(0, 0, true) {}
    std::vector<uint32_t> chars;
    std::vector<uint32_t> keys;
    int presses = 0;
    bool OnKeyDown(const KeyEvent& e) override {
        keys.push_back(e.key);
        return true;
    }
    bool OnChar(const CharEvent& e) override {
        chars.push_back(e.codePoint);
        return true;
    }
    bool OnPointerDown(const PointerEvent&) override {
        ++presses;
        return true;
    }
};

// Takes composed text from the input method and records what it is told.
class ImeRecorder : public Probe {
public:
    ImeRecorder() : Probe(0, 0, true) {}
    std::vector<ImeEvent> events;
    bool AcceptsIme() const override { return true; }
    bool OnIme(const ImeEvent& e) override {
        events.push_back(e);
        return true;
    }
};

// A pop-up that closes by its owner's own rules, like a tooltip; counts the modes it is told to end.
class CancelRecorder : public Popup {
public:
    CancelRecorder() { capturing = false; }
    int cancels = 0;

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_CANCELMODE) ++cancels;
        return Popup::HandleMessage(message, wParam, lParam, result);
    }
};

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::InitTestApplication()); }

    // A 200 x 100 window of two halves: left (red) and right (a recorder on blue).
    void Make() {
        auto root = std::make_unique<Widget>();
        left = root->AddChild(std::make_unique<Border>());
        left->SetBackground(4, {1, 0, 0, 1});
        left->SetWidth(100);
        left->SetHorizontalAlignment(Alignment::Start);
        right = root->AddChild(std::make_unique<Recorder>());
        right->SetMargin({100, 0, 0, 0});
        window.SetRoot(std::move(root));
        const WindowOptions options = TestSupport::TestWindowOptions(200, 100);
        ASSERT_TRUE(window.Create(options));
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(window.Handle(), message, wParam, lParam);
    }

    Window window;
    Border* left = nullptr;
    Recorder* right = nullptr;
};

} // namespace

TEST_F(WindowTest, TheWindowClassCarriesTheConfiguredApplicationIcon) {
    Kit::Settings().windowIcon = 100; // the test executable's icon, as the program's
    Make();
    EXPECT_NE(GetClassLongPtrW(window.Handle(), GCLP_HICON), 0);
    EXPECT_NE(GetClassLongPtrW(window.Handle(), GCLP_HICONSM), 0);
}

TEST_F(WindowTest, AClickReachesTheWidgetUnderIt) {
    Make();
    ASSERT_EQ(window.Dpi(), 96.0f) << "the test display runs at 96 dpi";
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 50));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(150, 50));
    EXPECT_EQ(right->presses, 1);
    EXPECT_EQ(window.Focused(), right); // a press focuses what it lands on
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 50));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(20, 50));
    EXPECT_EQ(right->presses, 1);
}

TEST_F(WindowTest, KeysAndCharactersReachTheFocusedWidgetAsScalarValues) {
    Make();
    right->Focus(FocusReason::Programmatic);
    Send(WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(right->keys, (std::vector<uint32_t>{'A'}));
    Send(WM_CHAR, L'a');
    Send(WM_CHAR, 0xD55C); // 한
    Send(WM_CHAR, 0xD83D); // a surrogate pair, as two messages
    Send(WM_CHAR, 0xDE00);
    Send(WM_CHAR, 0xDC00); // a lone low surrogate: dropped
    Send(WM_CHAR, 0x08);   // control characters are keys, not text
    EXPECT_EQ(right->chars, (std::vector<uint32_t>{'a', 0xD55C, 0x1F600}));
    // Settings changes without a text are valid.
    Send(WM_SETTINGCHANGE, 0, 0);
    Send(WM_SETTINGCHANGE, SPI_SETKEYBOARDCUES, 0);
    // A lone Alt must not open the system menu.
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
}

TEST_F(WindowTest, TheInputMethodServesOnlyWidgetsThatTakeComposedText) {
    Make();
    auto* composer = window.Root()->AddChild(std::make_unique<ImeRecorder>());
    composer->SetMargin({0, 80, 100, 0});
    HWND hwnd = window.Handle();
    auto hasContext = [hwnd] {
        HIMC context = ImmGetContext(hwnd);
        if (context) ImmReleaseContext(hwnd, context);
        return context != nullptr;
    };

    right->Focus(FocusReason::Programmatic);
    EXPECT_FALSE(hasContext()) << "a key is a key where no text is composed";
    Send(WM_IME_STARTCOMPOSITION);
    EXPECT_TRUE(composer->events.empty());

    composer->Focus(FocusReason::Programmatic);
    ASSERT_TRUE(hasContext());
    Send(WM_IME_STARTCOMPOSITION);
    HIMC context = ImmGetContext(hwnd);
    wchar_t syllable[] = L"\xD55C";
    ASSERT_TRUE(ImmSetCompositionStringW(context, SCS_SETSTR, syllable, sizeof(wchar_t), nullptr, 0));
    ImmReleaseContext(hwnd, context);
    Send(WM_IME_COMPOSITION, 0xD55C, GCS_COMPSTR);
    Send(WM_IME_ENDCOMPOSITION);

    auto& events = composer->events;
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, ImeEvent::Start);
    EXPECT_EQ(events.back().kind, ImeEvent::End);
    // The composition string is read from the input method, not from the message.
    const ImeEvent& composition = events[events.size() - 2];
    EXPECT_EQ(composition.kind, ImeEvent::Composition);
    EXPECT_EQ(composition.text, L"\xD55C");
    EXPECT_TRUE(right->chars.empty());

    // An input method whose composition was emptied says so with neither string.
    events.clear();
    Send(WM_IME_STARTCOMPOSITION);
    Send(WM_IME_COMPOSITION, 0, 0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back().kind, ImeEvent::Composition);
    EXPECT_EQ(events.back().text, L"");
}

TEST_F(WindowTest, ADpiChangeScalesTheWindowAndItsLayout) {
    Make();
    RECT before = {};
    GetClientRect(window.Handle(), &before);
    RECT suggested = {};
    GetWindowRect(window.Handle(), &suggested);
    suggested.right = suggested.left + (suggested.right - suggested.left) * 3 / 2;
    suggested.bottom = suggested.top + (suggested.bottom - suggested.top) * 3 / 2;
    Send(WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window.Dpi(), 144.0f);
    RECT after = {};
    GetClientRect(window.Handle(), &after);
    EXPECT_GT(after.right, before.right);
    // The client size in DIPs stays about the same, and the layout follows it.
    EXPECT_NEAR(window.ClientSize().width, float(after.right) * 96 / 144, 0.5f);
    window.UpdateLayout();
    EXPECT_NEAR(right->Bounds().x, 100, 0.5f);
    // Pointer positions are in DIPs: the right half is now at pixel 150 and on.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 60));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(200, 60));
    EXPECT_EQ(right->presses, 1);
}

TEST_F(WindowTest, TheCaptureShowsThePaintedTree) {
    Make();
    window.Show(false);
    BitmapData shot = window.Capture();
    ASSERT_EQ(shot.width, 200u);
    ASSERT_EQ(shot.height, 100u);
    auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &shot.pixels[(size_t(y) * shot.width + x) * 4];
        return std::vector<int>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(pixel(50, 50), (std::vector<int>{255, 0, 0}));  // the red half
    EXPECT_NE(pixel(150, 50), (std::vector<int>{255, 0, 0})); // the window's background
    // Kept for a person to look at after the run.
    TestSupport::SavePng(shot, ZV_WINDOW_PNG);
    // A real frame is presented through the window's swap chain.
    const int before = window.FramesPresented();
    window.Paint();
    EXPECT_EQ(window.FramesPresented(), before + 1);
}

TEST_F(WindowTest, HeldFramesAreValidatedWithoutDrawingAndTheWholeWindowIsPaintedWhenTheHoldEnds) {
    for (const bool byBound : {false, true}) {
        SCOPED_TRACE(byBound ? "the bound passed" : "released");
        Window held;
        held.SetRoot(std::make_unique<Border>())->SetBackground(4, {1, 0, 0, 1});
        ASSERT_TRUE(held.Create(TestSupport::TestWindowOptions(200, 100)));
        double now = 0;
        held.SetClock([&] { return now; });
        held.HoldFrames(0.25);
        held.Show(false);
        // A resize paints at once unless frames are held.
        SetWindowPos(held.Handle(), nullptr, 0, 0, 260, 160, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(held.Handle(), nullptr, FALSE);
        EXPECT_LE(TestSupport::DispatchPaints(held.Handle(), 0.3), 1)
            << "a paint left invalid comes back at once";
        EXPECT_EQ(held.FramesPresented(), 0);
        now = 0.2;
        held.RunTimers();
        ASSERT_TRUE(held.FramesHeld());

        if (byBound) {
            now = 0.26;
            held.RunTimers(); // as the window's timer message would
        } else {
            held.ReleaseFrames();
        }
        EXPECT_FALSE(held.FramesHeld());
        // Nothing asks for a frame after the hold, and the tree counts its own request as pending:
        // the window repaints because the hold's end invalidated it.
        TestSupport::DispatchPaints(held.Handle(), 0.3);
        EXPECT_EQ(held.FramesPresented(), 1);
    }
}

TEST_F(WindowTest, ClosingAsksThePredicateAndDestroyingRunsTheCallback) {
    Make();
    bool allow = false;
    int destroyed = 0;
    window.SetClosePredicate([&] { return allow; });
    window.SetDestroyedCallback([&] { ++destroyed; });
    window.Close();
    EXPECT_NE(window.Handle(), nullptr);
    allow = true;
    window.Close();
    EXPECT_EQ(window.Handle(), nullptr);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(WindowTest, PlacementRoundTripsAndAFarRectangleComesBackOnScreen) {
    Make();
    WindowPlacement p = window.GetPlacement();
    ASSERT_TRUE(p.valid);
    p.x += 30;
    p.y += 20;
    p.width = 400;
    p.height = 300;
    window.ApplyPlacement(p, SW_SHOWNA);
    WindowPlacement back = window.GetPlacement();
    EXPECT_EQ(back.x, p.x);
    EXPECT_EQ(back.y, p.y);
    EXPECT_EQ(back.width, 400);
    EXPECT_EQ(back.height, 300);

    // Stored on a monitor that is gone: it comes back inside the work area, whole.
    WindowPlacement away = p;
    away.x = 100000;
    away.y = -90000;
    away.width = 420;
    away.height = 310;
    window.ApplyPlacement(away, SW_SHOWNA);
    WindowPlacement moved = window.GetPlacement();
    EXPECT_EQ(moved.width, 420);
    EXPECT_EQ(moved.height, 310);
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_GE(moved.x, work.left);
    EXPECT_GE(moved.y, work.top);
    EXPECT_LE(moved.x + moved.width, work.right);
    EXPECT_LE(moved.y + moved.height, work.bottom);
    // Too small to be a real window: only shown.
    WindowPlacement tiny = back;
    tiny.width = 150;
    tiny.height = 100;
    window.ApplyPlacement(tiny, SW_SHOWNA);
    EXPECT_EQ(window.GetPlacement().width, moved.width);
    // Unbounded values from a damaged record stay in range.
    WindowPlacement wild{INT32_MAX - 5, INT32_MIN + 5, INT32_MAX, INT32_MAX, true, false};
    WindowPlacement clamped = ClampToWorkArea(wild);
    EXPECT_LE(clamped.width, work.right - work.left);
    EXPECT_GE(clamped.x, work.left);
}

TEST_F(WindowTest, APopupNeverTakesActivationAndClosesOnAClickOutside) {
    Make();
    window.Show(true);
    SetForegroundWindow(window.Handle());
    TestSupport::PumpUntil([] { return false; }, 0.1);
    HWND active = GetActiveWindow();
    Popup popup;
    auto content = std::make_unique<Border>();
    content->SetBackground(4, {0, 0, 1, 1});
    content->SetWidth(80);
    content->SetHeight(40);
    popup.SetRoot(std::move(content));
    int dismissed = 0;
    popup.SetDismissedCallback([&] { ++dismissed; });
    popup.ShowAt(window.Handle(), 60, 60, 300);
    ASSERT_NE(popup.Handle(), nullptr);
    EXPECT_TRUE(IsWindowVisible(popup.Handle()));
    EXPECT_EQ(GetActiveWindow(), active);
    RECT r = {};
    GetClientRect(popup.Handle(), &r);
    EXPECT_EQ(r.right, 80);
    EXPECT_EQ(r.bottom, 40);
    EXPECT_EQ(SendMessageW(popup.Handle(), WM_MOUSEACTIVATE, WPARAM(window.Handle()), 0), MA_NOACTIVATE);
    // A press inside stays inside; one outside closes it, once.
    SendMessageW(popup.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(popup.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(popup.Shown());
    SendMessageW(popup.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-20, 200));
    EXPECT_FALSE(popup.Shown());
    EXPECT_FALSE(IsWindowVisible(popup.Handle()));
    popup.Dismiss();
    EXPECT_EQ(dismissed, 1);
}

// A popup is sized up to whole pixels: content of a fractional size keeps its last pixel (a wrapped
// tooltip line its last word).
TEST_F(WindowTest, APopupIsSizedUpToWholePixels) {
    Make();
    window.Show(true);
    Popup popup;
    auto content = std::make_unique<Border>();
    content->SetWidth(80.25f);
    content->SetHeight(40.25f);
    popup.SetRoot(std::move(content));
    popup.ShowAt(window.Handle(), 60, 60, 300);
    ASSERT_NE(popup.Handle(), nullptr);
    RECT r = {};
    GetClientRect(popup.Handle(), &r);
    const float scale = popup.Dpi() / 96.0f;
    EXPECT_EQ(r.right, LONG(std::ceil(80.25f * scale)));
    EXPECT_EQ(r.bottom, LONG(std::ceil(40.25f * scale)));
    popup.Dismiss();
}

TEST_F(WindowTest, LightDismissPopupsCloseWhenTheirOwnerLosesTheActivation) {
    Make();
    Window other;
    ASSERT_TRUE(other.Create(TestSupport::TestWindowOptions(100, 100, 400, 40)));
    // Another window of the program comes to the front, or another program's (Alt+Tab).
    const std::pair<UINT, WPARAM> deactivations[] = {{WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, FALSE}};
    for (const auto& [message, wParam] : deactivations) {
        SCOPED_TRACE(message);
        // Only one pop-up at a time can hold the capture: the others are told, and stay.
        Popup light;
        CancelRecorder steady, elsewhere;
        int dismissed = 0;
        light.SetDismissedCallback([&] { ++dismissed; });
        for (Popup* p : std::initializer_list<Popup*>{&light, &steady, &elsewhere}) {
            auto content = std::make_unique<Border>();
            content->SetWidth(40);
            content->SetHeight(20);
            p->SetRoot(std::move(content));
        }
        steady.ShowAt(window.Handle(), 120, 60, 300);
        elsewhere.ShowAt(other.Handle(), 180, 60, 300);
        light.ShowAt(window.Handle(), 60, 60, 300);
        ASSERT_TRUE(light.Shown());
        Send(WM_ACTIVATE, WA_ACTIVE);
        Send(WM_ACTIVATEAPP, TRUE);
        EXPECT_TRUE(light.Shown()) << "activation closes nothing";
        Send(message, wParam);
        EXPECT_FALSE(light.Shown());
        EXPECT_FALSE(IsWindowVisible(light.Handle()));
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(steady.cancels, 1);
        EXPECT_TRUE(steady.Shown());
        EXPECT_EQ(elsewhere.cancels, 0) << "a pop-up of another window is not its business";
        Send(WM_ACTIVATE, WA_ACTIVE);
    }
}

// A pop-up whose dismissed callback deletes it (its owner drops it as it closes) is not touched by
// the rest of the message that closed it (its memory is overwritten to show any read or write).
TEST_F(WindowTest, APopupDeletedWhileItClosesIsNotTouchedAgain) {
    Make();
    alignas(Popup) static unsigned char storage[sizeof(Popup)];
    Popup* popup = new (storage) Popup();
    auto content = std::make_unique<Border>();
    content->SetWidth(40);
    content->SetHeight(20);
    popup->SetRoot(std::move(content));
    popup->SetDismissedCallback([&] {
        popup->~Popup();
        std::memset(storage, 0xA5, sizeof storage);
    });
    popup->ShowAt(window.Handle(), 60, 60, 300);
    HWND hwnd = popup->Handle();
    ASSERT_EQ(GetCapture(), hwnd);
    // The capture went to another window.
    SendMessageW(hwnd, WM_CAPTURECHANGED, 0, LPARAM(window.Handle()));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(
        std::all_of(std::begin(storage), std::end(storage), [](unsigned char b) { return b == 0xA5; }));
}

// A press handler that runs a nested message loop (a message box after a double click) may outlast
// the press: the loop takes the button's release, maybe in another window. The window then holds no
// capture, so the next click goes where it lands. Presses a program sends carry no button state and
// capture as before.
TEST_F(WindowTest, APressThatEndedWhileItsHandlerRanLeavesNoCapture) {
    Make();
    BYTE keys[256] = {};
    ASSERT_TRUE(GetKeyboardState(keys));
    auto setButton = [&](bool down) {
        keys[VK_LBUTTON] = down ? 0x80 : 0;
        return SetKeyboardState(keys) != FALSE;
    };
    auto* list = window.Root()->AddChild(std::make_unique<Probe>());
    list->SetWidth(100);
    list->SetHorizontalAlignment(Alignment::Start);
    window.UpdateLayout();
    struct Case {
        bool downAtPress, downAfterHandler;
        bool captures;
    } cases[] = {{true, true, true}, {true, false, false}, {false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.downAtPress << c.downAfterHandler);
        ASSERT_TRUE(setButton(c.downAtPress));
        list->onPointerDown = [&] {
            setButton(c.downAfterHandler);
            return true;
        };
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
        EXPECT_EQ(GetCapture() == window.Handle(), c.captures);
        EXPECT_EQ(window.Captured(), c.captures ? list : nullptr);
        EXPECT_EQ(window.Pressed(), c.captures ? list : nullptr);
        setButton(false);
        list->onPointerDown = nullptr;
        if (c.captures) Send(WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
        ASSERT_EQ(GetCapture(), nullptr);
        // The next click lands where it is.
        const int before = right->presses;
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 50));
        Send(WM_LBUTTONUP, 0, MAKELPARAM(150, 50));
        EXPECT_EQ(right->presses, before + 1);
    }
    keys[VK_LBUTTON] = 0;
    SetKeyboardState(keys);
}

TEST_F(WindowTest, WithoutAGraphicsDeviceNoWindowIsMade) {
    auto& hub = Zembra::Widget::Detail::GraphicsHub::Instance();
    hub.SetDeviceFilterForTesting([](bool) { return false; }); // no driver, not even the software one
    Window refused;
    EXPECT_FALSE(refused.Create({}));
    EXPECT_EQ(refused.Handle(), nullptr);
    hub.SetDeviceFilterForTesting({});
    Window accepted;
    EXPECT_TRUE(accepted.Create({}));
}

// An animation callback of the layout pass closes and destroys its window: the paint ends there and
// neither the window nor its host is touched again (its memory is overwritten to show any write).
TEST_F(WindowTest, AnAnimationThatDestroysItsWindowEndsThePaint) {
    alignas(Window) static unsigned char storage[sizeof(Window)];
    Window* doomed = new (storage) Window();
    WindowOptions options;
    options.width = 120;
    options.height = 80;
    options.backdrop = false;
    ASSERT_TRUE(doomed->Create(options));
    doomed->Show(false);
    HWND hwnd = doomed->Handle();
    bool laterCalled = false;
    doomed->Animator().Animate(0, 1, 10, Easing::Linear, [&](float) {
        doomed->~Window();
        std::memset(storage, 0xA5, sizeof storage);
    });
    doomed->Animator().Animate(0, 1, 10, Easing::Linear, [&](float) { laterCalled = true; });
    doomed->Paint();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(laterCalled);
    EXPECT_TRUE(
        std::all_of(std::begin(storage), std::end(storage), [](unsigned char b) { return b == 0xA5; }));
}
