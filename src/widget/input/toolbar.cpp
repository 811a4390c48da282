/*
 * Builds the toolbar's child widgets from item records, lays them out in one row, and moves the
 * items that do not fit behind an overflow button whose menu lists them. SetItems rebuilds every
 * child and its Entry. OnMeasure and OnArrange fill each entry's cached width and set
 * firstHidden_, which OverflowItems reads each time the menu opens. UpdateTabStop runs after a
 * rebuild, after each arrange and after each descendant focus, so one candidate holds the tab
 * stop. Every click, menu choice and overflow choice reaches onCommand through Report, and
 * syncing_ stops a toggle changed from the overflow menu from reporting twice.
 */
#include "widget/input/toolbar.h"

#include "strings/toolkit_strings.h"
#include "widget/core/separator.h"
#include "widget/core/theme.h"
#include "widget/graphics/access_key_text.h"
#include "widget/input/drop_down_button.h"

#include <algorithm>

namespace Zembra::Widget::Input {

namespace {

constexpr uint32_t MoreGlyph = 0xE712;
// Stands in for an entry whose width is still zero, so an item never measured still counts toward
// the row's total and toward overflow.
constexpr float UnmeasuredWidth = 32;

std::wstring WithoutAccessKey(const std::wstring& text) {
    return ParseAccessKeyText(text).text;
}

float WidthOf(float measured) {
    return measured > 0 ? measured : UnmeasuredWidth;
}

} // namespace

// SetItems with no items still creates the overflow button, so overflowButton_ is set from
// construction on.
Toolbar::Toolbar() {
    SetArrowGroup(true);
    SetTabStop(false);
    SetItems({});
}

void Toolbar::Report(int32_t id, bool checked) {
    // Calls a copy of the handler, so a handler that reassigns onCommand does not replace the
    // function while it runs.
    if (auto handler = onCommand) handler(id, checked);
}

void Toolbar::SetItems(std::vector<ToolbarItem> items) {
    // The menu is closed and the button pointer dropped before ClearChildren destroys the
    // children, so neither refers to a destroyed button.
    overflowMenu_.Close();
    overflowButton_ = nullptr;
    ClearChildren();
    current_ = nullptr;
    items_ = std::move(items);
    // One Entry per item at the same index; Build fills entries_[i] from items_[i].
    entries_.assign(items_.size(), Entry{});
    for (size_t i = 0; i < items_.size(); ++i)
        Build(i);

    // Added after all items, so it is the last child; it stays hidden until OnArrange finds that
    // the row overflows.
    auto overflow = std::make_unique<Button>(L"", int32_t(ButtonStyle::Subtle));
    overflow->SetIcon(MoreGlyph);
    overflow->SetAccessibleName(ToolkitText(ToolkitStr::MoreOptions));
    overflow->SetToolTip(ToolkitText(ToolkitStr::MoreOptions));
    overflow->SetVisible(false);
    overflowButton_ = AddChild(std::move(overflow));
    overflowButton_->onClick = [this] { OpenOverflowMenu(overflowButton_->ShowsFocusVisual()); };

    // Until the first arrange, every item counts as shown and the overflow menu is empty.
    firstHidden_ = items_.size();
    UpdateTabStop();
    InvalidateLayout();
}

void Toolbar::Build(size_t index) {
    const ToolbarItem& item = items_[index];
    const int32_t id = item.id;
    const int32_t subtle = int32_t(ButtonStyle::Subtle);
    const std::wstring shownText = item.showText ? item.text : std::wstring();
    Entry& entry = entries_[index];
    auto onItem = [this](const MenuItem& chosen) { Report(chosen.id, chosen.checked); };
    switch (item.kind) {
    case ToolbarItemKind::Separator: {
        auto separator = std::make_unique<Separator>();
        separator->SetVertical(true);
        separator->SetMargin({4, 6, 4, 6});
        entry.widget = AddChild(std::move(separator));
        return;
    }
    case ToolbarItemKind::Toggle: {
        auto toggle = std::make_unique<ToggleButton>(shownText, subtle);
        toggle->SetIcon(item.icon);
        toggle->SetChecked(item.checked);
        toggle->onToggled = [this, index, id](bool checked) {
            // Keeps the item record in step with the button, so Items() returns the current
            // checked state.
            items_[index].checked = checked;
            if (!syncing_) Report(id, checked);
        };
        entry.widget = entry.focusable = AddChild(std::move(toggle));
        break;
    }
    case ToolbarItemKind::SplitButton: {
        auto split = std::make_unique<SplitButton>(shownText, item.icon, subtle);
        split->SetItems(item.menuItems);
        split->SetOnClick([this, id] { Report(id, false); });
        split->SetOnItem(onItem);
        // The whole split is the child, but only its main part takes focus; UpdateTabStop later
        // takes the arrow out of the tab order.
        entry.focusable = split->Main();
        entry.widget = AddChild(std::move(split));
        break;
    }
    case ToolbarItemKind::DropDown: {
        auto dropDown = std::make_unique<DropDownButton>(shownText, item.icon, subtle);
        dropDown->SetItems(item.menuItems);
        dropDown->SetOnItem(onItem);
        entry.widget = entry.focusable = AddChild(std::move(dropDown));
        break;
    }
    default: {
        auto button = std::make_unique<Button>(shownText, subtle);
        button->SetIcon(item.icon);
        button->onClick = [this, id] { Report(id, false); };
        entry.widget = entry.focusable = AddChild(std::move(button));
        break;
    }
    }
    // Separators returned early, so focusable is set for every kind that reaches this point.
    const std::wstring name = WithoutAccessKey(item.text);
    entry.focusable->SetAccessibleName(name);
    entry.widget->SetToolTip(item.toolTip.empty() ? name : item.toolTip);
    if (!item.enabled) entry.widget->SetEnabled(false);
}

void Toolbar::ShowOnly(Widget* w, bool visible) {
    if (w->VisibleFlag() != visible) w->SetVisible(visible);
}

// Items are measured without limits: a separator would take any height it is offered.
Size Toolbar::OnMeasure(Size) {
    // Starts at the control height, so the row is never shorter than one control, even with no
    // items.
    float width = 0, tallest = GetTheme().controlHeight;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        // Hidden entries keep their last width, so the desired width covers the full row, and the
        // parent can offer enough room to show every item again.
        if (e.widget->VisibleFlag()) {
            Size d = e.widget->Measure({Infinity, Infinity});
            e.width = d.width;
            e.height = d.height;
        }
        width += WidthOf(e.width) + (i > 0 ? Spacing : 0);
        tallest = std::max(tallest, e.height);
    }
    overflowButton_->Measure({Infinity, Infinity});
    return {width, tallest};
}

void Toolbar::OnArrange(Size finalSize) {
    const size_t count = entries_.size();
    // Every item needs a width to be placed or left out: one never shown is measured once.
    for (Entry& e : entries_) {
        // Skips entries that already have a width or are visible; only an item that was never
        // shown is measured here, briefly made visible and then hidden again.
        if (e.width > 0 || e.widget->VisibleFlag()) continue;
        e.widget->SetVisible(true);
        Size d = e.widget->Measure({Infinity, Infinity});
        e.width = d.width;
        e.height = d.height;
        e.widget->SetVisible(false);
    }
    float total = 0;
    for (size_t i = 0; i < count; ++i)
        total += WidthOf(entries_[i].width) + (i > 0 ? Spacing : 0);

    size_t shown = count;
    if (finalSize.width < total) {
        const Theme& theme = GetTheme();
        // The overflow button is reserved as the larger of a padded icon and a control height.
        // With buttonPaddingX 8, iconSize 16 and controlHeight 32, that is 32.
        const float overflowRoom = std::max(2 * theme.buttonPaddingX + theme.iconSize, theme.controlHeight);
        // Example: width 100 gives room 100 - 32 - 2 = 66. Items of 30, 30 and 30 sum to 30, then
        // 62, then 94 > 66, so shown = 2.
        const float room = finalSize.width - overflowRoom - Spacing;
        float sum = 0;
        shown = 0;
        for (size_t i = 0; i < count; ++i) {
            const float next = sum + (i > 0 ? Spacing : 0) + WidthOf(entries_[i].width);
            if (next > room) break;
            sum = next;
            shown = i + 1;
        }
        // The row never ends in a separator just before the overflow button; trailing separators
        // go behind it too.
        while (shown > 0 && items_[shown - 1].kind == ToolbarItemKind::Separator)
            --shown;
    }
    firstHidden_ = shown;

    float x = 0;
    for (size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (i >= shown) {
            ShowOnly(e.widget, false);
            continue;
        }
        if (!e.widget->VisibleFlag()) {
            e.widget->SetVisible(true);
            // An item shown again is measured again, because its width may have changed while it
            // was hidden.
            e.width = e.widget->Measure({Infinity, Infinity}).width;
        }
        if (i > 0) x += Spacing;
        e.widget->Arrange({x, 0, e.width, finalSize.height});
        x += e.width;
    }
    const bool overflowing = shown < count;
    ShowOnly(overflowButton_, overflowing);
    if (overflowing) {
        const float w = overflowButton_->Measure({Infinity, Infinity}).width;
        // Pinned to the right edge, but never to the left of the end of the last shown item.
        overflowButton_->Arrange({std::max(finalSize.width - w, x), 0, w, finalSize.height});
    }
    UpdateTabStop();
}

void Toolbar::UpdateTabStop() {
    std::vector<Widget*> candidates;
    for (const Entry& e : entries_)
        if (e.focusable) candidates.push_back(e.focusable);
    if (overflowButton_) candidates.push_back(overflowButton_);
    auto usable = [](Widget* w) { return w->CanFocus() && w->IsEnabled() && w->IsVisible(); };
    Widget* current = Current();
    // The current widget is kept only while it is still a candidate and can take focus; otherwise
    // the first usable candidate becomes current, or none.
    if (!current || std::find(candidates.begin(), candidates.end(), current) == candidates.end() ||
        !usable(current)) {
        current = nullptr;
        for (Widget* c : candidates)
            if (usable(c)) {
                current = c;
                break;
            }
        // Current() reads the widget back through this link rather than through a raw pointer.
        current_ = current ? current->Link() : nullptr;
    }
    // Exactly one stop: Tab enters the row once, the arrows move within it.
    for (Widget* c : candidates)
        c->SetTabStop(c == current);
    for (const Entry& e : entries_)
        if (auto* split = dynamic_cast<SplitButton*>(e.widget)) split->Arrow()->SetTabStop(false);
}

void Toolbar::OnDescendantFocused(Widget* w) {
    bool ours = w == overflowButton_;
    for (const Entry& e : entries_)
        ours = ours || w == e.focusable || w == e.widget;
    if (ours) current_ = w->Link();
    UpdateTabStop();
}

std::vector<MenuItem> Toolbar::OverflowItems() const {
    std::vector<MenuItem> menu;
    // Lists only the items from firstHidden_ on, in row order.
    for (size_t i = firstHidden_; i < items_.size(); ++i) {
        const ToolbarItem& item = items_[i];
        const Widget* widget = entries_[i].widget;
        MenuItem entry;
        switch (item.kind) {
        case ToolbarItemKind::Separator:
            entry = MenuItem::Separator();
            break;
        case ToolbarItemKind::Toggle:
            // Takes the checked state from the button, which the toggle's callback keeps equal to
            // the item record.
            entry = MenuItem::Check(item.id, item.text, static_cast<const ToggleButton*>(widget)->Checked());
            break;
        case ToolbarItemKind::SplitButton: {
            std::vector<MenuItem> children = static_cast<const SplitButton*>(widget)->Items();
            // The split's own command comes first in its submenu, ahead of its menu items.
            children.insert(children.begin(), MenuItem::Command(item.id, item.text, {}, item.icon));
            entry = MenuItem::Submenu(item.text, std::move(children), item.icon);
            break;
        }
        case ToolbarItemKind::DropDown:
            entry =
                MenuItem::Submenu(item.text, static_cast<const DropDownButton*>(widget)->Items(), item.icon);
            break;
        default:
            entry = MenuItem::Command(item.id, item.text, {}, item.icon);
            break;
        }
        // A command the owner has disabled stays unavailable behind the overflow button too.
        entry.enabled = widget->EnabledFlag();
        menu.push_back(std::move(entry));
    }
    // A separator left at the end of the menu would separate nothing, so trailing separators are
    // removed.
    while (!menu.empty() && menu.back().kind == MenuItemKind::Separator)
        menu.pop_back();
    return menu;
}

void Toolbar::OpenOverflowMenu(bool fromKeyboard) {
    Window* window = Detail::WindowOf(*this);
    // Nothing opens without a window, or while the row fits and the overflow button is hidden.
    if (!window || !overflowButton_->IsVisible()) return;
    // The items are rebuilt on each open, so the menu follows the current layout and checked
    // states.
    overflowMenu_.items = OverflowItems();
    overflowMenu_.onInvoke = [this](const MenuItem& item) { OnOverflowItem(item); };
    overflowMenu_.ShowBelow(*window, overflowButton_->ScreenBounds(), fromKeyboard);
}

void Toolbar::OnOverflowItem(const MenuItem& item) {
    for (size_t i = 0; i < items_.size(); ++i) {
        // Only a toggle with the chosen id is synced, and only the first one found; any other
        // choice is just reported.
        if (items_[i].kind != ToolbarItemKind::Toggle || items_[i].id != item.id) continue;
        // The toggle follows the menu without reporting: the command is reported once, below.
        syncing_ = true;
        static_cast<ToggleButton*>(entries_[i].widget)->SetChecked(item.checked);
        syncing_ = false;
        break;
    }
    Report(item.id, item.checked);
}

} // namespace Zembra::Widget::Input
