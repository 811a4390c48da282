// Where a drag over the main window would drop: the visible pane under the pointer and the folder
// there (a folder row, or the pane's own folder), with the pane scrolled while the pointer rests near
// its edges. A drag the window started itself never drops onto its own folder or items.
#pragma once

#include "app/shell/window_drop_target.h"

#include <cstdint>

namespace App {

class MainWindow;
class PaneView;

class WindowDrops final : public Shell::DropHost {
public:
    explicit WindowDrops(MainWindow& window) : window(window) {}

    std::wstring DropTargetAt(Zembra::Widget::Point screen) override;
    void DropLeave() override;

private:
    MainWindow& window;           // owns this
    PaneView* dropPane = nullptr; // the pane the drag was last over, until it leaves
    uint64_t lastDropTick = 0;
};

} // namespace App
