// A text box in a window-less host with a clock, a clipboard and an input method of the test's own.
#pragma once

#include "widget/core/host.h"
#include "widget/core/test_widgets.h"
#include "widget/core/theme.h"
#include "widget/input/clipboard.h"
#include "widget/input/ime_bridge.h"
#include "widget/input/text_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TextBoxTesting {

using namespace TestWidgets;
using namespace Zembra::Widget::Input;

class FakeClipboard : public IClipboard {
public:
    std::wstring text;
    bool hasText = false;
    bool failWrites = false;
    int reads = 0;
    int writes = 0;
    std::vector<HWND> owners;

    bool GetText(HWND owner, std::wstring& out) override {
        ++reads;
        owners.push_back(owner);
        if (!hasText) return false;
        out = text;
        return true;
    }
    bool SetText(HWND owner, std::wstring_view t) override {
        ++writes;
        owners.push_back(owner);
        if (failWrites) return false;
        text = std::wstring(t);
        hasText = true;
        return true;
    }
};

class FakeIme : public IImeBridge {
public:
    std::vector<HWND> cancels;
    void CancelComposition(HWND window) override { cancels.push_back(window); }
};

// Records the accessibility events raised by widgets of its tree.
class RecordingHost : public Host {
public:
    std::vector<std::pair<Widget*, int32_t>> events;
    void RaiseAccessibilityEvent(Widget* w, int32_t event, void*) override { events.push_back({w, event}); }
    int Count(Widget* w, AccessibilityEvent event) const {
        int n = 0;
        for (const auto& e : events)
            n += e.first == w && e.second == int32_t(event);
        return n;
    }
};

// The box sits at the top left, width x 32; a focusable probe lies below it.
// The box has focus unless a test builds it without.
class TextBoxTest : public ::testing::Test {
public:
    void SetUp() override { Build(200); }

    void Build(float width, const std::wstring& text = {}, bool focus = true) {
        host = std::make_unique<RecordingHost>();
        host->SetClock([this] { return now; });
        host->SetTheme(DefaultTheme()); // distinct colours to tell the painted parts apart
        Widget* root = host->SetRoot(std::make_unique<Widget>());
        box = root->AddChild(std::make_unique<TextBox>(text));
        box->SetWidth(width);
        box->SetHorizontalAlignment(Alignment::Start);
        box->SetVerticalAlignment(Alignment::Start);
        box->SetClipboard(&clipboard);
        box->SetImeBridge(&ime);
        box->SetBlinkTimeSourceForTesting([this] { return blinkTime; });
        box->onChanged = [this] { ++changes; };
        other = root->AddChild(std::make_unique<Probe>(0, 0, true));
        other->SetMargin({0, 40, 0, 0});
        host->Resize({400, 100});
        host->UpdateLayout();
        if (focus) Focus();
    }

    bool Key(uint32_t key, uint8_t modifiers = 0) { return host->KeyDown(KeyEvent{key, 0, modifiers}); }
    bool Type(const std::wstring& s, uint8_t modifiers = 0) {
        bool handled = true;
        for (wchar_t c : s)
            handled &= host->Char(CharEvent{uint32_t(c), modifiers, false});
        return handled;
    }
    bool Ime(uint8_t kind, const std::wstring& text = {}, int32_t caret = 0,
             std::vector<uint8_t> attributes = {}) {
        ImeEvent e;
        e.kind = kind;
        e.text = text;
        e.caret = caret;
        e.attributes = attributes.empty() && kind == ImeEvent::Composition
                           ? std::vector<uint8_t>(text.size(), uint8_t(0))
                           : std::move(attributes);
        return host->Ime(e);
    }
    // Sets the text and a selection from anchor to caret.
    void Select(const std::wstring& text, size_t anchor, size_t caret) {
        box->SetText(text);
        box->Model().MoveCaret(anchor, false);
        box->Model().MoveCaret(caret, true);
    }
    std::wstring Selected() const { return box->Model().SelectedText().value_or(L"<none>"); }
    void Focus(FocusReason reason = FocusReason::Programmatic) { ASSERT_TRUE(host->SetFocus(box, reason)); }

    // The host point of the caret position before index (trailing: just right of it, else just
    // left), halfway down the box.
    Point At(size_t index, float dx = 0) {
        const Rect caret = box->Layout().CaretRect(uint32_t(index), false);
        return {caret.x + box->TextOrigin().x + dx, 16};
    }
    bool Press(Point p, uint8_t button = 1, int32_t clicks = 1, uint8_t modifiers = 0) {
        return host->PointerDown(PointerEvent{p, button, modifiers, clicks});
    }
    bool Release(Point p, uint8_t button = 1) { return host->PointerUp(PointerEvent{p, button, 0, 0}); }
    bool Move(Point p) { return host->PointerMove(PointerEvent{p, 0, 0, 0}); }

    double now = 100;
    UINT blinkTime = 500;
    FakeClipboard clipboard;
    FakeIme ime;
    int changes = 0;
    std::unique_ptr<RecordingHost> host;
    TextBox* box = nullptr;
    Probe* other = nullptr;
};

} // namespace TextBoxTesting
