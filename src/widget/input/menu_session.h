// An open menu: the cascade of levels from the first list to the deepest open submenu, one popup
// window each. The session holds the pointer capture and sees every key of its owner window first,
// tracks the hot item of each level, opens submenus after the pointer rests on them, and runs the
// chosen item's handler after the menu has closed.
#pragma once

#include "platform/liveness.h"
#include "widget/core/events.h"
#include "widget/core/key_route.h"
#include "widget/core/widget_link.h"
#include "widget/input/menu_item.h"
#include "widget/input/menu_popup.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Zembra::Widget {
class Window;
}

namespace Zembra::Widget::Input {

class MenuPanel;

// Created with std::make_shared: a session that is not owned by a shared pointer does not open.
class MenuSession : public std::enable_shared_from_this<MenuSession> {
public:
    // rootItems is observed: the owner keeps it alive and unchanged in size while the session is
    // open (check and radio choices change it in place). ownerAlive watches the owner: the chosen
    // item's action and handler run later, from the UI loop, and only while it lives.
    MenuSession(Window& window, std::vector<MenuItem>* rootItems,
                std::function<void(const MenuItem&)> handler, double submenuDelay,
                AliveGuard ownerAlive);
    ~MenuSession();
    MenuSession(const MenuSession&) = delete;
    MenuSession& operator=(const MenuSession&) = delete;

    std::function<void(const MenuItem&)> handler;
    double submenuDelay;
    std::function<void()> onClosed;
    // Left (-1) or Right (+1) at the first level; true when the owner moved on.
    std::function<bool(int32_t direction)> onNavigate;
    // The pointer moved over the owner window (screen pixels).
    std::function<void(int32_t x, int32_t y)> onPointerOverOwner;
    // A press outside every level; false lets the session close.
    std::function<bool(int32_t x, int32_t y)> onClickOutside;

    // anchor in screen pixels: the first level opens below it (above when it does not fit).
    void Open(const RECT& anchor, bool fromKeyboard);
    void HotChanged(int32_t level, int32_t index, bool fromPointer);
    void Invoke(int32_t level, int32_t index);
    void Close();

    size_t LevelCount() const { return levels_.size(); }
    MenuPopup* PopupAt(size_t level) const;
    MenuPanel* PanelAt(size_t level) const;

    // From the level windows.
    void RouteMouse(UINT message, POINT screen);
    void RouteWheel(POINT screen, float notches);
    void CaptureChanged(MenuPopup& popup, HWND newCapture);
    // A level scrolled: the submenu beside it no longer stands by its row.
    void PanelScrolled(int32_t level);

private:
    struct Level {
        std::vector<MenuItem>* items; // observed
        std::unique_ptr<MenuPopup> popup;
        int32_t parentIndex;
    };

    Window* OwnerWindow() const;
    bool OpenLevel(std::vector<MenuItem>* items, const RECT& anchor, bool beside, int32_t parentIndex,
                   bool fromKeyboard);
    void OpenSubmenu(int32_t level, int32_t index, bool fromKeyboard);
    void TruncateFrom(size_t level);
    void Retire(std::vector<Level>&& retired);
    void KillPendingSubmenu();
    bool OnKeyDown(const KeyEvent& e);
    // The deepest level whose window contains the point; -1 for none.
    int32_t LevelAt(POINT screen) const;

    Window* window_; // observed; checked through windowAlive_
    AliveGuard windowAlive_;
    std::vector<MenuItem>* rootItems_; // observed
    AliveGuard ownerAlive_;
    std::vector<Level> levels_;
    std::unique_ptr<KeyRoute> keyRoute_;
    bool showAccessKeys_ = false;
    bool leftPressed_ = false;
    struct {
        int32_t level = -1;
        uint64_t timer = 0;
    } pendingSubmenu_;
    bool closing_ = false;
};

} // namespace Zembra::Widget::Input
