// A window as a drop target: each drop is handed to the shell's own drop target of the folder under
// the pointer, so the effect rules (copy or move by drive and keys) are the shell's.
#pragma once

#include "platform/com.h"
#include "widget/graphics/geometry.h"

#include <oleidl.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace App::Shell {

// Implemented by the window that registers itself; it knows which folder lies under a point.
class DropHost {
public:
    virtual ~DropHost() = default;
    // The folder under a screen point (device pixels) that may receive the drop, or empty. The host
    // also highlights it and scrolls when the pointer nears an edge.
    virtual std::wstring DropTargetAt(Zembra::Widget::Point screen) = 0;
    // The drag left or ended: clear highlights.
    virtual void DropLeave() = 0;
};

// Where a drop of the window's own drag may go: target, or empty when the drop would put items
// back where they are (the folder they came from, when no folder row is under the pointer), onto
// themselves, or into a folder inside one of the dragged folders.
std::wstring OwnDragDropTarget(const std::wstring& target, bool overFolderRow,
                               const std::wstring& sourceFolder, const std::vector<std::wstring>& dragged);

class WindowDropTarget {
public:
    class Impl;

    WindowDropTarget() = default;
    ~WindowDropTarget() { Revoke(); }
    WindowDropTarget(const WindowDropTarget&) = delete;
    WindowDropTarget& operator=(const WindowDropTarget&) = delete;

    // Registers window as an OLE drop target served by host (not owned; it must outlive the
    // registration). An earlier registration is revoked first.
    bool Register(HWND window, DropHost& host);
    // Ends the registration; later calls that OLE still makes find no host.
    void Revoke();

    // The registered target, as OLE sees it; null when not registered.
    IDropTarget* TargetForTesting() const;
    // Where the folder drop targets come from: the shell, unless a test supplies its own.
    using FolderTargetSource = std::function<Zembra::ComPtr<IDropTarget>(const std::wstring& folder)>;
    void SetFolderTargetSourceForTesting(FolderTargetSource source);

private:
    Impl* impl_ = nullptr; // one reference
    HWND window_ = nullptr;
};

} // namespace App::Shell
