// A pane's status line: the count (or a notice) on the left, the drive's space on the right, laid
// out once per change of text or theme rather than at every paint.
#pragma once

#include "widget/core/geometry.h"
#include "widget/graphics/text_layout.h"

#include <string>

namespace Zembra::Widget {
class Canvas;
struct Theme;
} // namespace Zembra::Widget

namespace App {

class PaneStatusLine {
public:
    // False when both texts are what they were.
    bool Set(std::wstring left, std::wstring right);
    const std::wstring& Left() const { return left_; }
    const std::wstring& Right() const { return right_; }
    void ThemeChanged();
    // Draws into rect; the right text only where it fits beside the left one. A notice on the
    // left stands out in the primary text colour.
    void Paint(Zembra::Widget::Canvas& canvas, const Zembra::Widget::Theme& theme, Zembra::Widget::Rect rect,
               bool notice);

private:
    std::wstring left_;
    std::wstring right_;
    Zembra::Widget::TextLayout leftLayout_;
    Zembra::Widget::TextLayout rightLayout_;
};

} // namespace App
