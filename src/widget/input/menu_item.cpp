/*
 * Builds menu items of each kind and holds the list rules that need no window: stepping between
 * selectable items with wraparound, finding an item by its access key, and applying a check or
 * radio choice to a list. The check and radio factories start from Command, so they share its id,
 * text and shortcut handling, and the first, last and next lookups all go through StepSelectable.
 */
#include "widget/input/menu_item.h"

#include "widget/graphics/access_key_text.h"

namespace Zembra::Widget::Input {

MenuItem MenuItem::Command(int32_t id, std::wstring text, std::wstring shortcut, uint32_t icon) {
    MenuItem item;
    item.id = id;
    item.text = std::move(text);
    item.shortcut = std::move(shortcut);
    item.icon = icon;
    return item;
}

MenuItem MenuItem::Check(int32_t id, std::wstring text, bool checked, std::wstring shortcut) {
    MenuItem item = Command(id, std::move(text), std::move(shortcut));
    item.kind = MenuItemKind::Check;
    item.checked = checked;
    return item;
}

MenuItem MenuItem::Radio(int32_t id, std::wstring text, bool checked, int32_t group, std::wstring shortcut) {
    MenuItem item = Command(id, std::move(text), std::move(shortcut));
    item.kind = MenuItemKind::Radio;
    item.checked = checked;
    item.group = group;
    return item;
}

// Clearing enabled as well means a separator also reads as disabled to code that checks enabled
// alone, such as the accessible item info.
MenuItem MenuItem::Separator() {
    MenuItem item;
    item.kind = MenuItemKind::Separator;
    item.enabled = false;
    return item;
}

MenuItem MenuItem::Submenu(std::wstring text, std::vector<MenuItem> children, uint32_t icon) {
    MenuItem item;
    item.kind = MenuItemKind::Submenu;
    item.text = std::move(text);
    item.children = std::move(children);
    item.icon = icon;
    return item;
}

// Passing -1 as the start makes StepSelectable begin just before index 0, so the first selectable
// item is found.
int32_t FirstSelectable(const std::vector<MenuItem>& items) {
    return StepSelectable(items, -1, 1);
}

// With -1 and a backward step the search begins just past the end, so the last selectable item is
// found.
int32_t LastSelectable(const std::vector<MenuItem>& items) {
    return StepSelectable(items, -1, -1);
}

int32_t StepSelectable(const std::vector<MenuItem>& items, int32_t from, int32_t direction) {
    const int32_t count = int32_t(items.size());
    if (count == 0) return -1;
    const int32_t step = direction < 0 ? -1 : 1;
    int32_t at = from;
    // An out-of-range start is placed just outside the list on the side the step comes from, so
    // the first step lands on index 0 going forward or on count - 1 going backward.
    if (at < 0 || at >= count) at = step > 0 ? -1 : count;
    for (int32_t n = 0; n < count; ++n) {
        // Adding count before the modulo keeps the index from going negative: with count 4 and at
        // 0 stepping back, (0 - 1 + 4) % 4 = 3. The loop runs count times, so each item is tried
        // once and from itself comes last.
        at = (at + step + count) % count;
        if (items[size_t(at)].Selectable()) return at;
    }
    return -1;
}

wchar_t MenuAccessKey(const MenuItem& item) {
    if (item.kind == MenuItemKind::Separator) return 0;
    return ParseAccessKeyText(item.text).accessKey;
}

// A key of 0 matches nothing. With several matches the first one after hot wins, wrapping to the
// first: matches at 1 and 4 with hot 4 give index 1, not unique.
AccessKeyMatch MatchAccessKey(const std::vector<MenuItem>& items, wchar_t key, int32_t hot) {
    std::vector<int32_t> matches;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Selectable() && key != 0 && MenuAccessKey(items[i]) == key)
            matches.push_back(int32_t(i));
    if (matches.empty()) return {};
    if (matches.size() == 1) return {matches[0], true};
    for (int32_t m : matches)
        if (m > hot) return {m, false};
    return {matches[0], false};
}

// An out-of-range index is ignored; command, separator and submenu choices leave the list
// unchanged.
void ApplyChoice(std::vector<MenuItem>& items, int32_t index) {
    if (index < 0 || size_t(index) >= items.size()) return;
    MenuItem& chosen = items[size_t(index)];
    if (chosen.kind == MenuItemKind::Check) {
        chosen.checked = !chosen.checked;
    } else if (chosen.kind == MenuItemKind::Radio) {
        // The chosen item is cleared along with the rest of its group and then set, so it ends as
        // the only checked radio of that group in this list.
        for (MenuItem& other : items)
            if (other.kind == MenuItemKind::Radio && other.group == chosen.group) other.checked = false;
        chosen.checked = true;
    }
}

} // namespace Zembra::Widget::Input
