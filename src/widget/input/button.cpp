/*
 * Draws and drives a push button and its toggle variant. ButtonColorsFor maps style and state to
 * colours, and UpdateColors sends them as targets to three animated colours that OnPaint reads.
 * The label is parsed for an access key and shaped into one cached TextLayout shared by OnMeasure
 * and OnPaint; a change of text or theme drops it, and otherwise it is only resized. Space clicks
 * on release, Enter on press, and pointer button 1 on release inside the button. Each goes through
 * Click and then ClickBase, which runs onClick and may end a modal with dialogResult_.
 */
#include "widget/input/button.h"

#include "widget/core/host.h"
#include "widget/graphics/access_key_text.h"
#include "widget/graphics/canvas.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace Zembra::Widget {

namespace {

constexpr float MinButtonWidth = 32;
constexpr float IconTextGap = 8;
constexpr float ArrowWidth = 18;
constexpr float ArrowGlyphSize = 10;
// Fully transparent; OnPaint skips a border this colour by its alpha test.
constexpr Color None = {0, 0, 0, 0};

// Disabled wins over pressed, and pressed wins over hovered.
Color ByState(const ButtonState& s, Color rest, Color hover, Color pressed, Color disabled) {
    if (!s.enabled) return disabled;
    if (s.pressed) return pressed;
    if (s.hovered) return hover;
    return rest;
}

Color WithAlpha(Color c, float factor) {
    c.a *= factor;
    return c;
}

// Shift alone does not stop Space or Enter; Ctrl or Alt combinations are left unhandled.
bool CtrlOrAlt(const KeyEvent& e) {
    return (e.modifiers & (Modifiers::Ctrl | Modifiers::Alt)) != 0;
}

} // namespace

ButtonColors ButtonColorsFor(const Theme& t, ButtonStyle style, const ButtonState& s) {
    ButtonColors c;
    // Checked wins over style: a checked Accent or Standard button takes accent colours, while a
    // checked Subtle one uses the pressed subtle fill with accent text.
    if (s.checked && style != ButtonStyle::Subtle) {
        c.background = ByState(s, t.accent, t.accentHover, t.accentPressed, t.accentDisabled);
        c.border = None;
        c.foreground = s.enabled ? t.textOnAccent : t.textOnAccentDisabled;
    } else if (s.checked) {
        c.background = s.enabled ? t.subtleFillPressed : None;
        c.border = None;
        c.foreground = s.enabled ? t.accent : t.textDisabled;
    } else if (style == ButtonStyle::Accent || (style == ButtonStyle::Standard && s.isDefault)) {
        c.background = ByState(s, t.accent, t.accentHover, t.accentPressed, t.accentDisabled);
        c.border = None;
        // When pressed, accent text fades to 80% alpha rather than changing colour.
        c.foreground = ByState(s, t.textOnAccent, t.textOnAccent, WithAlpha(t.textOnAccent, 0.8f),
                               t.textOnAccentDisabled);
    } else if (style == ButtonStyle::Subtle) {
        c.background = ByState(s, None, t.subtleFillHover, t.subtleFillPressed, None);
        c.border = None;
        c.foreground = ByState(s, t.textPrimary, t.textPrimary, t.textSecondary, t.textDisabled);
    } else {
        c.background =
            ByState(s, t.controlFill, t.controlFillHover, t.controlFillPressed, t.controlFillDisabled);
        c.border = s.enabled ? t.controlStroke : t.controlStrokeDisabled;
        c.foreground = ByState(s, t.textPrimary, t.textPrimary, t.textSecondary, t.textDisabled);
    }
    return c;
}

// ---- Button ----

Button::Button(std::wstring text, int32_t style) {
    // Style goes first so the colours see it; the final UpdateColors(false) snaps to the targets
    // instead of animating toward them.
    SetStyle(style);
    SetText(std::move(text));
    UpdateColors(false);
}

void Button::SetText(std::wstring text) {
    text_ = std::move(text);
    // The displayed text drops the access key marker; accessKeyIndex_ is the key's position in
    // displayText_, and is negative when there is none.
    AccessKeyText parsed = ParseAccessKeyText(text_);
    displayText_ = parsed.text;
    accessKey_ = parsed.accessKey;
    accessKeyIndex_ = parsed.accessKeyIndex;
    // Dropped rather than reshaped; Layout builds it again with the new text on the next measure
    // or paint.
    layout_ = {};
    InvalidateLayout();
    Invalidate();
}

void Button::SetIcon(uint32_t glyph) {
    icon_ = glyph;
    InvalidateLayout();
}

void Button::SetIconSize(float size) {
    iconSize_ = size;
    InvalidateLayout();
}

void Button::SetArrowGlyph(uint32_t glyph) {
    arrowGlyph_ = glyph;
    InvalidateLayout();
}

void Button::SetStyle(int32_t style) {
    // 1 means accent, 2 means subtle, and any other value means standard.
    style_ = style == 1 ? ButtonStyle::Accent : style == 2 ? ButtonStyle::Subtle : ButtonStyle::Standard;
    UpdateColors(true);
}

void Button::SetDefault(bool isDefault) {
    // No change means the colour animation is not restarted.
    if (isDefault_ == isDefault) return;
    isDefault_ = isDefault;
    UpdateColors(true);
}

ButtonColors Button::CurrentColors() const {
    return {background_.Current(), border_.Current(), foreground_.Current()};
}

ButtonColors Button::TargetColors() const {
    return {background_.Target(), border_.Target(), foreground_.Target()};
}

void Button::UpdateColors(bool animate) {
    ButtonState state{IsEnabled(), IsHovered(), IsPressed(), IsChecked(), isDefault_};
    ButtonColors target = ButtonColorsFor(GetTheme(), style_, state);
    // Zero seconds snaps the colours to their targets.
    const double seconds = animate ? GetTheme().stateTransitionSeconds : 0;
    background_.AnimateTo(target.background, seconds);
    border_.AnimateTo(target.border, seconds);
    foreground_.AnimateTo(target.foreground, seconds);
}

void Button::OnThemeChanged() {
    // The text size comes from the theme, so the layout is made again.
    layout_ = {};
    UpdateColors(false);
    InvalidateLayout();
}

void Button::Click() {
    if (IsEnabled()) ClickBase();
}

void Button::ClickBase() {
    auto self = Link();
    // A copy: the handler may replace onClick or destroy the button.
    if (auto handler = onClick) handler();
    // The button is checked to still exist after the handler. A dialogResult_ of 0 means a plain
    // button; any other value ends the host's modal with that value.
    if (!self->widget || dialogResult_ == 0) return;
    if (Host* host = GetHost()) host->EndModal(dialogResult_);
}

bool Button::Invoke() {
    if (!IsEnabled()) return false;
    Click();
    return true;
}

std::wstring Button::AccessibleName() const {
    std::wstring name = Widget::AccessibleName();
    // An explicit accessible name wins; otherwise the label without its access key marker is used.
    return name.empty() ? displayText_ : name;
}

bool Button::OnKeyDown(const KeyEvent& e) {
    if (CtrlOrAlt(e)) return false;
    if (e.key == VK_SPACE) {
        // Space only arms the button; the click comes on key up, so a held Space with auto-repeat
        // clicks once.
        keyboardPressed_ = true;
        return true;
    }
    if (e.key == VK_RETURN) {
        // Enter clicks on its first press only, and the key is consumed even when the button does
        // not activate on Enter.
        if (ActivatesOnEnter() && !e.repeat) Click();
        return true;
    }
    return false;
}

bool Button::OnKeyUp(const KeyEvent& e) {
    // A Space release clicks only if this button saw the matching press.
    if (CtrlOrAlt(e) || e.key != VK_SPACE || !keyboardPressed_) return false;
    keyboardPressed_ = false;
    Click();
    return true;
}

bool Button::OnPointerDown(const PointerEvent& e) {
    // Only pointer button 1 is claimed; other buttons are left unhandled.
    return e.button == 1;
}

bool Button::OnPointerUp(const PointerEvent& e) {
    if (e.button != 1) return false;
    const Rect b = Bounds();
    // The position is local to the button, so a release outside its bounds does not click.
    const bool inside =
        e.position.x >= 0 && e.position.y >= 0 && e.position.x < b.width && e.position.y < b.height;
    if (IsPressed() && inside) Click();
    return true;
}

void Button::OnAccessKey() {
    auto self = Link();
    Focus(FocusReason::Keyboard);
    // The button must still exist after taking focus before it clicks.
    if (self->widget) Click();
}

float Button::IconExtent() const {
    if (!icon_) return 0;
    // A size of zero or less means the theme's icon size.
    return iconSize_ > 0 ? iconSize_ : GetTheme().iconSize;
}

float Button::ChromeWidth() const {
    const float i = IconExtent();
    // The gap only separates an icon from text; either one alone gets no gap.
    const float g = icon_ && !displayText_.empty() ? IconTextGap : 0;
    const float a = arrowGlyph_ ? ArrowWidth : 0;
    // With padding 12, an icon, text and an arrow: 24 + 16 + 8 + 18 = 66 DIPs of chrome, taking
    // the icon as 16.
    return 2 * GetTheme().buttonPaddingX + i + g + a;
}

TextLayout& Button::Layout(float maxWidth) {
    if (!layout_) {
        FontSpec font;
        font.size = GetTheme().bodyTextSize;
        font.weight = 400;
        TextOptions options;
        // A single line with a character ellipsis: a narrow button trims its label instead of
        // growing taller.
        options.wrapping = 0;
        options.trimming = 2;
        layout_ = TextLayout::Create(displayText_, font, {maxWidth, Infinity}, options);
        layoutMaxWidth_ = maxWidth;
    } else if (layoutMaxWidth_ != maxWidth) {
        layout_.SetMaxSize({maxWidth, Infinity});
        layoutMaxWidth_ = maxWidth;
    }
    return layout_;
}

Size Button::OnMeasure(Size available) {
    const Theme& theme = GetTheme();
    const float chrome = ChromeWidth();
    float t = 0, textHeight = 0;
    if (!displayText_.empty()) {
        const float maxWidth =
            std::isinf(available.width) ? Infinity : std::max(0.0f, available.width - chrome);
        Size text = Layout(maxWidth).Size();
        t = std::ceil(text.width);
        textHeight = text.height;
    }
    // The width is at least 32; the height is the theme's control height, or 10 DIPs more than the
    // taller of icon and text if that is greater.
    return {std::max(MinButtonWidth, chrome + t),
            std::max(theme.controlHeight, std::max(IconExtent(), textHeight) + 10)};
}

void Button::OnPaint(Canvas& canvas) {
    const Theme& theme = GetTheme();
    const Rect b = Bounds();
    const Rect box = {0, 0, b.width, b.height};
    canvas.FillRoundedRect(box, theme.cornerRadius, background_.Current());
    const Color border = border_.Current();
    // A border at or near full transparency is not stroked; otherwise it is one device pixel wide,
    // 1/scale DIPs.
    if (border.a > 0.002f) canvas.StrokeRoundedRect(box, theme.cornerRadius, border, 1 / canvas.Scale());

    const Color fg = foreground_.Current();
    const float p = theme.buttonPaddingX;
    const float i = IconExtent();
    const float g = icon_ && !displayText_.empty() ? IconTextGap : 0;
    const float a = arrowGlyph_ ? ArrowWidth : 0;
    float shownText = 0, textHeight = 0;
    TextLayout* layout = nullptr;
    if (!displayText_.empty()) {
        const float room = std::max(0.0f, b.width - ChromeWidth());
        layout = &Layout(room);
        Size text = layout->Size();
        // Trimmed text never counts as wider than the room it has.
        shownText = std::min(room, std::ceil(text.width));
        textHeight = text.height;
    }
    // Icon and text are centred in the width left of the arrow, floored to a whole DIP: width 100,
    // arrow 18, icon 16, gap 8 and text 40 give (100 - 18 - 64) / 2 = 9.
    const float x = std::floor((b.width - a - (i + g + shownText)) / 2);
    if (arrowGlyph_)
        canvas.DrawIconGlyph(
            arrowGlyph_,
            {b.width - p - ArrowGlyphSize, (b.height - ArrowGlyphSize) / 2, ArrowGlyphSize, ArrowGlyphSize},
            ArrowGlyphSize, fg);
    if (icon_) canvas.DrawIconGlyph(icon_, {x, (b.height - i) / 2, i, i}, i, fg);
    if (layout) {
        if (accessKeyIndex_ >= 0) {
            Host* host = GetHost();
            // The underline follows whether the host shows access keys now, and is set again on
            // every paint.
            layout->SetUnderline(uint32_t(accessKeyIndex_), 1, host && host->AccessKeysShown());
        }
        canvas.DrawTextLayout(*layout, {x + i + g, std::floor((b.height - textHeight) / 2)}, fg);
    }
}

void Button::OnPaintOver(Canvas& canvas) {
    // Two rings outside the bounds: a 2-DIP stroke 3 DIPs out, then a 1-DIP stroke 1 DIP out, with
    // the radii grown to match.
    if (!ShowsFocusVisual()) return;
    const Theme& theme = GetTheme();
    const Rect b = Bounds();
    canvas.StrokeRoundedRect({-3, -3, b.width + 6, b.height + 6}, theme.cornerRadius + 3,
                             theme.focusStrokeOuter, 2);
    canvas.StrokeRoundedRect({-1, -1, b.width + 2, b.height + 2}, theme.cornerRadius + 1,
                             theme.focusStrokeInner, 1);
}

// ---- ToggleButton ----

ToggleButton::ToggleButton(std::wstring text, int32_t style) : Button(std::move(text), style) {}

bool ToggleButton::Flip() {
    auto self = Link();
    // The state flips before any handler runs, so handlers see the new value.
    checked_ = !checked_;
    UpdateColors(true);
    RaiseAccessibilityEvent(AccessibilityEvent::ToggleChanged);
    // If the button is gone after the accessibility event, onToggled is skipped and false stops
    // the click.
    if (!self->widget) return false;
    if (auto handler = onToggled) handler(checked_);
    // Also false when onToggled destroyed the button, so ClickBase does not run.
    return self->widget != nullptr;
}

void ToggleButton::Click() {
    // A disabled toggle neither flips nor clicks.
    if (!IsEnabled()) return;
    if (Flip()) ClickBase();
}

void ToggleButton::SetChecked(bool checked) {
    // Only a real change flips, so setting the same value again fires nothing, and SetChecked
    // never runs onClick.
    if (checked != checked_) Flip();
}

} // namespace Zembra::Widget
