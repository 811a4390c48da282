// What a menu shows: commands, check and radio items, separators and submenus, and the rules for
// moving between them and choosing them, kept apart from any window so they can be tested alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zembra::Widget::Input {

enum class MenuItemKind : int32_t { Command = 0, Check = 1, Radio = 2, Separator = 3, Submenu = 4 };

struct MenuItem {
    MenuItemKind kind = MenuItemKind::Command;
    int32_t id = 0;        // given back on invocation
    std::wstring text;     // '&' marks the access key, "&&" shows one
    std::wstring shortcut; // shown right-aligned, display only
    uint32_t icon = 0;     // a code point of the icon font; 0 none
    bool enabled = true;
    bool checked = false;
    int32_t group = 0;            // radio items of one list with the same group exclude each other
    std::function<void()> action; // runs on invocation, before the owner's handler
    std::vector<MenuItem> children;

    static MenuItem Command(int32_t id, std::wstring text, std::wstring shortcut = {}, uint32_t icon = 0);
    static MenuItem Check(int32_t id, std::wstring text, bool checked, std::wstring shortcut = {});
    static MenuItem Radio(int32_t id, std::wstring text, bool checked, int32_t group,
                          std::wstring shortcut = {});
    static MenuItem Separator();
    static MenuItem Submenu(std::wstring text, std::vector<MenuItem> children, uint32_t icon = 0);

    bool Selectable() const { return enabled && kind != MenuItemKind::Separator; }
};

// The first or last selectable item; -1 when there is none.
int32_t FirstSelectable(const std::vector<MenuItem>& items);
int32_t LastSelectable(const std::vector<MenuItem>& items);
// The next (direction > 0) or previous selectable item after from, wrapping; from -1 forward starts
// at the first and backward at the last. -1 when there is none.
int32_t StepSelectable(const std::vector<MenuItem>& items, int32_t from, int32_t direction);

// The access key of an item's text, upper case; 0 for none.
wchar_t MenuAccessKey(const MenuItem& item);

// What a key does among the items: the selectable item with that access key, and whether it is the
// only one (then it is chosen; otherwise the key only moves to it, the first after hot, wrapping).
struct AccessKeyMatch {
    int32_t index = -1;
    bool unique = false;
};
AccessKeyMatch MatchAccessKey(const std::vector<MenuItem>& items, wchar_t key, int32_t hot);

// Applies the choice of items[index] to the list: a check item toggles, a radio item is checked and
// the other radio items of its group in the same list are cleared.
void ApplyChoice(std::vector<MenuItem>& items, int32_t index);

} // namespace Zembra::Widget::Input
