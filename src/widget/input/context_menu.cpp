#include "widget/input/context_menu.h"

#include "widget/input/menu_session.h"

#include <cmath>

namespace Zembra::Widget::Input {

ContextMenu::ContextMenu() = default;

ContextMenu::~ContextMenu() {
    alive_.End();
    if (!session_) return;
    session_->onClosed = nullptr;
    session_->handler = nullptr;
    session_->Close();
}

void ContextMenu::ShowAt(Window& owner, float screenX, float screenY, bool fromKeyboard) {
    LONG x = LONG(std::lround(screenX)), y = LONG(std::lround(screenY));
    Show(owner, {x, y, x, y}, fromKeyboard);
}

void ContextMenu::ShowBelow(Window& owner, const Rect& r, bool fromKeyboard) {
    Show(owner,
         {LONG(std::lround(r.x)), LONG(std::lround(r.y)), LONG(std::lround(r.x + r.width)),
          LONG(std::lround(r.y + r.height))},
         fromKeyboard);
}

void ContextMenu::Show(Window& owner, const RECT& anchor, bool fromKeyboard) {
    Close();
    const AliveGuard alive = alive_.Guard();
    // The handler reads onInvoke when it runs, so an owner may change it while the menu is open.
    auto handler = [this, alive](const MenuItem& item) {
        if (!alive.Alive() || !onInvoke) return;
        auto invoke = onInvoke;
        invoke(item);
    };
    session_ = std::make_shared<MenuSession>(owner, &items, handler, submenuDelay, alive_.Guard());
    session_->onClosed = [this, alive] {
        if (!alive.Alive()) return;
        if (auto closed = onClosed) closed();
    };
    session_->Open(anchor, fromKeyboard);
}

void ContextMenu::Close() {
    // Kept alive while it closes: onClosed may show this menu again, which replaces the session.
    if (std::shared_ptr<MenuSession> session = session_) session->Close();
}

bool ContextMenu::IsOpen() const {
    return session_ && session_->LevelCount() > 0;
}

} // namespace Zembra::Widget::Input
