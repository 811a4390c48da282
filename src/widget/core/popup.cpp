#include "widget/core/popup.h"

#include "widget/core/widget.h"

#include <windowsx.h>

#include <cmath>
#include <limits>

namespace Zembra::Widget {

void Popup::ShowAt(HWND owner, int32_t x, int32_t y, float maxWidth) {
    if (!Handle()) {
        WindowOptions options = Options();
        options.owner = owner;
        if (!Create(options)) return;
    }
    HWND hwnd = Handle();
    SetWindowPos(hwnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    if (UINT dpi = GetDpiForWindow(hwnd)) SetDpi(float(dpi));
    if (Widget* root = Root()) {
        // Up to whole pixels: a rounded-down size cuts the last word of a wrapped line.
        Size desired = root->Measure({maxWidth, std::numeric_limits<float>::infinity()});
        SetWindowPos(hwnd, nullptr, 0, 0, int(std::ceil(desired.width * Scale())),
                     int(std::ceil(desired.height * Scale())), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const bool wasShown = shown_;
    shown_ = true;
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    if (capturing) SetCapture(hwnd);
    if (!wasShown) RaiseShownEvent(true);
}

void Popup::Dismiss() {
    if (!shown_) return;
    shown_ = false;
    HWND hwnd = Handle();
    if (hwnd && GetCapture() == hwnd) ReleaseCapture();
    if (hwnd) ShowWindow(hwnd, SW_HIDE);
    // The callback may delete the popup: the event goes first.
    RaiseShownEvent(false);
    if (auto callback = dismissed_) callback();
}

Zembra::Widget::Role Popup::WindowRole() {
    const Zembra::Widget::Role r = role     ? Zembra::Widget::Role(role)
                                   : Root() ? Root()->Role()
                                            : Zembra::Widget::Role::Pane;
    return r == Zembra::Widget::Role::Menu || r == Zembra::Widget::Role::ToolTip ? r
                                                                                 : Zembra::Widget::Role::Pane;
}

void Popup::RaiseShownEvent(bool opened) {
    using E = AccessibilityEvent;
    switch (WindowRole()) {
    case Zembra::Widget::Role::Menu:
        RaiseAccessibilityEvent(nullptr, int32_t(opened ? E::MenuOpened : E::MenuClosed), nullptr);
        break;
    case Zembra::Widget::Role::ToolTip:
        RaiseAccessibilityEvent(nullptr, int32_t(opened ? E::ToolTipOpened : E::ToolTipClosed), nullptr);
        break;
    default:
        break;
    }
}

void Popup::SetPointerCapture(bool capture) {
    // While it captures, the popup keeps the pointer even when a widget inside lets go of it, so
    // that a press outside still arrives.
    if (!capture && capturing && shown_) return;
    Window::SetPointerCapture(capture);
}

bool Popup::HandleMessage(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message == WM_MOUSEACTIVATE) {
        *result = MA_NOACTIVATE;
        return true;
    }
    if (!capturing || !shown_) return false;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        RECT client = {};
        GetClientRect(Handle(), &client);
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (PtInRect(&client, pt)) return false;
        Dismiss();
        *result = 0;
        return true;
    }
    case WM_CANCELMODE:
        // Its owner lost the activation, or a modal window came up: as a click elsewhere.
        Dismiss();
        *result = 0;
        return true;
    case WM_CAPTURECHANGED:
        if (HWND(lParam) != Handle()) Dismiss();
        return false;
    default:
        return false;
    }
}

} // namespace Zembra::Widget
