// The window's command table: every command the menus, the toolbar, the favorites menu and the
// shortcuts can send has a handler, and generated commands beyond their range have none.
#include "app/commands/command_ids.h"
#include "app/commands/command_menus.h"
#include "app/commands/shortcuts.h"
#include "app/window/window_commands.h"
#include "explorer/favorites.h"
#include "widget/core/widget.h"

#include <gtest/gtest.h>

#include <set>

using namespace App;

namespace {

// Adds the id of every leaf item that is not a separator and not Cmd::None; submenu headers are
// left out, but the recursion runs for every item, so their children are still visited at any
// depth.
void CollectIds(const std::vector<MenuItem>& items, std::set<int32_t>& ids) {
    for (const MenuItem& item : items) {
        if (item.kind != Zembra::Widget::Input::MenuItemKind::Separator && item.children.empty() &&
            item.id != Cmd::None)
            ids.insert(item.id);
        CollectIds(item.children, ids);
    }
}

} // namespace

TEST(WindowCommands, EveryCommandTheWindowOffersHasAHandler) {
    Zembra::Explorer::FavoriteList favorites;
    for (const wchar_t* path : {L"C:\\a", L"C:\\b", L"C:\\c"})
        favorites.Add(path);
    // The same count feeds CommandForKey and Handles, so favorite commands are generated and
    // checked against one range.
    const int favoriteCount = int(favorites.Count());
    ASSERT_EQ(favoriteCount, 3);
    // Nonzero tabs, panes and selection give the builders a state that is not empty, so any items
    // offered only in such a state are collected too.
    CommandState state;
    state.location = L"C:\\a";
    state.shownLocation = L"C:\\a";
    state.tabCount = 2;
    state.visiblePaneCount = 2;
    state.selectedCount = 1;
    TakeFavorites(state, favorites);

    std::set<int32_t> ids;
    for (const MenuBarEntry& menu : BuildMenus(state, favorites))
        CollectIds(menu.items, ids);
    CollectIds(FavoritesMenuItems(state, favorites), ids);
    for (const ToolbarItem& item : BuildToolbar(state))
        if (item.id != Cmd::None) ids.insert(item.id);
    // No modifiers, Ctrl, Shift, Alt and Ctrl+Shift; the cast is needed because the bitwise or
    // yields an int. No other combination is probed.
    const uint8_t modifierSets[] = {0, Zembra::Widget::Modifiers::Ctrl, Zembra::Widget::Modifiers::Shift,
                                    Zembra::Widget::Modifiers::Alt,
                                    uint8_t(Zembra::Widget::Modifiers::Ctrl | Zembra::Widget::Modifiers::Shift)};
    // 255 keys times five modifier sets gives 1275 lookups; key 0 is skipped, and only results of
    // kind Command carry an id to collect.
    for (uint32_t key = 1; key < 256; ++key)
        for (uint8_t modifiers : modifierSets)
            if (const Shortcut s = CommandForKey(key, modifiers, favoriteCount); s.kind == ShortcutKind::Command)
                ids.insert(s.command);
    // A sanity floor: the lists above really gave ids, generated ones among them.
    ASSERT_GT(ids.size(), 60u);
    // With three favorites, index 2 is the last one, so its presence shows the favorite commands
    // were generated up to their end.
    ASSERT_TRUE(ids.count(Cmd::OpenFavorite(2)));

    for (int32_t id : ids) {
        // Exit closes the window before any handler could run.
        if (id == Cmd::Exit) continue;
        EXPECT_TRUE(WindowCommands::Handles(id, favoriteCount)) << "no handler for command " << id;
    }
}

// Each pair sets the last valid argument beside the first invalid one: OpenFavorite(2) passes with
// three favorites and OpenFavorite(3) fails, RemoveFavoriteAt(0) fails once no favorites are left,
// and LayoutBase - 1 sits just below Layout(0). Commands that do not depend on favorites are
// checked with a count of 0.
TEST(WindowCommands, AGeneratedCommandBeyondItsRangeHasNoHandler) {
    struct Case {
        int32_t command;
        int favorites;
        bool handled;
    };
    const Case cases[] = {
        {Cmd::OpenFavorite(2), 3, true},   {Cmd::OpenFavorite(3), 3, false},
        {Cmd::RemoveFavoriteAt(0), 1, true}, {Cmd::RemoveFavoriteAt(0), 0, false},
        {Cmd::ActivatePane(11), 0, true},  {Cmd::ActivatePane(12), 0, false},
        {Cmd::ViewMode(4), 0, true},       {Cmd::ViewMode(5), 0, false},
        {Cmd::SortKey(3), 0, true},        {Cmd::SortKey(4), 0, false},
        {Cmd::Layout(0), 0, true},         {Cmd::LayoutBase - 1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowCommands::Handles(c.command, c.favorites), c.handled)
            << "command " << c.command << " with " << c.favorites << " favorites";
}
