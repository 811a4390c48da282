#include "app/panes/pane_status.h"

#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"

namespace App {

using Zembra::Widget::FontSpec;
using Zembra::Widget::TextLayout;
using Zembra::Widget::TextOptions;

bool PaneStatusLine::Set(std::wstring left, std::wstring right) {
    if (left == left_ && right == right_) return false;
    left_ = std::move(left);
    right_ = std::move(right);
    leftLayout_ = {};
    rightLayout_ = {};
    return true;
}

void PaneStatusLine::ThemeChanged() {
    leftLayout_ = {};
    rightLayout_ = {};
}

void PaneStatusLine::Paint(Zembra::Widget::Canvas& canvas, const Zembra::Widget::Theme& theme,
                           Zembra::Widget::Rect rect, bool notice) {
    FontSpec font;
    font.size = theme.captionTextSize;
    font.weight = 400;
    TextOptions options;
    options.verticalAlignment = 1;
    if (!leftLayout_ && !left_.empty())
        leftLayout_ = TextLayout::Create(left_, font, {100000, rect.height}, options);
    if (!rightLayout_ && !right_.empty())
        rightLayout_ = TextLayout::Create(right_, font, {100000, rect.height}, options);
    const float leftWidth = leftLayout_ ? leftLayout_.Size().width : 0;
    if (leftLayout_)
        canvas.DrawTextLayout(leftLayout_, {rect.x + 10, rect.y}, notice ? theme.textPrimary : theme.textSecondary);
    if (rightLayout_) {
        const float rightWidth = rightLayout_.Size().width;
        if (10 + leftWidth + 40 + rightWidth + 10 <= rect.width)
            canvas.DrawTextLayout(rightLayout_, {rect.x + rect.width - 10 - rightWidth, rect.y}, theme.textSecondary);
    }
}

} // namespace App
