// Buttons that open a menu: the drop-down button (the whole button opens it) and the split button
// (a main part that clicks and an arrow part that opens the menu).
#pragma once

#include "widget/input/button.h"
#include "widget/input/context_menu.h"
#include "widget/input/menu_item.h"

#include <functional>
#include <vector>

namespace Zembra::Widget {

class Window;

class DropDownButton : public Button {
public:
    DropDownButton(std::wstring text, uint32_t icon = 0, int32_t style = 0);

    void SetItems(std::vector<Input::MenuItem> items) { menu_.items = std::move(items); }
    const std::vector<Input::MenuItem>& Items() const { return menu_.items; }
    void SetOnItem(std::function<void(const Input::MenuItem&)> onItem) { menu_.onInvoke = std::move(onItem); }
    bool IsOpen() const { return menu_.IsOpen(); }

    void Click() override;
    int32_t ExpandState() const override { return menu_.IsOpen() ? 2 : 1; }
    // Opens the menu (as the pointer does) or closes it; false when the button is disabled.
    bool SetExpanded(bool expanded) override;
    bool OnKeyDown(const KeyEvent& e) override;
    const char* TypeName() const override { return "DropDownButton"; }

private:
    void Open(bool fromKeyboard);
    Input::ContextMenu menu_;
};

class SplitButton;

// The arrow part of a split button.
class SplitArrow : public Button {
public:
    explicit SplitArrow(int32_t style);
    void Click() override;
    const char* TypeName() const override { return "SplitArrow"; }
};

class SplitButton : public Widget {
public:
    static constexpr float ArrowPartWidth = 24;

    SplitButton(std::wstring text, uint32_t icon = 0, int32_t style = 0);

    Button* Main() const { return main_; }
    SplitArrow* Arrow() const { return arrow_; }
    void SetItems(std::vector<Input::MenuItem> items) { menu_.items = std::move(items); }
    const std::vector<Input::MenuItem>& Items() const { return menu_.items; }
    void SetOnClick(std::function<void()> onClick) { main_->onClick = std::move(onClick); }
    void SetOnItem(std::function<void(const Input::MenuItem&)> onItem) { menu_.onInvoke = std::move(onItem); }
    bool IsOpen() const { return menu_.IsOpen(); }
    // Below the whole split button; nothing without a window.
    void OpenMenu(bool fromKeyboard);

    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::Button; }
    int32_t ExpandState() const override { return menu_.IsOpen() ? 2 : 1; }
    const char* TypeName() const override { return "SplitButton"; }
    bool IsHitTestVisible() const override { return false; }
    bool OnKeyDown(const KeyEvent& e) override;
    Size OnMeasure(Size available) override;
    void OnArrange(Size finalSize) override;
    void OnPaintOver(Canvas& canvas) override;

private:
    ButtonStyle style_;
    Button* main_;
    SplitArrow* arrow_;
    Input::ContextMenu menu_;
};

namespace Detail {
// The window a widget's menus open over: its host's, when the host is a window.
Window* WindowOf(const Widget& w);
// Down, with no modifier but Alt.
bool OpensMenu(const KeyEvent& e);
} // namespace Detail

} // namespace Zembra::Widget
