// The row of menu titles at the top of a main window. A title opens its menu on a press, on Alt
// with its access key, or from keyboard mode (a lone Alt tap or F10), where Left and Right move
// between titles; with a menu open the pointer and Left/Right move between menus too.
#pragma once

#include "platform/liveness.h"
#include "widget/core/key_route.h"
#include "widget/core/widget.h"
#include "widget/graphics/text_layout.h"
#include "widget/input/menu_item.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zembra::Widget {
class Window;
}

namespace Zembra::Widget::Input {

class MenuBar;
class MenuSession;

struct MenuBarEntry {
    std::wstring title; // '&' marks the access key
    std::vector<MenuItem> items;
};

class MenuBarButton : public Widget {
public:
    MenuBarButton(MenuBar* bar, int32_t index, const std::wstring& title);

    int32_t Index() const { return index_; }

    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::MenuItem; }
    const char* TypeName() const override { return "MenuBarButton"; }
    std::wstring AccessibleName() const override { return title_; }
    wchar_t AccessKey() const override { return accessKey_; }
    bool IsTabStop() const override { return false; }
    bool Invoke() override;
    void OnAccessKey() override;
    bool OnPointerDown(const PointerEvent& e) override;
    Size OnMeasure(Size available) override;
    void OnPaint(Canvas& canvas) override;
    void OnVisualStateChanged() override { Invalidate(); }
    void OnThemeChanged() override { InvalidateText(); }
    void OnDpiChanged() override { InvalidateText(); }

private:
    void InvalidateText();
    void EnsureText();

    MenuBar* bar_; // the parent
    int32_t index_;
    std::wstring title_; // without '&'
    wchar_t accessKey_ = 0;
    int32_t underline_ = -1;
    TextLayout layout_;
    bool layoutValid_ = false;
};

class MenuBar : public Widget {
public:
    MenuBar();
    // Closes an open menu without calling back; a chosen item whose handler has not run yet never
    // runs.
    ~MenuBar() override;

    std::function<void(const MenuItem&)> onInvoke;
    double submenuDelay = 0.35;

    // Closes an open menu, ends keyboard mode and rebuilds the titles.
    void SetMenus(std::vector<MenuBarEntry> menus);
    // Flags may be changed in place; an open menu shows them at its next repaint.
    std::vector<MenuBarEntry>& Menus() { return menus_; }
    // The window whose keys the bar watches (Alt, F10) and that its menus belong to; a bar in a
    // window's tree attaches to it by itself.
    void Attach(Window& window);
    void OpenMenu(int32_t index, bool fromKeyboard);
    // Keyboard mode: the first title is highlighted and keys move between titles.
    void ActivateFromKeyboard();

    int32_t Hot() const { return hot_; }
    int32_t OpenIndex() const { return openIndex_; }
    bool OpenedByKeyboard() const { return openedByKeyboard_; }
    bool InKeyboardMode() const { return hot_ >= 0 && openIndex_ < 0; }
    const std::shared_ptr<MenuSession>& Session() const { return session_; }

    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::ToolBar; }
    const char* TypeName() const override { return "MenuBar"; }
    bool IsTabStop() const override { return false; }
    Size OnMeasure(Size available) override;
    void OnArrange(Size finalSize) override;
    void OnAttached() override;
    void OnDetached() override;

private:
    friend class MenuBarButton;

    Window* TargetWindow() const;
    // Where the bar's key routes go: the window, else (a bar in a bare tree) the host.
    Host* RouteHost() const;
    void InstallAttachRoute();
    void EndKeyboardMode();
    void ToggleKeyboardMode();
    void CloseSession();
    void DropSession();
    bool OnAttachKeyDown(const KeyEvent& e);
    bool OnAttachKeyUp(const KeyEvent& e);
    bool OnKeyboardModeKeyDown(const KeyEvent& e);
    // The title whose screen rectangle holds the point (screen pixels); -1 for none.
    int32_t ButtonAt(int32_t x, int32_t y) const;
    void RepaintButtons();

    std::vector<MenuBarEntry> menus_;
    Window* window_ = nullptr; // observed; checked through windowAlive_
    AliveGuard windowAlive_;
    bool windowFromHost_ = false;
    int32_t hot_ = -1;
    int32_t openIndex_ = -1;
    bool openedByKeyboard_ = false;
    std::shared_ptr<MenuSession> session_;
    std::unique_ptr<KeyRoute> attachRoute_;
    std::unique_ptr<KeyRoute> keyboardRoute_;
    bool altDown_ = false;
    bool altCombo_ = false;
    Liveness alive_;
};

} // namespace Zembra::Widget::Input
