// What a pane reports to the window that holds it.
#pragma once

#include "widget/graphics/geometry.h"

#include <string>

namespace App {

class PaneView;

class PaneHost {
public:
    virtual ~PaneHost() = default;
    // A widget inside the pane received focus.
    virtual void PaneFocused(PaneView& pane) = 0;
    // Something the window shows or saves about the pane changed.
    virtual void PaneChanged(PaneView& pane) = 0;
    // The shown tab changed, or its load answered (the folder may be watched from then on).
    virtual void PaneLocationChanged(PaneView& pane) = 0;
    // A row's context menu (-1: the empty area); the point is in the pane's coordinates.
    virtual void PaneContextMenu(PaneView& pane, long long row, Zembra::Widget::Point point) = 0;
    // A tab's context menu; the point is in the pane's coordinates.
    virtual void PaneTabMenu(PaneView& pane, int tab, Zembra::Widget::Point point) = 0;
    virtual void PaneDragItems(PaneView& pane) = 0;
    virtual void PaneOpenFile(PaneView& pane, const std::wstring& path) = 0;
    virtual void PaneRename(PaneView& pane, const std::wstring& fullPath, const std::wstring& newName) = 0;
    // False when there is only one pane.
    virtual bool PaneFocusNext(bool forward) = 0;
    virtual void PaneMessage(PaneView& pane, const std::wstring& text) = 0;
    virtual bool ShowHiddenFiles() = 0;
    // The window-wide folder sizes switch: folders show the total size of what lies below them.
    virtual bool FolderSizes() { return false; }
};

} // namespace App
