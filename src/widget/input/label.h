// Text and glyph widgets: decoration only, they take no pointer input.
#pragma once

#include "widget/core/widget.h"
#include "widget/graphics/color.h"
#include "widget/graphics/text_layout.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zembra::Widget {

struct Theme;

// 0 textPrimary, 1 textSecondary, 2 textDisabled, 3 accent, 4 critical, 5 caution, 6 success.
Color ColorOfKind(const Theme& theme, int32_t colorKind);

class Label : public Widget {
public:
    // textStyle: 0 body, 1 caption, 2 subtitle, 3 title.
    explicit Label(std::wstring text = {}, int32_t textStyle = 0);

    void SetText(std::wstring text);
    const std::wstring& Text() const { return text_; }
    const std::wstring& DisplayText() const { return displayText_; }
    // Only then is '&' an access key, which focuses the target.
    void SetParseAccessKey(bool parse);
    void SetTextStyle(int32_t textStyle);
    void SetColorKind(int32_t colorKind);
    void SetWrap(bool wrap);
    void SetEllipsis(bool ellipsis);
    void SetBold(bool bold);
    // 0 leading, 1 centre, 2 trailing, 3 justified.
    void SetAlignment(int32_t alignment);
    // The widget the access key focuses; null: the next focusable widget after the label. Held by a
    // weak link, so a target that goes away falls back to that rule.
    void SetTarget(Widget* target);
    Widget* Target() const { return target_ ? target_->widget : nullptr; }

    wchar_t AccessKey() const override { return parseAccessKey_ ? accessKey_ : 0; }
    std::wstring AccessibleName() const override;
    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::Text; }
    const char* TypeName() const override { return "Label"; }
    bool IsHitTestVisible() const override { return false; }
    void OnAccessKey() override;
    Size OnMeasure(Size available) override;
    void OnPaint(Canvas& canvas) override;
    void OnThemeChanged() override { Rebuild(); }
    void OnDpiChanged() override { layout_ = {}; }

private:
    void Rebuild();
    const std::wstring& ShownText() const { return parseAccessKey_ ? displayText_ : text_; }
    TextLayout& Layout(Size maximum);

    std::wstring text_;
    std::wstring displayText_;
    wchar_t accessKey_ = 0;
    int32_t accessKeyIndex_ = -1;
    bool parseAccessKey_ = false;
    int32_t textStyle_ = 0;
    int32_t colorKind_ = 0;
    bool wrap_ = false;
    bool ellipsis_ = false;
    bool bold_ = false;
    int32_t alignment_ = 0;
    std::shared_ptr<Detail::WidgetLink> target_;
    TextLayout layout_;
    Size layoutMaximum_{-1, -1};
};

class Icon : public Widget {
public:
    // size 0 or less: the theme's icon size.
    explicit Icon(uint32_t glyph = 0, float size = 0);

    void SetGlyph(uint32_t glyph);
    uint32_t Glyph() const { return glyph_; }
    void SetColorKind(int32_t colorKind);
    int32_t ColorKind() const { return colorKind_; }

    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::Image; }
    const char* TypeName() const override { return "Icon"; }
    bool IsHitTestVisible() const override { return false; }
    bool IsAccessibleElement() const override { return false; }
    Size OnMeasure(Size available) override;
    void OnPaint(Canvas& canvas) override;

private:
    float Extent() const;
    uint32_t glyph_;
    float size_;
    int32_t colorKind_ = 0;
};

} // namespace Zembra::Widget
