// The toolbar on a bare tree: the overflow split at several widths, its menu's items, and the
// single tab stop.
#include "widget/core/test_widgets.h"
#include "widget/input/button.h"
#include "widget/input/drop_down_button.h"
#include "widget/input/toolbar.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace TestWidgets;
using namespace Zembra::Widget::Input;

namespace {

// Builds one item with its icon set to 0xE700 plus the id, so Back (id 1) gets 0xE701, which the
// overflow menu test reads back.
ToolbarItem Item(ToolbarItemKind kind, int32_t id, std::wstring text, bool showText = false) {
    ToolbarItem item;
    item.kind = kind;
    item.id = id;
    item.text = std::move(text);
    item.icon = 0xE700 + uint32_t(id);
    item.showText = showText;
    return item;
}

// Icon-only buttons are 38 wide, separators 9 (1 and margins of 4).
std::vector<ToolbarItem> Items() {
    // The drop-down carries two commands and the split button one; behind the overflow button each
    // becomes a submenu, encoded -2 by Ids.
    ToolbarItem drop = Item(ToolbarItemKind::DropDown, 5, L"&View");
    drop.menuItems = {MenuItem::Command(51, L"Large"), MenuItem::Command(52, L"Small")};
    ToolbarItem split = Item(ToolbarItemKind::SplitButton, 6, L"&Paste");
    split.menuItems = {MenuItem::Command(61, L"Paste as link")};
    // Wrap starts checked, so invoking it once must report and store false.
    ToolbarItem wrap = Item(ToolbarItemKind::Toggle, 4, L"&Wrap");
    wrap.checked = true;
    // The list order gives the indexes the tests use with ItemWidget and FocusTarget: 0 Back, 1
    // Forward, 2 separator (id 0), 3 Wrap (id 4), 4 View, 5 Paste.
    return {Item(ToolbarItemKind::Button, 1, L"&Back"),
            Item(ToolbarItemKind::Button, 2, L"&Forward"),
            Item(ToolbarItemKind::Separator, 0, L""),
            wrap,
            drop,
            split};
}

struct ToolbarHost {
    ToolbarHost() {
        auto root = std::make_unique<Widget>();
        toolbar = Add<Toolbar>(*root);
        toolbar->SetHorizontalAlignment(Alignment::Start);
        toolbar->SetVerticalAlignment(Alignment::Start);
        toolbar->SetItems(Items());
        // The lambda keeps this, so a ToolbarHost has to stay where it was built; every test holds
        // it as a local.
        toolbar->onCommand = [this](int32_t id, bool checked) { commands.push_back({id, checked}); };
        // before is the widget that has focus ahead of the toolbar in the tab test; the top margin
        // of 100 keeps it below the toolbar's 32-high row.
        before = Add(*root, 10, 10, true);
        before->SetMargin({0, 100, 0, 0});
        before->SetHorizontalAlignment(Alignment::Start);
        before->SetVerticalAlignment(Alignment::Start);
        // The host takes the tree, so the raw toolbar and before pointers stay valid only while
        // host lives.
        host.SetRoot(std::move(root));
        host.UpdateLayout();
    }
    // Sets a fixed width and lays out, taking the extra pass when hiding or showing items left
    // layout dirty; the overflow cases then expect it clean.
    void Width(float w) {
        toolbar->SetWidth(w);
        host.UpdateLayout();
        // Items hidden or shown for the first time ask for one more pass.
        if (host.LayoutDirty()) host.UpdateLayout();
    }
    Host host;
    Toolbar* toolbar;
    Probe* before;
    std::vector<std::pair<int32_t, bool>> commands;
};

// Flattens a menu into ids, with -1 for a separator and -2 for a submenu, the encoding the
// overflow cases use.
std::vector<int32_t> Ids(const std::vector<MenuItem>& items) {
    std::vector<int32_t> ids;
    for (const MenuItem& item : items)
        ids.push_back(item.kind == MenuItemKind::Separator ? -1
                      : item.kind == MenuItemKind::Submenu ? -2
                                                           : item.id);
    return ids;
}

} // namespace

TEST(ToolbarTest, MeasuresItsItemsWithSpacing) {
    ToolbarHost h;
    const float drop = h.toolbar->ItemWidget(4)->DesiredSize().width;
    const float split = h.toolbar->ItemWidget(5)->DesiredSize().width;
    EXPECT_EQ(h.toolbar->ItemWidget(0)->DesiredSize().width, 38);
    EXPECT_EQ(h.toolbar->ItemWidget(2)->DesiredSize().width, 9);
    EXPECT_EQ(split, 38 + 24);
    // Three icon buttons (Back, Forward, Wrap), the separator, View and Paste, plus five gaps of
    // 2: with View at 56 this is 114 + 9 + 56 + 62 + 10 = 251.
    EXPECT_EQ(h.toolbar->DesiredSize().width, 38 * 3 + 9 + drop + split + 5 * 2);
    EXPECT_EQ(h.toolbar->DesiredSize().height, 32);
    // FirstHidden equal to the item count means every item is shown.
    EXPECT_EQ(h.toolbar->FirstHidden(), 6u);
    EXPECT_FALSE(h.toolbar->OverflowButton()->VisibleFlag());
}

TEST(ToolbarTest, ItemsThatDoNotFitGoBehindTheOverflowButtonInOrder) {
    ToolbarHost h;
    // The hand-worked widths in the cases below rely on View measuring 56.
    ASSERT_EQ(h.toolbar->ItemWidget(4)->DesiredSize().width, 56);
    const float full = h.toolbar->DesiredSize().width;
    // The overflow button takes max(2 x 11 + 16, 32) = 38 and one spacing.
    struct Case {
        float width;
        size_t shown;
        std::vector<int32_t> menu; // -1 separator, -2 submenu
    } cases[] = {
        {full, 6, {}},
        {full - 1, 5, {-2}},
        // Five items need 38 * 3 + 9 + 56 + 4 * 2 = 187, plus 40 for the overflow button.
        {227, 5, {-2}},
        {226, 4, {-2, -2}},
        // Back, Forward and the separator fit, but a separator never ends the row.
        {38 * 2 + 9 + 4 + 40, 2, {-1, 4, -2, -2}},
        {38 + 40, 1, {2, -1, 4, -2, -2}},
        {20, 0, {1, 2, -1, 4, -2, -2}},
        {full + 50, 6, {}},
    };
    // For the 129 case: Back, Forward and the separator need 38 * 2 + 9 plus two gaps of 2, and
    // the overflow button 40 more; the separator would end the row, so it is hidden too and leads
    // the menu.
    for (const Case& c : cases) {
        h.Width(c.width);
        EXPECT_EQ(h.toolbar->FirstHidden(), c.shown) << c.width;
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(h.toolbar->ItemWidget(i)->VisibleFlag(), i < c.shown) << c.width << " item " << i;
        Button* overflow = h.toolbar->OverflowButton();
        EXPECT_EQ(overflow->VisibleFlag(), c.shown < 6) << c.width;
        if (c.shown < 6) {
            // The overflow button sits against the right edge, so at width 20, where it cannot
            // fit, its x stops at 0.
            EXPECT_EQ(overflow->Bounds().x, std::max(c.width - 38, 0.0f)) << c.width;
        }
        EXPECT_EQ(Ids(h.toolbar->OverflowItems()), c.menu) << c.width;
        EXPECT_FALSE(h.host.LayoutDirty()) << c.width;
    }
    // Shown items stand in order from the left with spacing 2.
    h.Width(full);
    float x = 0;
    for (size_t i = 0; i < 6; ++i) {
        const Rect b = h.toolbar->ItemWidget(i)->Bounds();
        // The separator's box starts 4 past its slot because of its left margin.
        EXPECT_EQ(b.x - (i == 2 ? 4 : 0), x) << i;
        x += h.toolbar->ItemWidget(i)->DesiredSize().width + 2;
    }
}

TEST(ToolbarTest, TheOverflowMenuMirrorsTheHiddenItems) {
    ToolbarHost h;
    // Forward is disabled before everything is hidden, so the menu must copy the enabled state.
    h.toolbar->ItemWidget(1)->SetEnabled(false);
    h.Width(20);
    std::vector<MenuItem> menu = h.toolbar->OverflowItems();
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_EQ(menu[0].kind, MenuItemKind::Command);
    EXPECT_EQ(menu[0].text, L"&Back");
    EXPECT_EQ(menu[0].icon, 0xE701u);
    EXPECT_FALSE(menu[1].enabled);
    // Wrap, a toggle, appears as a check item carrying its checked state.
    EXPECT_EQ(menu[3].kind, MenuItemKind::Check);
    EXPECT_TRUE(menu[3].checked);
    EXPECT_EQ(menu[4].children.size(), 2u);
    // The split button's own command comes first in its submenu.
    ASSERT_EQ(menu[5].children.size(), 2u);
    EXPECT_EQ(menu[5].children[0].id, 6);
    EXPECT_EQ(menu[5].children[1].id, 61);
}

TEST(ToolbarTest, ButtonsReportTheirCommands) {
    ToolbarHost h;
    h.toolbar->ItemWidget(0)->Invoke();
    // Invoking the checked toggle flips it, so it reports false and Items() shows the new state.
    static_cast<ToggleButton*>(h.toolbar->ItemWidget(3))->Invoke();
    // Only the split button's main part is invoked, which reports the item's own id 6.
    static_cast<SplitButton*>(h.toolbar->ItemWidget(5))->Main()->Invoke();
    EXPECT_EQ(h.commands, (std::vector<std::pair<int32_t, bool>>{{1, false}, {4, false}, {6, false}}));
    EXPECT_FALSE(h.toolbar->Items()[3].checked);
    // The accessible name and tool tip drop the & marker from the text "&Back".
    EXPECT_EQ(h.toolbar->ItemWidget(0)->AccessibleName(), L"Back");
    EXPECT_EQ(h.toolbar->ItemWidget(0)->ToolTipText(), L"Back");
}

TEST(ToolbarTest, HoldsOneTabStopThatRovesWithFocus) {
    ToolbarHost h;
    auto key = [&](uint32_t k, uint8_t modifiers = 0) { h.host.KeyDown({k, 0, modifiers}); };
    h.before->Focus(FocusReason::Keyboard);
    key(VK_TAB);
    EXPECT_EQ(h.host.Focused(), h.toolbar->FocusTarget(0));
    key(VK_RIGHT);
    EXPECT_EQ(h.host.Focused(), h.toolbar->FocusTarget(1));
    key(VK_RIGHT);
    // FocusTarget(2) is the separator, so Right from Forward goes straight to Wrap.
    EXPECT_EQ(h.host.Focused(), h.toolbar->FocusTarget(3)) << "the separator is skipped";
    // Tab leaves the row at once; coming back lands on the remembered button.
    key(VK_TAB);
    EXPECT_EQ(h.host.Focused(), h.before);
    // Shift+Tab from before returns to the toolbar's remembered button, not its first one.
    key(VK_TAB, Modifiers::Shift);
    EXPECT_EQ(h.host.Focused(), h.toolbar->FocusTarget(3));
    // A disabled current button hands the stop to the first usable one.
    h.before->Focus(FocusReason::Keyboard);
    h.toolbar->ItemWidget(3)->SetEnabled(false);
    h.toolbar->ItemWidget(0)->SetEnabled(false);
    // Disabling the current button (Wrap) and Back, then laying out with every item shown, must
    // move the stop to Forward, the first enabled one.
    h.Width(h.toolbar->DesiredSize().width + 1);
    EXPECT_EQ(h.toolbar->Current(), h.toolbar->FocusTarget(1));
    int stops = 0;
    for (size_t i = 0; i < 6; ++i)
        if (Widget* f = h.toolbar->FocusTarget(i)) stops += f->IsTabStop();
    EXPECT_EQ(stops, 1);
    // Hidden behind the overflow button, the stop moves to a shown button or the overflow button.
    h.Width(20);
    EXPECT_EQ(h.toolbar->Current(), h.toolbar->OverflowButton());
}
