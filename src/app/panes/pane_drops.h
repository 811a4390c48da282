// Where a drag over a pane would drop: a tab's folder on the strip, a folder row in the shown view
// (which lights up), or else the pane's own folder; the view scrolls while the pointer rests near
// its edges. Points are in the pane's coordinates.
#pragma once

#include <string>

namespace Zembra::Widget {
struct Point;
}

namespace App {

class PaneView;

class PaneDrops {
public:
    explicit PaneDrops(PaneView& pane) : pane(pane) {}

    // The folder a drop at point goes to, nothing where none may; otherFolder: it is not the
    // folder the pane shows.
    std::wstring FolderAt(Zembra::Widget::Point point, bool& otherFolder);
    void AutoScroll(Zembra::Widget::Point point, double elapsedMs);
    void ClearHighlight();

private:
    PaneView& pane; // owns this
};

} // namespace App
