// A window for menus, tooltips and pickers: it never takes activation, and while it captures the
// pointer a click outside it closes it.
#pragma once

#include "widget/core/window.h"

#include <functional>

namespace Zembra::Widget {

class Popup : public Window {
public:
    // Takes the pointer capture while shown, so that a press anywhere outside arrives and closes it.
    bool capturing = true;
    int32_t role = 0; // reported when it opens; 0: the root widget's role

    // Shows the popup with its top-left corner at (x, y) in screen pixels, sized to its content
    // measured within maxWidth DIPs, without activating it.
    void ShowAt(HWND owner, int32_t x, int32_t y, float maxWidth);
    void Dismiss();
    bool Shown() const { return shown_; }
    void SetDismissedCallback(std::function<void()> callback) { dismissed_ = std::move(callback); }

    void SetPointerCapture(bool capture) override;
    // Menu and ToolTip as the role says (or the root widget's); Pane for every other popup.
    Zembra::Widget::Role WindowRole() override;

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool IsPopup() override { return true; }

private:
    // The role's opened or closed event, raised on the popup's root element.
    void RaiseShownEvent(bool opened);
    bool shown_ = false;
    std::function<void()> dismissed_;
};

} // namespace Zembra::Widget
