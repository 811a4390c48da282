/*
 * Draws a list view's column titles and turns header pointer input into resizing, reordering, sort
 * clicks and header check-box clicks on the owner ListView. A left press picks a mode through the
 * owner's layout HitTest: near an edge it starts a resize, elsewhere on a column it records a
 * pressed column that becomes a drag after 5 px of travel when at least two columns are visible.
 * The release commits the resize, moves the dragged column, or sorts or toggles the check box if
 * it lands on the same column. Reset clears every mode and runs on release and on capture loss.
 * Painting reads the owner's columns, layout, selection and sort state and caches one title layout
 * per column, rebuilt when its text width changes.
 */
#include "widget/core/host.h"
#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"
#include "widget/list/list_view.h"

#include <algorithm>
#include <cmath>

namespace Zembra::Widget::List {

namespace {

// Distance in content pixels on either side of a column edge that still counts as hitting the
// edge.
constexpr double EdgeTolerance = 5;
constexpr float DragStart = 5;

} // namespace

ListHeader::ListHeader(ListView* owner) : owner(owner) {
    SetRole(Zembra::Widget::Role::Header);
}

// Adds the horizontal scroll offset, turning header x into a position along the full column strip.
double ListHeader::ContentX(float x) const {
    return double(x) + owner->layout.Offset();
}

CursorKind ListHeader::Cursor() const {
    return hoverOnEdge || resizing ? CursorKind::SizeWE : CursorKind::Arrow;
}

void ListHeader::Reset() {
    pressedColumn = -1;
    resizing = false;
    dragging = false;
    // EndResize runs even when no resize was in progress.
    owner->layout.EndResize();
    Invalidate();
}

bool ListHeader::OnPointerDown(const PointerEvent& e) {
    pressPoint = e.position;
    // A right press is consumed so that its release can raise the header context request.
    if (e.button == 2) return true;
    if (e.button != 1) return false;
    const ColumnHit hit = owner->layout.HitTest(ContentX(e.position.x), EdgeTolerance);
    // A press beside every column is consumed but arms nothing.
    if (hit.column < 0) return true;
    if (hit.edge) {
        // A double click on an edge fits the column to its content instead of starting a resize.
        if (e.clickCount >= 2) {
            owner->AutoFitColumn(hit.column);
            return true;
        }
        resizing = true;
        owner->layout.BeginResize(hit.column, ContentX(e.position.x));
        return true;
    }
    pressedColumn = hit.column;
    dragX = e.position.x;
    Invalidate();
    return true;
}

bool ListHeader::OnPointerMove(const PointerEvent& e) {
    if (resizing) {
        // The index is read before ResizeTo; the resulting width is copied back through the owner
        // so its column record and scroll range follow.
        const int index = owner->layout.ResizingColumn();
        owner->layout.ResizeTo(ContentX(e.position.x));
        if (index >= 0) owner->SetColumnWidth(index, float(owner->layout.Column(index).width));
        return true;
    }
    if (pressedColumn >= 0) {
        // Reordering needs two or more visible columns; with one, the press can only become a sort
        // click.
        if (!dragging && std::abs(e.position.x - pressPoint.x) > DragStart &&
            owner->layout.VisibleCount() >= 2)
            dragging = true;
        if (dragging) {
            dragX = e.position.x;
            Invalidate();
        }
        return true;
    }
    // Hover is tracked only while no resize or column press is active; the move stays unhandled.
    const ColumnHit hit = owner->layout.HitTest(ContentX(e.position.x), EdgeTolerance);
    if (hit.column != hoverColumn || hit.edge != hoverOnEdge) {
        hoverColumn = hit.column;
        hoverOnEdge = hit.edge;
        Invalidate();
    }
    return false;
}

bool ListHeader::OnPointerUp(const PointerEvent& e) {
    if (e.button == 2) {
        if (owner->onHeaderContextRequest) {
            auto notify = owner->onHeaderContextRequest;
            notify(PointToHost(e.position));
        }
        return true;
    }
    if (resizing) {
        // Reset runs before the owner is told, so the change handler sees the resize finished.
        Reset();
        owner->ColumnsChangedByUser();
        return true;
    }
    if (pressedColumn < 0) return false;
    const int column = pressedColumn;
    // The drag flag is saved because Reset clears it.
    const bool wasDragging = dragging;
    Reset();
    if (wasDragging) {
        owner->MoveColumn(column, owner->layout.DropPosition(column, ContentX(e.position.x)));
        return true;
    }
    // Zero tolerance: the release must be over the pressed column itself, or the click does
    // nothing.
    if (owner->layout.HitTest(ContentX(e.position.x), 0).column != column) return true;
    const ListColumn& c = owner->columns[size_t(column)];
    const float left = owner->ColumnLeft(column);
    // Within the check-box column, x 6 to 36 px from the column's left toggles select-all; the
    // rest of that column sorts like any other.
    if (c.id == owner->checkBoxColumnId && e.position.x >= left + 6 && e.position.x < left + 36)
        owner->HeaderCheckBoxClick();
    else
        owner->SortClick(column);
    return true;
}

void ListHeader::OnPointerLeave() {
    hoverColumn = -1;
    hoverOnEdge = false;
    Invalidate();
}

void ListHeader::OnCaptureLost() {
    Reset();
}

void ListHeader::OnPaint(Canvas& canvas) {
    const Theme& theme = GetTheme();
    const float height = Bounds().height;
    const ColumnLayout& layout = owner->layout;
    FontSpec font;
    font.size = owner->fontSize;
    font.weight = 600;
    canvas.PushClip({0, 0, Bounds().width, height});
    for (int index : layout.DisplayOrder()) {
        const ListColumn& c = owner->columns[size_t(index)];
        if (!c.visible) continue;
        const float x = owner->ColumnLeft(index);
        const float w = c.width;
        // Columns wholly outside the header are skipped.
        if (x + w < 0 || x > Bounds().width) continue;
        // The hover fill is not drawn while the pointer is on an edge.
        if (index == pressedColumn || (index == hoverColumn && !hoverOnEdge))
            canvas.FillRoundedRect({x + 2, 3, std::max(0.0f, w - 4), std::max(0.0f, height - 6)},
                                   theme.cornerRadius,
                                   index == pressedColumn ? theme.subtleFillPressed : theme.subtleFillHover);
        float textX = x + 12;
        if (c.id == owner->checkBoxColumnId) {
            const Rect box = {x + 12, (height - 16) / 2, 16, 16};
            const int64_t selected = owner->selection.SelectedCount();
            const int64_t count = owner->RowCount();
            // The box has three states: every row selected, some selected, none selected; with
            // zero rows it is drawn empty.
            if (count > 0 && selected == count) {
                canvas.FillRoundedRect(box, 3, theme.accent);
                canvas.DrawIconGlyph(0xE73E, box, 12, theme.textOnAccent);
            } else if (selected > 0) {
                canvas.FillRoundedRect(box, 3, theme.accent);
                canvas.FillRect({box.x + 4, box.y + 7, 8, 2}, theme.textOnAccent);
            } else {
                canvas.StrokeRoundedRect(box, 3, theme.controlStrongStroke, 1);
            }
            textX += 24;
        }
        const bool sorted = owner->sortState.columnId == c.id;
        // The title keeps 12 px padding on each side and 18 px for the sort glyph; e.g. x 0 and
        // width 150 give textX 12 and width 126, or 108 when sorted.
        const float textWidth = std::max(0.0f, x + w - 12 - textX - (sorted ? 18 : 0));
        auto& cached = titleLayouts[index];
        // Layouts are keyed only by column index and width; a width change rebuilds one.
        if (!cached.second || cached.first != textWidth) {
            TextOptions options;
            options.alignment = c.alignment;
            options.verticalAlignment = 1;
            options.trimming = 2;
            cached = {textWidth, TextLayout::Create(c.title, font, {textWidth, height}, options)};
        }
        const Color titleColor = sorted ? theme.accent : theme.textPrimary;
        canvas.DrawTextLayout(cached.second, {textX, 0},
                              dragging && index == pressedColumn ? Faded(titleColor, 0.35f) : titleColor);
        if (sorted)
            canvas.DrawIconGlyph(owner->sortState.descending ? 0xE70D : 0xE70E,
                                 {std::round(x + w / 2) - 7, 0, 14, 9}, 8, theme.textSecondary);
    }
    // Clamping the scale avoids dividing by zero; the divider is one device pixel tall.
    const float scale = std::max(canvas.Scale(), 0.01f);
    canvas.FillRect({0, height - 1 / scale, Bounds().width, 1 / scale}, theme.dividerStroke);
    if (dragging && pressedColumn >= 0) {
        const ListColumn& c = owner->columns[size_t(pressedColumn)];
        // Where the column would land, then the title floating under the pointer.
        const int position = layout.DropPosition(pressedColumn, ContentX(dragX));
        float barX = 0;
        int n = 0;
        // Sums the widths of visible columns before the drop position, leaving out the dragged
        // column; e.g. widths 100, 80, 120 with the last one dragged to position 1 put the bar at
        // 100.
        for (int index : layout.DisplayOrder()) {
            if (!owner->columns[size_t(index)].visible || index == pressedColumn) continue;
            if (n++ == position) break;
            barX += owner->columns[size_t(index)].width;
        }
        // Converts the bar position from content to header coordinates.
        barX -= float(layout.Offset());
        canvas.FillRect({barX - 1, 4, 2, std::max(0.0f, height - 8)}, theme.accent);
        // The floating title is centred on the pointer and reuses the column's cached layout.
        const Rect floating = {dragX - c.width / 2, 2, c.width, std::max(0.0f, height - 4)};
        canvas.FillRoundedRect(floating, theme.cornerRadius, Faded(theme.cardBackground, 0.95f));
        canvas.StrokeRoundedRect(floating, theme.cornerRadius, theme.controlStroke, 1);
        auto& cached = titleLayouts[pressedColumn];
        if (cached.second) canvas.DrawTextLayout(cached.second, {floating.x + 12, 0}, theme.textPrimary);
    }
    canvas.PopClip();
}

} // namespace Zembra::Widget::List
