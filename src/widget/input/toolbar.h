// A row of buttons built from item records: what does not fit goes behind an overflow button, the
// row holds a single tab stop, and every command is reported through one callback.
#pragma once

#include "widget/core/widget.h"
#include "widget/input/context_menu.h"
#include "widget/input/menu_item.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zembra::Widget {
class Button;
}

namespace Zembra::Widget::Input {

enum class ToolbarItemKind : int32_t { Button = 0, Toggle = 1, SplitButton = 2, DropDown = 3, Separator = 4 };

struct ToolbarItem {
    ToolbarItemKind kind = ToolbarItemKind::Button;
    int32_t id = 0;
    std::wstring text;    // '&' marks the access key
    std::wstring toolTip; // empty: the text without its '&'
    uint32_t icon = 0;
    bool showText = true; // false: only the icon shows; the text still names the button
    bool enabled = true;
    bool checked = false;
    std::vector<MenuItem> menuItems; // split and drop-down buttons
};

class Toolbar : public Widget {
public:
    static constexpr float Spacing = 2;

    Toolbar();

    void SetItems(std::vector<ToolbarItem> items);
    const std::vector<ToolbarItem>& Items() const { return items_; }
    // (id, checked) of every command, from the buttons, their menus and the overflow menu.
    std::function<void(int32_t, bool)> onCommand;
    void OpenOverflowMenu(bool fromKeyboard);

    // The widget of item index, and the one of it that takes focus.
    Widget* ItemWidget(size_t index) const { return entries_[index].widget; }
    Widget* FocusTarget(size_t index) const { return entries_[index].focusable; }
    Button* OverflowButton() const { return overflowButton_; }
    // Items from this index on are behind the overflow button.
    size_t FirstHidden() const { return firstHidden_; }
    // The items the overflow menu lists now, as it would show them.
    std::vector<MenuItem> OverflowItems() const;
    const ContextMenu& OverflowMenu() const { return overflowMenu_; }
    // The widget that holds the toolbar's tab stop.
    Widget* Current() const { return current_ ? current_->widget : nullptr; }

    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::ToolBar; }
    const char* TypeName() const override { return "Toolbar"; }
    Size OnMeasure(Size available) override;
    void OnArrange(Size finalSize) override;
    void OnDescendantFocused(Widget* w) override;

private:
    struct Entry {
        Widget* widget = nullptr;    // a child
        Widget* focusable = nullptr; // the part that takes focus; null for separators
        float width = 0;             // last measured; kept while hidden
        float height = 0;
    };

    void Build(size_t index);
    // Sets a widget's visibility only when it changes: each change asks for another layout pass.
    static void ShowOnly(Widget* w, bool visible);
    void UpdateTabStop();
    void OnOverflowItem(const MenuItem& item);
    void Report(int32_t id, bool checked);

    std::vector<ToolbarItem> items_;
    std::vector<Entry> entries_;
    Button* overflowButton_ = nullptr;
    ContextMenu overflowMenu_;
    size_t firstHidden_ = 0;
    std::shared_ptr<Detail::WidgetLink> current_;
    bool syncing_ = false;
};

} // namespace Zembra::Widget::Input
