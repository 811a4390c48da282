#include "widget/input/menu_popup.h"

#include "widget/input/menu_panel.h"
#include "widget/input/menu_session.h"

#include <windowsx.h>

namespace Zembra::Widget::Input {

MenuPopup::MenuPopup(std::weak_ptr<MenuSession> session, int32_t level, int32_t parentIndex,
                     std::vector<MenuItem>* items)
    : session_(std::move(session)), level_(level), parentIndex_(parentIndex), items_(items) {
    // The session owns the capture and the closing; the popup's own outside-click rule stays off.
    capturing = false;
}

MenuPanel* MenuPopup::Panel() const {
    return static_cast<MenuPanel*>(Root());
}

void MenuPopup::Detach() {
    session_.reset();
    items_ = nullptr;
    if (MenuPanel* panel = Panel()) panel->Detach();
}

bool MenuPopup::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_MOUSEACTIVATE:
        *result = MA_NOACTIVATE;
        return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP: {
        *result = 0;
        // The session may be gone already (its owner dropped it) while this window waits for its
        // posted destruction: then the message is simply dropped.
        std::shared_ptr<MenuSession> session = session_.lock();
        if (!session) return true;
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ClientToScreen(Handle(), &pt);
        session->RouteMouse(message, pt);
        return true;
    }
    case WM_MOUSEWHEEL: {
        *result = 0;
        std::shared_ptr<MenuSession> session = session_.lock();
        if (!session) return true;
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; // screen coordinates already
        session->RouteWheel(pt, float(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA);
        return true;
    }
    case WM_CANCELMODE:
        // The owner window lost the activation (Alt+Tab, another window): the whole menu closes.
        *result = 0;
        if (std::shared_ptr<MenuSession> session = session_.lock()) session->Close();
        return true;
    case WM_CAPTURECHANGED:
        if (std::shared_ptr<MenuSession> session = session_.lock())
            session->CaptureChanged(*this, HWND(lParam));
        return false;
    default:
        return false;
    }
}

} // namespace Zembra::Widget::Input
