/*
 * Implements Label, which shows text that may carry an access key and moves focus when that key is
 * used, and Icon, which draws one glyph centred in its bounds. Every Label setter ends in
 * Rebuild(), which drops the cached TextLayout and asks for new layout and paint. Layout() then
 * builds the TextLayout again on the next measure or paint from the current style. When only the
 * maximum size has changed, it resizes the existing layout instead. ColorOfKind turns the shared
 * colour codes into theme colours for both widgets.
 */
#include "widget/input/label.h"

#include "widget/core/host.h"
#include "widget/core/theme.h"
#include "widget/graphics/access_key_text.h"
#include "widget/graphics/canvas.h"

#include <cmath>
#include <functional>

namespace Zembra::Widget {

// Any code outside 1 to 6, negative ones included, gives textPrimary.
Color ColorOfKind(const Theme& t, int32_t colorKind) {
    switch (colorKind) {
    case 1:
        return t.textSecondary;
    case 2:
        return t.textDisabled;
    case 3:
        return t.accent;
    case 4:
        return t.critical;
    case 5:
        return t.caution;
    case 6:
        return t.success;
    default:
        return t.textPrimary;
    }
}

// ---- Label ----

Label::Label(std::wstring text, int32_t textStyle) : textStyle_(textStyle) {
    // A label is never a tab stop; it moves focus only through its access key.
    SetTabStop(false);
    SetText(std::move(text));
}

void Label::Rebuild() {
    // An empty TextLayout makes Layout() create a new one with the current text, font and options.
    layout_ = {};
    InvalidateLayout();
    Invalidate();
}

void Label::SetText(std::wstring text) {
    text_ = std::move(text);
    // The text is parsed on every change, even while parsing is off, so switching parsing on later
    // needs no new parse. ShownText chooses which of the two strings is shown.
    AccessKeyText parsed = ParseAccessKeyText(text_);
    displayText_ = parsed.text;
    accessKey_ = parsed.accessKey;
    accessKeyIndex_ = parsed.accessKeyIndex;
    Rebuild();
}

void Label::SetParseAccessKey(bool parse) {
    parseAccessKey_ = parse;
    Rebuild();
}

void Label::SetTextStyle(int32_t textStyle) {
    textStyle_ = textStyle;
    Rebuild();
}

void Label::SetColorKind(int32_t colorKind) {
    colorKind_ = colorKind;
    Rebuild();
}

void Label::SetWrap(bool wrap) {
    wrap_ = wrap;
    Rebuild();
}

void Label::SetEllipsis(bool ellipsis) {
    ellipsis_ = ellipsis;
    Rebuild();
}

void Label::SetBold(bool bold) {
    bold_ = bold;
    Rebuild();
}

void Label::SetAlignment(int32_t alignment) {
    alignment_ = alignment;
    Rebuild();
}

void Label::SetTarget(Widget* target) {
    target_ = target ? target->Link() : nullptr;
    Rebuild();
}

std::wstring Label::AccessibleName() const {
    std::wstring name = Widget::AccessibleName();
    // An accessible name set explicitly wins; otherwise the label reports the text it shows.
    return name.empty() ? ShownText() : name;
}

void Label::OnAccessKey() {
    // A target that still exists takes focus, and the search below runs only when there is none.
    if (Widget* target = Target()) {
        target->Focus(FocusReason::Keyboard);
        return;
    }
    // The first widget after the label, in the order of its parent's subtree, that takes focus.
    Widget* scope = Parent();
    if (!scope) return;
    bool after = false;
    Widget* found = nullptr;
    // Walks depth-first in child order from the parent. after becomes true at this label, so only
    // widgets reached later can match, and found stops the walk. A widget that is not focusable,
    // is disabled or is hidden is skipped, but its children are still searched. When nothing
    // suitable follows, no widget gets focus.
    std::function<void(Widget&)> walk = [&](Widget& w) {
        if (found) return;
        if (&w == this) {
            after = true;
            return;
        }
        if (after && w.CanFocus() && w.IsEnabled() && w.IsVisible()) {
            found = &w;
            return;
        }
        for (auto& child : w.Children())
            walk(*child);
    };
    walk(*scope);
    if (found) found->Focus(FocusReason::Keyboard);
}

TextLayout& Label::Layout(Size maximum) {
    // The layout is created only after Rebuild has cleared it; otherwise only a new maximum is
    // applied.
    if (!layout_) {
        const Theme& t = GetTheme();
        FontSpec font;
        switch (textStyle_) {
        case 1:
            font.size = t.captionTextSize;
            break;
        case 2:
            font.size = t.subtitleTextSize;
            font.weight = 600;
            break;
        case 3:
            font.size = 28;
            font.weight = 600;
            break;
        default:
            font.size = t.bodyTextSize;
            break;
        }
        // Bold overrides the weight of any text style.
        if (bold_) font.weight = 600;
        TextOptions options;
        options.alignment = alignment_;
        options.wrapping = wrap_ ? 1 : 0;
        options.trimming = ellipsis_ ? 2 : 0;
        layout_ = TextLayout::Create(ShownText(), font, maximum, options);
        layoutMaximum_ = maximum;
    } else if (!(layoutMaximum_ == maximum)) {
        layout_.SetMaxSize(maximum);
        layoutMaximum_ = maximum;
    }
    return layout_;
}

Size Label::OnMeasure(Size available) {
    if (ShownText().empty()) return {};
    // Without wrap or ellipsis the text keeps its natural width. With either, the available width
    // bounds it so it can wrap or be cut. The height is never bounded.
    const float width = wrap_ || ellipsis_ ? available.width : Infinity;
    Size s = Layout({width, Infinity}).Size();
    // Rounded up, so the reported size is not smaller than the text itself.
    return {std::ceil(s.width), std::ceil(s.height)};
}

void Label::OnPaint(Canvas& canvas) {
    if (ShownText().empty()) return;
    const Rect b = Bounds();
    // Laid out to the arranged bounds, which resizes the cached layout when they differ from the
    // measured size.
    TextLayout& layout = Layout({b.width, b.height});
    if (parseAccessKey_ && accessKeyIndex_ >= 0) {
        Host* host = GetHost();
        // The key's underline is always set but is shown only while the host shows access keys;
        // with no host it stays hidden.
        layout.SetUnderline(uint32_t(accessKeyIndex_), 1, host && host->AccessKeysShown());
    }
    const Theme& t = GetTheme();
    // A disabled label draws in textDisabled whatever its colour kind.
    canvas.DrawTextLayout(layout, {0, 0}, IsEnabled() ? ColorOfKind(t, colorKind_) : t.textDisabled);
}

// ---- Icon ----

Icon::Icon(uint32_t glyph, float size) : glyph_(glyph), size_(size) {
    SetTabStop(false);
}

void Icon::SetGlyph(uint32_t glyph) {
    glyph_ = glyph;
    Invalidate();
}

void Icon::SetColorKind(int32_t colorKind) {
    colorKind_ = colorKind;
    Invalidate();
}

float Icon::Extent() const {
    // Read again on every call, so an icon sized by the theme follows the theme's current icon
    // size.
    return size_ > 0 ? size_ : GetTheme().iconSize;
}

Size Icon::OnMeasure(Size) {
    return {Extent(), Extent()};
}

void Icon::OnPaint(Canvas& canvas) {
    const Rect b = Bounds();
    const float s = Extent();
    const Theme& t = GetTheme();
    // With bounds 40 wide and an extent of 16, the glyph square starts at x 12.
    canvas.DrawIconGlyph(glyph_, {(b.width - s) / 2, (b.height - s) / 2, s, s}, s,
                         IsEnabled() ? ColorOfKind(t, colorKind_) : t.textDisabled);
}

} // namespace Zembra::Widget
