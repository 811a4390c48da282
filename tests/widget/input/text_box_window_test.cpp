// Text boxes in a real window, driven with window messages: the input method's context, the edit
// menu at the caret and under the pointer, and what a frame of a focused box shows.
#include "text_box_fixture.h"

#include "support/png_file.h"
#include "support/ui_loop.h"
#include "widget/core/application.h"
#include "widget/core/window.h"
#include "widget/graphics/bitmap.h"
#include "widget/input/context_menu.h"
#include "widget/input/menu_panel.h"
#include "widget/input/menu_session.h"

#include <gtest/gtest.h>

#include <imm.h>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace TextBoxTesting;

namespace {

class TextBoxWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::InitTestApplication()); }

    void SetUp() override {
        auto root = std::make_unique<Widget>();
        box = root->AddChild(std::make_unique<TextBox>(L"alpha beta"));
        box->SetWidth(200);
        box->SetMargin({20, 20, 0, 0});
        box->SetHorizontalAlignment(Alignment::Start);
        box->SetVerticalAlignment(Alignment::Start);
        box->SetClipboard(&clipboard);
        // Returning INFINITE as the caret blink time keeps the caret drawn without blinking, so
        // what a frame shows does not depend on when it is captured.
        box->SetBlinkTimeSourceForTesting([] { return UINT(INFINITE); });
        window.SetRoot(std::move(root));
        window.SetThemeProvider([] { return DefaultTheme(); });
        const WindowOptions options = TestSupport::TestWindowOptions(300, 120, 60, 60);
        ASSERT_TRUE(window.Create(options));
        window.Show(false);
        window.UpdateLayout();
        // Focus is given only after the window is created, shown and laid out, so each test starts
        // with the box as the window's keyboard target.
        box->Focus(FocusReason::Programmatic);
    }

    void TearDown() override {
        // The raw pointer is cleared before the root that owns the box is released, and posted
        // work is drained so nothing from this test runs during the next.
        box = nullptr;
        window.SetRoot(nullptr);
        Flush();
    }

    static void Flush() { ASSERT_TRUE(TestSupport::RunPostedWork()); }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(window.Handle(), message, wParam, lParam);
    }
    void Press(uint32_t key) { TestSupport::PressKey(window.Handle(), key); }
    // Reads the input method's own composition string, not the box's. One wchar_t of the 16-unit
    // buffer is held back so the text stays terminated. The byte count is halved into characters,
    // and a zero or negative count gives an empty string. A missing context gives a marker that
    // can never equal an expected composition.
    std::wstring CompositionInTheInputMethod() {
        HIMC context = ImmGetContext(window.Handle());
        if (!context) return L"<no context>";
        wchar_t text[16] = {};
        const LONG bytes =
            ImmGetCompositionStringW(context, GCS_COMPSTR, text, sizeof(text) - sizeof(wchar_t));
        ImmReleaseContext(window.Handle(), context);
        return bytes > 0 ? std::wstring(text, size_t(bytes) / sizeof(wchar_t)) : L"";
    }
    // Sets the composition inside the input method first, then sends the message, so the box reads
    // the same string back from the context. The last character travels in wParam, or 0 for an
    // empty string.
    void Compose(const std::wstring& s) {
        HIMC context = ImmGetContext(window.Handle());
        ASSERT_TRUE(context);
        std::wstring copy = s;
        ASSERT_TRUE(ImmSetCompositionStringW(context, SCS_SETSTR, copy.data(),
                                             DWORD(copy.size() * sizeof(wchar_t)), nullptr, 0));
        ImmReleaseContext(window.Handle(), context);
        Send(WM_IME_COMPOSITION, s.empty() ? 0 : s.back(), GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS);
    }
    static RECT WindowRect(HWND hwnd) {
        RECT r = {};
        GetWindowRect(hwnd, &r);
        return r;
    }

    FakeClipboard clipboard;
    Window window;
    TextBox* box = nullptr;
};

TEST_F(TextBoxWindowTest, ReplacingTheTextCancelsTheCompositionInTheWindowsInputMethod) {
    Send(WM_IME_STARTCOMPOSITION);
    Compose(L"\uD55C");
    ASSERT_TRUE(box->Model().IsComposing());
    EXPECT_EQ(box->Model().DisplayText(), L"alpha beta\uD55C");
    ASSERT_EQ(CompositionInTheInputMethod(), L"\uD55C");

    // Replacing the text must also clear the input method's pending string, not only the model's
    // composition.
    box->SetText(L"gamma");
    EXPECT_EQ(CompositionInTheInputMethod(), L"");
    EXPECT_FALSE(box->Model().IsComposing());
    Send(WM_IME_ENDCOMPOSITION);
    EXPECT_EQ(box->Text(), L"gamma");

    // The clipboard is opened for the box's window.
    box->SelectAll();
    // The lParam of 1 is a key-repeat count of one.
    Send(WM_KEYDOWN, VK_APPS, 1);
    ASSERT_TRUE(box->GetContextMenu() && box->GetContextMenu()->IsOpen());
    Press('C'); // the access key of Copy
    Flush();
    EXPECT_EQ(clipboard.text, L"gamma");
    EXPECT_EQ(clipboard.owners, std::vector<HWND>{window.Handle()});
}

TEST_F(TextBoxWindowTest, AJamoBackspacedAwayInTheInputMethodStaysGone) {
    Send(WM_IME_STARTCOMPOSITION);
    Compose(L"\u3131"); // ㄱ
    ASSERT_EQ(box->Model().DisplayText(), L"alpha beta\u3131");
    // Backspace in the input method empties its composition; it says so with neither string.
    Send(WM_IME_COMPOSITION, 0, 0);
    EXPECT_EQ(box->Model().DisplayText(), L"alpha beta");
    Send(WM_IME_ENDCOMPOSITION);
    EXPECT_EQ(box->Text(), L"alpha beta");
    EXPECT_FALSE(box->Model().IsComposing());
}

TEST_F(TextBoxWindowTest, TheEditMenuOpensAtTheCaretOrUnderThePointer) {
    box->Model().MoveCaret(5, false);
    Send(WM_KEYDOWN, VK_APPS, 1);
    ContextMenu* menu = box->GetContextMenu();
    ASSERT_TRUE(menu && menu->IsOpen());
    // Below the caret's bottom-left corner.
    const Rect caret = box->RectToScreen(box->ImeCaretRect());
    // The caret rectangle is in fractional screen units, so it is rounded before it is compared
    // with the popup's whole-pixel window rectangle.
    RECT r = WindowRect(menu->Session()->PopupAt(0)->Handle());
    EXPECT_EQ(r.left, std::lround(caret.x));
    EXPECT_EQ(r.top, std::lround(caret.y + caret.height));
    // Select All by its access key.
    Press('A');
    Flush();
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(box->Model().SelectedText().value_or(L""), L"alpha beta");

    // A right click inside the selection keeps it and opens the menu where the pointer is.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(60, 36));
    Send(WM_RBUTTONUP, 0, MAKELPARAM(60, 36));
    ASSERT_TRUE(menu->IsOpen());
    // The popup's corner must equal the click point converted from client to screen coordinates.
    POINT at = {60, 36};
    ClientToScreen(window.Handle(), &at);
    r = WindowRect(menu->Session()->PopupAt(0)->Handle());
    EXPECT_EQ(r.left, at.x);
    EXPECT_EQ(r.top, at.y);
    MenuPanel* panel = menu->Session()->PopupAt(0)->Panel();
    // Item 2 being enabled depends on the selection that Select All left.
    ASSERT_EQ(panel->Items()->size(), 8u);
    EXPECT_TRUE((*panel->Items())[2].enabled); // Cut: there is a selection
    Press(VK_ESCAPE);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(box->Model().SelectedText().value_or(L""), L"alpha beta");
}

TEST_F(TextBoxWindowTest, TheCaptureShowsTheFocusLineTheSelectionAndTheCaret) {
    box->Model().MoveCaret(0, false);
    box->Model().MoveCaret(5, true);
    window.UpdateLayout();
    BitmapData shot = window.Capture();
    ASSERT_EQ(shot.width, 300u);
    auto pixel = [&](float x, float y) {
        // The capture stores four bytes per pixel in blue, green, red order, row after row.
        // Reading p[2], p[1], p[0] returns red, green, blue, and fractional coordinates are
        // truncated.
        const uint8_t* p = &shot.pixels[(size_t(y) * shot.width + size_t(x)) * 4];
        return std::vector<int>{p[2], p[1], p[0]};
    };
    auto matches = [](std::vector<int> a, Color c) {
        // Theme channels run from 0 to 1 and are scaled to 0 to 255, with 3 allowed either way for
        // blending. For example, 0.5 becomes 128, so 125 through 131 match.
        const int want[3] = {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)),
                             int(std::lround(c.b * 255))};
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[size_t(i)] - want[i]) > 3) return false;
        return true;
    };
    const Theme& theme = window.Theme();
    const Rect b = box->ScreenBounds(); // screen pixels; the window is at 96 DPI here
    POINT origin = {0, 0};
    ClientToScreen(window.Handle(), &origin);
    // These give the box's top-left corner in client pixels, which are also the capture's pixel
    // coordinates.
    const float left = b.x - float(origin.x), top = b.y - float(origin.y);
    // The focused box's accent line along the bottom, two pixels high.
    EXPECT_TRUE(matches(pixel(left + 100, top + b.height - 1), theme.accent));
    EXPECT_TRUE(matches(pixel(left + 100, top + b.height - 2), theme.accent));
    // The selection is tinted with the accent; the rest of the field is the card colour.
    const std::vector<Rect> selection = box->Layout().RangeRects(0, 5);
    ASSERT_EQ(selection.size(), 1u);
    const Point o = box->TextOrigin();
    // TextOrigin moves layout coordinates into the box, and the extra pixel lands inside the
    // selection rectangle rather than on its edge.
    const std::vector<int> tinted = pixel(left + o.x + selection[0].x + 1, top + o.y + selection[0].y + 1);
    EXPECT_FALSE(matches(tinted, theme.cardBackground));
    // After the reordering, index 2 is blue and index 0 is red.
    EXPECT_GT(tinted[2], tinted[0]); // bluer than red
    // This point, near the box's top and right side, is checked against the card colour and must
    // be neither selection nor accent line.
    EXPECT_TRUE(matches(pixel(left + 190, top + 4), theme.cardBackground));
    // The frame is written to the path named by ZV_TEXTBOX_PNG for inspection.
    TestSupport::SavePng(shot, ZV_TEXTBOX_PNG);
}

} // namespace
