// Push buttons in three styles, the toggle button, and the colours a button takes in each state.
#pragma once

#include "widget/core/animated_value.h"
#include "widget/core/theme.h"
#include "widget/core/widget.h"
#include "widget/graphics/color.h"
#include "widget/graphics/text_layout.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Zembra::Widget {

enum class ButtonStyle : int32_t { Standard = 0, Accent = 1, Subtle = 2 };

struct ButtonState {
    bool enabled = true;
    bool hovered = false;
    bool pressed = false;
    bool checked = false;
    bool isDefault = false;
};

struct ButtonColors {
    Color background;
    Color border;
    Color foreground;
};

// The colours a button goes to in a state; "none" is fully transparent.
ButtonColors ButtonColorsFor(const Theme& theme, ButtonStyle style, const ButtonState& state);

class Button : public Widget {
public:
    Button(std::wstring text, int32_t style = 0);

    void SetText(std::wstring text);
    const std::wstring& Text() const { return text_; }
    const std::wstring& DisplayText() const { return displayText_; }
    void SetIcon(uint32_t glyph);
    void SetIconSize(float size);
    void SetArrowGlyph(uint32_t glyph);
    void SetStyle(int32_t style);
    ButtonStyle Style() const { return style_; }
    // The default button of a dialog looks like an accent button whatever its style.
    void SetDefault(bool isDefault);
    bool IsDefault() const { return isDefault_; }
    // Not 0: a click also ends the host's modal loop with this result.
    void SetDialogResult(int32_t result) { dialogResult_ = result; }
    int32_t DialogResult() const { return dialogResult_; }
    // The colours drawn now, and the ones they are gliding to.
    ButtonColors CurrentColors() const;
    ButtonColors TargetColors() const;

    std::function<void()> onClick;

    // Added to the widget's operations, in this order.
    virtual void Click();
    virtual bool ActivatesOnEnter() const { return true; }
    virtual bool IsChecked() const { return false; }

    bool CanFocus() const override { return true; }
    wchar_t AccessKey() const override { return accessKey_; }
    bool Invoke() override;
    std::wstring AccessibleName() const override;
    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::Button; }
    const char* TypeName() const override { return "Button"; }
    bool OnKeyDown(const KeyEvent& e) override;
    bool OnKeyUp(const KeyEvent& e) override;
    bool OnPointerDown(const PointerEvent& e) override;
    bool OnPointerUp(const PointerEvent& e) override;
    void OnCaptureLost() override { keyboardPressed_ = false; }
    void OnAccessKey() override;
    Size OnMeasure(Size available) override;
    void OnPaint(Canvas& canvas) override;
    void OnPaintOver(Canvas& canvas) override;
    void OnVisualStateChanged() override { UpdateColors(true); }
    void OnThemeChanged() override;
    void OnDpiChanged() override { layout_ = {}; }
    void OnAttached() override { UpdateColors(false); }

protected:
    void UpdateColors(bool animate);
    // The part of Click shared by the subclasses: onClick, then the dialog result.
    void ClickBase();

private:
    float IconExtent() const;
    // Width of the fixed parts: padding, icon, gap and arrow.
    float ChromeWidth() const;
    TextLayout& Layout(float maxWidth);

    std::wstring text_;
    std::wstring displayText_;
    wchar_t accessKey_ = 0;
    int32_t accessKeyIndex_ = -1;
    uint32_t icon_ = 0;
    float iconSize_ = 0;
    uint32_t arrowGlyph_ = 0;
    ButtonStyle style_ = ButtonStyle::Standard;
    bool isDefault_ = false;
    int32_t dialogResult_ = 0;
    bool keyboardPressed_ = false;
    TextLayout layout_;
    float layoutMaxWidth_ = -1;
    AnimatedColor background_{this, {}};
    AnimatedColor border_{this, {}};
    AnimatedColor foreground_{this, {}};
};

class ToggleButton : public Button {
public:
    ToggleButton(std::wstring text, int32_t style = 0);

    bool Checked() const { return checked_; }
    // Reports through onToggled when the value changes, without a click.
    void SetChecked(bool checked);
    std::function<void(bool)> onToggled;

    void Click() override;
    bool IsChecked() const override { return checked_; }
    bool Toggle() override { return Invoke(); }
    int32_t ToggleState() const override { return checked_ ? 2 : 1; }
    const char* TypeName() const override { return "ToggleButton"; }

private:
    // Flips the value with its restyle, event and report; false when the button went away.
    bool Flip();
    bool checked_ = false;
};

} // namespace Zembra::Widget
