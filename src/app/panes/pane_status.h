// A pane's status line: the count (or a notice) on the left, the drive's space on the right, laid
// out once per change of text or theme rather than at every paint.
#pragma once

#include "widget/graphics/geometry.h"
#include "widget/graphics/text_layout.h"

#include <string>
#include <utility>

namespace Zembra::Widget {
class Canvas;
struct Theme;
} // namespace Zembra::Widget

namespace Zembra::Widget::Models {
class SelectionModel;
}

namespace App {

class FileListSource;
class TabRows;

// The status line's texts for a tab: the rows' count and what the selection holds on the left,
// the drive's free and total space on the right. Nothing before the first load or for a folder
// that could not be read.
std::pair<std::wstring, std::wstring> StatusTexts(const TabRows& rows, bool loaded,
                                                  const Zembra::Widget::Models::SelectionModel& selection,
                                                  const FileListSource& source);
// What a view says when it has no rows to show.
std::wstring EmptyText(const TabRows& rows, bool loaded);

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
