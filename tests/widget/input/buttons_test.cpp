// Buttons, labels and icons on bare trees: colours by state, sizes, keys and the pointer.
#include "strings/toolkit_strings.h"
#include "widget/core/stack.h"
#include "widget/core/test_widgets.h"
#include "widget/input/button.h"
#include "widget/input/drop_down_button.h"
#include "widget/input/label.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TestWidgets;

namespace {

// ModalHost records every result passed to EndModal, in order, so a test can check whether a
// button ended the modal loop, with which result and how often, without a real loop running.
class ModalHost : public Host {
public:
    std::vector<int32_t> ended;
    void EndModal(int32_t result) override { ended.push_back(result); }
};

// A button at (10, 10) in a host, with a count of its clicks.
struct ButtonHost {
    // The constructor takes ownership of the given button (a plain "&Open" button by default) and
    // pins it to the top-left with a margin of 10 on the left and top. Its corner is then at (10,
    // 10), so (20, 20) and (21, 21) land on it and (300, 300) lands well below its 32-pixel
    // height. UpdateLayout runs last so the button has bounds before any pointer event is
    // hit-tested.
    explicit ButtonHost(std::unique_ptr<Button> made = std::make_unique<Button>(L"&Open", 0)) {
        auto root = std::make_unique<Widget>();
        button = root->AddChild(std::move(made));
        button->SetHorizontalAlignment(Alignment::Start);
        button->SetVerticalAlignment(Alignment::Start);
        button->SetMargin({10, 10, 0, 0});
        // The handler captures this, so a ButtonHost must stay where it was built; a copy or move
        // would leave clicks counted in the old object.
        button->onClick = [this] { ++clicks; };
        // This is the same accent the colour table test builds its theme from, so expected colours
        // can be read back through host.Theme().
        host.SetTheme(Theme::Light({0, 0.47f, 0.83f, 1}));
        host.SetRoot(std::move(root));
        host.UpdateLayout();
    }
    // At builds a single click at a point. Button 1 is the one the tests treat as the button's
    // own; 2 is used as the right button, which the button ignores.
    PointerEvent At(float x, float y, uint8_t button = 1) {
        PointerEvent e;
        e.position = {x, y};
        e.button = button;
        e.clickCount = 1;
        return e;
    }
    // Key sends one key down or up through the host and returns whether something handled it;
    // repeat marks an auto-repeated press of a held key.
    bool Key(uint32_t key, bool down = true, bool repeat = false, uint8_t modifiers = 0) {
        KeyEvent e{key, 0, modifiers, repeat};
        return down ? host.KeyDown(e) : host.KeyUp(e);
    }
    ModalHost host;
    Button* button;
    int clicks = 0;
};

// TextWidth lays out text with the default theme's body size and no size limit, then rounds up to
// a whole pixel. The expected widths in the measure test can then be compared exactly with what a
// button reports.
float TextWidth(const std::wstring& text) {
    FontSpec font;
    font.size = DefaultTheme().bodyTextSize;
    TextOptions options;
    options.trimming = 2;
    return std::ceil(TextLayout::Create(text, font, {Infinity, Infinity}, options).Size().width);
}

} // namespace

// ButtonColorsFor is checked here as a plain function of theme, style and state, with no widget or
// animation involved. The case names read the state's fields in order as enabled, hovered,
// pressed, checked and default; fields left out take their defaults.
TEST(ButtonTest, ColoursFollowTheStyleAndTheState) {
    const Theme t = Theme::Light({0, 0.47f, 0.83f, 1});
    const Color none = {0, 0, 0, 0};
    // A pressed accent button keeps textOnAccent but with its alpha scaled to 80%; an alpha of 1
    // becomes 0.8.
    Color pressedOnAccent = t.textOnAccent;
    pressedOnAccent.a *= 0.8f;
    struct Case {
        const char* name;
        ButtonStyle style;
        ButtonState state;
        Color background, border, foreground;
    } cases[] = {
        {"standard", ButtonStyle::Standard, {}, t.controlFill, t.controlStroke, t.textPrimary},
        {"standard hovered",
         ButtonStyle::Standard,
         {true, true},
         t.controlFillHover,
         t.controlStroke,
         t.textPrimary},
        {"standard pressed",
         ButtonStyle::Standard,
         {true, true, true},
         t.controlFillPressed,
         t.controlStroke,
         t.textSecondary},
        {"standard disabled",
         ButtonStyle::Standard,
         {false, true, true},
         t.controlFillDisabled,
         t.controlStrokeDisabled,
         t.textDisabled},
        {"accent", ButtonStyle::Accent, {}, t.accent, none, t.textOnAccent},
        {"accent pressed", ButtonStyle::Accent, {true, true, true}, t.accentPressed, none, pressedOnAccent},
        {"accent disabled", ButtonStyle::Accent, {false}, t.accentDisabled, none, t.textOnAccentDisabled},
        {"default standard",
         ButtonStyle::Standard,
         {true, true, false, false, true},
         t.accentHover,
         none,
         t.textOnAccent},
        {"subtle", ButtonStyle::Subtle, {}, none, none, t.textPrimary},
        {"subtle hovered", ButtonStyle::Subtle, {true, true}, t.subtleFillHover, none, t.textPrimary},
        {"subtle pressed",
         ButtonStyle::Subtle,
         {true, true, true},
         t.subtleFillPressed,
         none,
         t.textSecondary},
        {"subtle default stays subtle",
         ButtonStyle::Subtle,
         {true, false, false, false, true},
         none,
         none,
         t.textPrimary},
        {"checked standard",
         ButtonStyle::Standard,
         {true, false, false, true},
         t.accent,
         none,
         t.textOnAccent},
        {"checked pressed",
         ButtonStyle::Standard,
         {true, true, true, true},
         t.accentPressed,
         none,
         t.textOnAccent},
        {"checked disabled",
         ButtonStyle::Accent,
         {false, false, false, true},
         t.accentDisabled,
         none,
         t.textOnAccentDisabled},
        {"checked subtle",
         ButtonStyle::Subtle,
         {true, true, false, true},
         t.subtleFillPressed,
         none,
         t.accent},
        {"checked subtle disabled",
         ButtonStyle::Subtle,
         {false, false, false, true},
         none,
         none,
         t.textDisabled},
    };
    for (const Case& c : cases) {
        ButtonColors colors = ButtonColorsFor(t, c.style, c.state);
        EXPECT_EQ(colors.background, c.background) << c.name;
        EXPECT_EQ(colors.border, c.border) << c.name;
        EXPECT_EQ(colors.foreground, c.foreground) << c.name;
    }
}

// A button's target colours change at once, but its current colours move towards them over
// stateTransitionSeconds of the host's clock, and only advance when UpdateLayout runs.
TEST(ButtonTest, ABoundButtonGlidesToTheColoursOfItsState) {
    ButtonHost h;
    double now = 10;
    // The clock captures now by reference, so each step the test adds is seen on the next
    // UpdateLayout.
    h.host.SetClock([&] { return now; });
    const Theme& t = h.host.Theme();
    // settle advances one whole transition, after which the current colours must equal the target.
    auto settle = [&] {
        now += t.stateTransitionSeconds;
        h.host.UpdateLayout();
    };
    EXPECT_EQ(h.button->CurrentColors().background, t.controlFill);
    h.host.PointerMove({{20, 20}});
    EXPECT_EQ(h.button->CurrentColors().background, t.controlFill) << "the glide has only begun";
    EXPECT_EQ(h.button->TargetColors().background, t.controlFillHover);
    // Half a transition in, the background must be strictly between the two fills, neither the old
    // one nor the new one.
    now += t.stateTransitionSeconds / 2;
    h.host.UpdateLayout();
    EXPECT_NE(h.button->CurrentColors().background, t.controlFill);
    EXPECT_NE(h.button->CurrentColors().background, t.controlFillHover);
    settle();
    EXPECT_EQ(h.button->CurrentColors().background, t.controlFillHover);
    h.host.PointerDown(h.At(20, 20));
    settle();
    EXPECT_EQ(h.button->CurrentColors().background, t.controlFillPressed);
    h.host.PointerUp(h.At(20, 20));
    // The pointer is still over the button after the release, so a default standard button shows
    // accentHover, as in the "default standard" row of the table.
    h.button->SetDefault(true);
    settle();
    EXPECT_EQ(h.button->CurrentColors().background, t.accentHover);
    h.button->SetEnabled(false);
    settle();
    EXPECT_EQ(h.button->CurrentColors().background, t.accentDisabled);
    EXPECT_EQ(h.button->CurrentColors().foreground, t.textOnAccentDisabled);
    // A new theme restyles at once.
    h.host.SetTheme(Theme::Dark(t.accent));
    EXPECT_EQ(h.button->CurrentColors().background, h.host.Theme().accentDisabled);
}

// Each case builds on 22 of horizontal padding around the caption, 16 for an icon plus an 8 gap
// before text, and 18 for an arrow. With only an icon the width is 38; with nothing it is 32, the
// same as the height. For example, text 30 wide with an icon measures 22 + 16 + 8 + 30 = 76.
TEST(ButtonTest, MeasuresPaddingIconGapArrowAndText) {
    const float open = TextWidth(L"Open");
    ASSERT_GT(open, 0);
    struct Case {
        const char* name;
        std::wstring text;
        uint32_t icon;
        uint32_t arrow;
        float width;
    } cases[] = {
        {"text", L"&Open", 0, 0, 22 + open},
        {"icon and text", L"&Open", 0xE8E5, 0, 22 + 16 + 8 + open},
        {"icon only", L"", 0xE8E5, 0, 38},
        {"nothing", L"", 0, 0, 32},
        {"text and arrow", L"Open", 0, 0xE70D, 22 + 18 + open},
    };
    for (const Case& c : cases) {
        Button b(c.text);
        b.SetIcon(c.icon);
        b.SetArrowGlyph(c.arrow);
        Size s = b.Measure({Infinity, Infinity});
        EXPECT_EQ(s.width, c.width) << c.name;
        EXPECT_EQ(s.height, 32) << c.name;
    }
    // A narrow slot trims the text, never the padding.
    Button b(L"A rather long caption for a button");
    // Offered 100, the long caption is trimmed to fit; offered only 10, the button still claims at
    // least its 32 of padding.
    EXPECT_LE(b.Measure({100, Infinity}).width, 100);
    EXPECT_GE(b.Measure({10, Infinity}).width, 32);
}

TEST(ButtonTest, SpaceClicksOnReleaseWhereverThePointerIs) {
    ButtonHost h;
    // Keyboard focus is needed before the host sends keys to the button.
    h.button->Focus(FocusReason::Keyboard);
    EXPECT_TRUE(h.Key(VK_SPACE));
    EXPECT_EQ(h.clicks, 0);
    // Moving the pointer away between press and release must not cancel a keyboard click.
    h.host.PointerMove({{300, 300}});
    EXPECT_TRUE(h.Key(VK_SPACE, false));
    EXPECT_EQ(h.clicks, 1);
    // A release without its press, and keys with Ctrl, do nothing.
    EXPECT_FALSE(h.Key(VK_SPACE, false));
    EXPECT_FALSE(h.Key(VK_RETURN, true, false, Modifiers::Ctrl));
    EXPECT_EQ(h.clicks, 1);
    // Enter held down clicks once.
    EXPECT_TRUE(h.Key(VK_RETURN));
    EXPECT_TRUE(h.Key(VK_RETURN, true, true));
    EXPECT_TRUE(h.Key(VK_RETURN, true, true));
    EXPECT_EQ(h.clicks, 2);
}

TEST(ButtonTest, ThePointerClicksOnlyWhenReleasedOverTheButton) {
    ButtonHost h;
    // The press captures the pointer, so the release still reaches the button when it happens far
    // outside it.
    EXPECT_TRUE(h.host.PointerDown(h.At(20, 20)));
    EXPECT_TRUE(h.button->HasCapture());
    EXPECT_TRUE(h.button->IsPressed());
    // A release outside the button clears the pressed state and does not click.
    h.host.PointerUp(h.At(300, 300));
    EXPECT_EQ(h.clicks, 0);
    EXPECT_FALSE(h.button->IsPressed());
    h.host.PointerDown(h.At(20, 20));
    h.host.PointerUp(h.At(21, 21));
    EXPECT_EQ(h.clicks, 1);
    // The right button is not the button's.
    EXPECT_FALSE(h.host.PointerDown(h.At(20, 20, 2)));
    h.host.PointerUp(h.At(20, 20, 2));
    EXPECT_EQ(h.clicks, 1);
}

// Invoke runs the click handler and then passes the dialog result to the host's EndModal.
TEST(ButtonTest, DisabledButtonsDoNothingAndDialogResultsEndTheModalLoop) {
    ButtonHost h;
    h.button->SetDialogResult(6);
    EXPECT_TRUE(h.button->Invoke());
    EXPECT_EQ(h.clicks, 1);
    EXPECT_EQ(h.host.ended, std::vector<int32_t>{6});
    // While disabled, both Invoke and Click do nothing: no click is counted and EndModal gets no
    // second call.
    h.button->SetEnabled(false);
    EXPECT_FALSE(h.button->Invoke());
    h.button->Click();
    EXPECT_EQ(h.clicks, 1);
    EXPECT_EQ(h.host.ended.size(), 1u);
    // A handler that destroys its button: the click ends there.
    h.button->SetEnabled(true);
    // SetRoot(nullptr) destroys the button from inside its own handler; Click must stop after the
    // handler returns, so EndModal is not called again.
    h.button->onClick = [&] { h.host.SetRoot(nullptr); };
    h.button->Click();
    EXPECT_EQ(h.host.ended.size(), 1u);
}

TEST(ButtonTest, TheAccessKeyFocusesAndClicks) {
    ButtonHost h;
    // The '&' marks the key and is dropped from the accessible name.
    EXPECT_EQ(h.button->AccessKey(), L'O');
    EXPECT_EQ(h.button->AccessibleName(), L"Open");
    // Alt with a lowercase 'o' still matches the access key 'O'.
    EXPECT_TRUE(h.host.Char({L'o', Modifiers::Alt, true}));
    EXPECT_EQ(h.clicks, 1);
    // The access key counts as a keyboard action, so the focus visual is shown and the render
    // below draws it with the border.
    EXPECT_TRUE(h.button->ShowsFocusVisual());
    RecordingCanvas canvas;
    h.host.Render(canvas);
    EXPECT_EQ(std::count(canvas.calls.begin(), canvas.calls.end(), "StrokeRoundedRect"), 3)
        << "border and ring";
}

// ToggleButton flips its value on a click and reports each change through onToggled, whether a
// click or SetChecked made it.
TEST(ToggleButtonTest, ClicksFlipTheValueAndSetCheckedReportsWithoutClicking) {
    ButtonHost h(std::make_unique<ToggleButton>(L"Wrap", 2));
    auto* toggle = static_cast<ToggleButton*>(h.button);
    std::vector<bool> toggled;
    toggle->onToggled = [&](bool v) { toggled.push_back(v); };
    h.host.PointerDown(h.At(20, 20));
    h.host.PointerUp(h.At(20, 20));
    EXPECT_TRUE(toggle->Checked());
    EXPECT_EQ(toggle->ToggleState(), 2);
    EXPECT_EQ(h.clicks, 1);
    EXPECT_EQ(toggle->TargetColors().foreground, h.host.Theme().accent);
    // The click already reported true. SetChecked(true) changes nothing and reports nothing;
    // SetChecked(false) reports false. That leaves exactly {true, false}, and the click count
    // stays at 1.
    toggle->SetChecked(true);
    toggle->SetChecked(false);
    EXPECT_EQ(toggled, (std::vector<bool>{true, false}));
    EXPECT_EQ(h.clicks, 1);
    toggle->SetEnabled(false);
    // Toggle on a disabled toggle returns false and leaves the value unchanged.
    EXPECT_FALSE(toggle->Toggle());
    EXPECT_FALSE(toggle->Checked());
}

// A split button is its main part's desired width plus a fixed 24 for the arrow part, which is
// arranged directly to the right of the main part.
TEST(SplitButtonTest, MainPartAndArrowShareTheWidth) {
    SplitButton split(L"Paste", 0xE77F, 2);
    Size s = split.Measure({Infinity, Infinity});
    const float main = split.Main()->DesiredSize().width;
    EXPECT_EQ(s.width, main + 24);
    split.Arrange({0, 0, s.width, s.height});
    EXPECT_EQ(split.Arrow()->Bounds().x, main);
    EXPECT_EQ(split.Arrow()->Bounds().width, 24);
    EXPECT_EQ(split.Arrow()->AccessibleName(), ToolkitText(ToolkitStr::MoreOptions));
}

// ---- Labels and icons ----

namespace {
// The vertical stack holds the label, then two focusable 10 by 10 probes. target is the widget
// that follows the label, and next is the one after it.
struct LabelHost {
    LabelHost() {
        auto root = std::make_unique<Stack>();
        root->SetVertical(true);
        label = Add<Label>(*root, L"&Name", 0);
        label->SetParseAccessKey(true);
        target = Add(*root, 10, 10, true);
        next = Add(*root, 10, 10, true);
        host.SetRoot(std::move(root));
        host.UpdateLayout();
    }
    Host host;
    Label* label;
    Probe* target;
    Probe* next;
};
} // namespace

TEST(LabelTest, TheAccessKeyFocusesTheNextFocusableWidgetOrTheTarget) {
    LabelHost h;
    EXPECT_EQ(h.label->AccessKey(), L'N');
    EXPECT_EQ(h.label->AccessibleName(), L"Name");
    EXPECT_FALSE(h.label->IsTabStop());
    // With no target set, the label passes focus to the first focusable widget after it, because
    // the label itself is never a tab stop.
    EXPECT_TRUE(h.host.Char({L'n', Modifiers::Alt, true}));
    EXPECT_TRUE(h.target->IsFocused());
    h.label->SetTarget(h.next);
    // Focus is cleared first so that the second access key is seen to move it.
    h.host.SetFocus(nullptr, FocusReason::Programmatic);
    h.host.Char({L'n', Modifiers::Alt, true});
    EXPECT_TRUE(h.next->IsFocused());
    // Without parsing, '&' is text and there is no key.
    h.label->SetParseAccessKey(false);
    EXPECT_EQ(h.label->AccessKey(), 0);
    EXPECT_EQ(h.label->AccessibleName(), L"&Name");
}

TEST(LabelTest, ATargetThatWasDestroyedIsForgotten) {
    LabelHost h;
    h.label->SetTarget(h.next);
    // RemoveChild hands back ownership and reset destroys the probe; the label must stop pointing
    // at it.
    h.host.Root()->RemoveChild(h.next).reset();
    EXPECT_EQ(h.label->Target(), nullptr);
    // The access key falls back to the next focusable widget instead of a freed one.
    EXPECT_TRUE(h.host.Char({L'n', Modifiers::Alt, true}));
    EXPECT_TRUE(h.target->IsFocused());
}

TEST(LabelTest, PaintsInItsColourKindOrDisabled) {
    LabelHost h;
    // ColorOfKind maps kind 4 to the theme's critical colour, as the check below shows.
    h.label->SetColorKind(4);
    RecordingCanvas canvas;
    h.host.Render(canvas);
    EXPECT_EQ(std::count(canvas.calls.begin(), canvas.calls.end(), "DrawTextLayout"), 1);
    EXPECT_EQ(ColorOfKind(h.host.Theme(), 4), h.host.Theme().critical);
    Label empty(L"");
    // An empty label measures zero wide.
    EXPECT_EQ(empty.Measure({100, 100}).width, 0);
    Icon icon(0xE946, 32);
    // An icon measures as a square of its given size, here 32 by 32.
    EXPECT_EQ(icon.Measure({100, 100}), (Size{32, 32}));
    EXPECT_FALSE(icon.IsAccessibleElement());
    EXPECT_FALSE(icon.IsHitTestVisible());
}
