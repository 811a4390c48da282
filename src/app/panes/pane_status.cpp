/*
 * Turns a tab's rows, load state and selection into the status line's two texts and a view's
 * empty-state message, and caches the status line's laid-out text so painting can reuse it.
 * StatusTexts and EmptyText only read TabRows, the selection and the source. PaneStatusLine::Set
 * stores new texts and drops the cached layouts, ThemeChanged drops them as well, and Paint
 * rebuilds any missing layout before it draws.
 */
#include "app/panes/pane_status.h"

#include "app/panes/tab_rows.h"
#include "app/shell/error_text.h"
#include "app/views/file_list_source.h"
#include "explorer/display_format.h"
#include "strings/app_strings.h"
#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"
#include "widget/list/selection_model.h"

namespace App {

using Zembra::Explorer::EntryKind;
using Zembra::Explorer::FileEntry;
using Zembra::Explorer::FormatCount;
using Zembra::Explorer::FormatSize;

std::pair<std::wstring, std::wstring> StatusTexts(const TabRows& rows, bool loaded,
                                                  const Zembra::Widget::Models::SelectionModel& selection,
                                                  const FileListSource& source) {
    std::wstring left, right;
    // A folder not yet loaded, or one whose listing failed, gives two empty strings rather than a
    // count.
    if (!loaded || rows.Listing().error != 0) return {};
    left = rows.CountText();
    // Each extra part of the left text follows a spaced middle dot.
    if (rows.FolderSizesRunning()) {
        left += L"  \u00B7  ";
        left += Text(Str::CalculatingFolderSizes);
    }
    if (selection.SelectedCount() > 0) {
        left += L"  \u00B7  ";
        left += FormatText(Str::SelectedCount, FormatCount(uint64_t(selection.SelectedCount())));
        bool anyFile = false;
        uint64_t bytes = 0;
        // Only selected rows that are files add to the size. Folders and rows the source gives no
        // entry for are skipped, so selecting only folders shows the count without a size.
        for (const auto& range : selection.Ranges())
            for (int64_t row = range.begin; row < range.end; ++row)
                if (const FileEntry* e = source.EntryAt(row); e && e->kind == EntryKind::File) {
                    anyFile = true;
                    bytes += e->size;
                }
        // The size appears only when at least one file was selected; a selection of empty files
        // still shows a size of zero.
        if (anyFile) left += L" (" + FormatSize(bytes, Text(Str::BytesUnit)) + L")";
    }
    // A total of zero leaves the right text empty instead of showing a free-of-total line.
    if (rows.TotalBytes() != 0)
        right = FormatText(Str::FreeOfTotal, FormatSize(rows.FreeBytes(), Text(Str::BytesUnit)),
                           FormatSize(rows.TotalBytes(), Text(Str::BytesUnit)));
    return {std::move(left), std::move(right)};
}

std::wstring EmptyText(const TabRows& rows, bool loaded) {
    if (!loaded) return Text(Str::Loading);
    // A failed listing names the error as well, using the error code as the listing stored it.
    if (const int error = rows.Listing().error; error != 0)
        return std::wstring(Text(Str::CannotOpenFolder)) + L" " + Shell::ErrorText(uint32_t(error));
    // An active filter over a non-empty listing means the filter hid every row. While the search
    // runs the text says so; otherwise it reports no match. An empty folder reports that it is
    // empty even with a filter.
    if (rows.FilterActive() && !rows.Listing().entries.empty())
        return Text(rows.SearchRunning() ? Str::Searching : Str::NoFilterMatches);
    return Text(Str::FolderEmpty);
}

using Zembra::Widget::FontSpec;
using Zembra::Widget::TextLayout;
using Zembra::Widget::TextOptions;

bool PaneStatusLine::Set(std::wstring left, std::wstring right) {
    // Equal texts keep the cached layouts and report no change, so the caller can skip the
    // repaint.
    if (left == left_ && right == right_) return false;
    left_ = std::move(left);
    right_ = std::move(right);
    // Emptied layouts make the next Paint lay out the new texts.
    leftLayout_ = {};
    rightLayout_ = {};
    return true;
}

// The layouts were built with the theme's caption size, so a theme change must rebuild them.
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
    // Layouts are built only when missing and non-empty. The very wide limit keeps them from
    // wrapping, and the rect's height is fixed at the paint that builds them.
    if (!leftLayout_ && !left_.empty())
        leftLayout_ = TextLayout::Create(left_, font, {100000, rect.height}, options);
    if (!rightLayout_ && !right_.empty())
        rightLayout_ = TextLayout::Create(right_, font, {100000, rect.height}, options);
    const float leftWidth = leftLayout_ ? leftLayout_.Size().width : 0;
    if (leftLayout_)
        canvas.DrawTextLayout(leftLayout_, {rect.x + 10, rect.y}, notice ? theme.textPrimary : theme.textSecondary);
    if (rightLayout_) {
        const float rightWidth = rightLayout_.Size().width;
        // The right text needs a 10 px margin at each edge and a 40 px gap after the left text.
        // For example, a left text 300 wide and a right text 150 wide need 510 px, so a 500 px
        // line shows only the left text.
        if (10 + leftWidth + 40 + rightWidth + 10 <= rect.width)
            canvas.DrawTextLayout(rightLayout_, {rect.x + rect.width - 10 - rightWidth, rect.y}, theme.textSecondary);
    }
}

} // namespace App
