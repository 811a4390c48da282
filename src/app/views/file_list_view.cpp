#include "app/views/file_list_view.h"

#include "app/views/file_list_source.h"
#include "app/views/zoom_wheel.h"

namespace App {

using namespace Zembra::Widget;

FileListView::FileListView() {
    for (List::ListColumn& column : FileListColumns())
        AddColumn(std::move(column));
    SetTypeAheadColumn(NameColumn);
}

bool FileListView::OnPointerDown(const PointerEvent& e) {
    if (e.button != 3) return ListView::OnPointerDown(e);
    middlePressRow = RowAt(e.position);
    return true;
}

bool FileListView::OnPointerUp(const PointerEvent& e) {
    if (e.button != 3) return ListView::OnPointerUp(e);
    const int64_t row = middlePressRow;
    middlePressRow = -1;
    if (row >= 0 && RowAt(e.position) == row && onMiddleClick) {
        auto click = onMiddleClick;
        click(row);
    }
    return true;
}

bool FileListView::OnKeyDown(const KeyEvent& e) {
    if (e.modifiers & Modifiers::Alt) return false;
    if (onKeyPreview) {
        std::weak_ptr<Detail::WidgetLink> life = Link();
        auto preview = onKeyPreview;
        if (preview(e)) return true;
        if (life.expired()) return true;
    }
    return ListView::OnKeyDown(e);
}

bool FileListView::OnPointerWheel(const WheelEvent& e) {
    if ((e.modifiers & Modifiers::Ctrl) && onZoom) {
        if (const int steps = TakeZoomSteps(zoomRemainder, e.deltaY)) {
            auto zoom = onZoom;
            zoom(steps);
        }
        return true;
    }
    zoomRemainder = 0;
    return ListView::OnPointerWheel(e);
}

} // namespace App
