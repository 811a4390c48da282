// Drop targets over a pane.
#include "app/panes/pane_drops.h"

#include "app/panes/pane_view.h"
#include "app/panes/tab_strip.h"
#include "explorer/paths.h"

namespace App {

using Zembra::Explorer::EntryKind;
using Zembra::Explorer::FileEntry;
using Zembra::Widget::Point;
using Zembra::Widget::Rect;
using Zembra::Widget::List::ItemsView;

// A tab under the point gives its location, other than the active tab counting as another folder,
// but This PC returns empty. A non-file row in the shown view is lit and gives its full path.
// Anything else clears the highlight and falls back to the active tab's drop folder.
std::wstring PaneDrops::FolderAt(Point point, bool& otherFolder) {
    otherFolder = false;
    const Rect strip = pane.tabStrip->Bounds();
    if (point.x >= strip.x && point.y >= strip.y && point.x < strip.x + strip.width &&
        point.y < strip.y + strip.height) {
        const int index = pane.tabStrip->TabAt({point.x - strip.x, point.y - strip.y});
        if (index >= 0) {
            ClearHighlight();
            const std::wstring& location = pane.tabs.At(index).location;
            if (location == Zembra::Explorer::ThisPcLocation) return {};
            otherFolder = index != pane.tabs.ActiveIndex();
            return location;
        }
    }
    ItemsView* view = pane.ShownView();
    const Rect r = view->Bounds();
    const Point local{point.x - r.x, point.y - r.y};
    int64_t row = -1;
    // Outside the view the row stays -1.
    if (local.x >= 0 && local.y >= 0 && local.x < r.width && local.y < r.height) row = view->ItemAt(local);
    const FileEntry* e = pane.source.EntryAt(row);
    if (e && e->kind != EntryKind::File) {
        view->SetDropTargetItem(row);
        otherFolder = true;
        return pane.source.FullPath(row);
    }
    ClearHighlight();
    return pane.ActiveTab().rows.DropFolder();
}

void PaneDrops::AutoScroll(Point point, double elapsedMs) {
    const Rect r = pane.ShownView()->Bounds();
    // The point is moved into the view's own coordinates.
    pane.ShownView()->AutoScrollAt({point.x - r.x, point.y - r.y}, elapsedMs);
}

void PaneDrops::ClearHighlight() {
    // Both views are cleared so a highlight cannot linger in the hidden one.
    for (ItemsView* view : pane.views->Both())
        view->SetDropTargetItem(-1);
}

} // namespace App
