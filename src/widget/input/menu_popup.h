// The window of one level of an open menu. While the menu is open every mouse message arrives at
// the first level's window (it holds the capture); each level hands what it gets to the session,
// which finds the level under the pointer.
#pragma once

#include "widget/core/popup.h"
#include "widget/input/menu_item.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zembra::Widget::Input {

class MenuPanel;
class MenuSession;

class MenuPopup : public Popup {
public:
    MenuPopup(std::weak_ptr<MenuSession> session, int32_t level, int32_t parentIndex,
              std::vector<MenuItem>* items);

    int32_t Level() const { return level_; }
    int32_t ParentIndex() const { return parentIndex_; }
    std::vector<MenuItem>* Items() const { return items_; }
    MenuPanel* Panel() const;
    // A retired level no longer reaches its session, which may be gone before the window is.
    void Detach();

    // The session decides who holds the pointer: a widget inside never takes or releases it.
    void SetPointerCapture(bool) override {}

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    std::weak_ptr<MenuSession> session_;
    int32_t level_;
    int32_t parentIndex_;
    std::vector<MenuItem>* items_; // observed
};

} // namespace Zembra::Widget::Input
