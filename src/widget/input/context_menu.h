// A pop-up menu opened at a point or below a rectangle: the text box's edit menu, a toolbar's
// drop-down, the favorites menus. Owned by whoever shows it.
#pragma once

#include "platform/liveness.h"
#include "widget/graphics/geometry.h"
#include "widget/input/menu_item.h"

#include <functional>
#include <memory>
#include <vector>

namespace Zembra::Widget {
class Window;
}

namespace Zembra::Widget::Input {

class MenuSession;

class ContextMenu {
public:
    ContextMenu();
    // Closes an open menu without calling onClosed; a chosen item whose handler has not run yet
    // never runs.
    ~ContextMenu();
    ContextMenu(const ContextMenu&) = delete;
    ContextMenu& operator=(const ContextMenu&) = delete;

    std::vector<MenuItem> items; // filled before showing
    std::function<void(const MenuItem&)> onInvoke;
    std::function<void()> onClosed; // whatever the reason
    double submenuDelay = 0.35;

    // At a point in screen pixels.
    void ShowAt(Window& owner, float screenX, float screenY, bool fromKeyboard);
    // Below a rectangle in screen pixels (above it when there is no room below).
    void ShowBelow(Window& owner, const Rect& screenRect, bool fromKeyboard);
    void Close();
    bool IsOpen() const;
    const std::shared_ptr<MenuSession>& Session() const { return session_; }

private:
    void Show(Window& owner, const RECT& anchor, bool fromKeyboard);

    std::shared_ptr<MenuSession> session_;
    Liveness alive_;
};

} // namespace Zembra::Widget::Input
