// The menus and toolbar items the window shows, built from states: labels, shortcuts, glyphs, radio
// groups, check marks and enabled states.
#include "app/commands/command_ids.h"
#include "app/commands/command_menus.h"
#include "explorer/favorites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace App;
using Zembra::Explorer::EntryKind;
using Zembra::Explorer::FavoriteList;
using Zembra::Widget::Input::MenuItemKind;
using Zembra::Widget::Input::ToolbarItemKind;

namespace {

// One line per item: "id text [shortcut]" with " off" when disabled, " on" when checked, "-" for a
// separator and "text {...}" for a submenu.
std::wstring Dump(const std::vector<MenuItem>& items) {
    // Items are joined with " | " and submenus recurse, so a whole menu tree compares as one
    // string; submenus show no id, only their text and children.
    std::wstring out;
    for (const MenuItem& item : items) {
        // The separator goes before every item but the first, so an empty list dumps as an empty
        // string.
        if (!out.empty()) out += L" | ";
        if (item.kind == MenuItemKind::Separator) {
            out += L"-";
            continue;
        }
        if (item.kind == MenuItemKind::Submenu) {
            out += item.text + L" {" + Dump(item.children) + L"}";
            continue;
        }
        // Ids are dumped as numbers, which pins the numeric command ids as well as the texts; for
        // example, New tab must be 1001.
        out += std::to_wstring(item.id) + L" " + item.text;
        if (!item.shortcut.empty()) out += L" [" + item.shortcut + L"]";
        if (!item.enabled) out += L" off";
        if (item.checked) out += L" on";
    }
    return out;
}

// Searches depth-first and returns the first item with the id, or null. Submenus and separators
// are never matched on their id. The pointer points into the given vector and is valid only while
// that vector lives.
const MenuItem* Find(const std::vector<MenuItem>& items, int32_t id) {
    for (const MenuItem& item : items) {
        if (item.kind != MenuItemKind::Submenu && item.kind != MenuItemKind::Separator && item.id == id)
            return &item;
        // Every item's children are searched, leaves included; for a leaf the loop simply finds
        // nothing.
        if (const MenuItem* inside = Find(item.children, id)) return inside;
    }
    return nullptr;
}

// Looks only at the given level, not inside nested submenus, and matches the exact text with any
// '&' included.
const MenuItem* FindSubmenu(const std::vector<MenuItem>& items, const std::wstring& text) {
    for (const MenuItem& item : items)
        if (item.kind == MenuItemKind::Submenu && item.text == text) return &item;
    return nullptr;
}

// The baseline state for most tests: an ordinary folder, shown as itself, that may become a
// favorite. Every other field keeps its default, so selection, tabs, panes, clipboard and undo all
// start empty.
CommandState Folder() {
    CommandState s;
    s.location = s.shownLocation = L"C:\\Work";
    s.locationCanBeFavorite = true;
    return s;
}

// Each path is a distinct root folder, so the menus show the names F0, F1 and so on. Later tests
// check that text and use a count of 100 as a full list.
FavoriteList ListOf(int count) {
    FavoriteList list;
    for (int i = 0; i < count; ++i)
        list.Add(L"C:\\F" + std::to_wstring(i));
    return list;
}

TEST(MenuBar, MenusTitlesAndItemsWithShortcutsAndGlyphs) {
    const std::vector<MenuBarEntry> menus = BuildMenus(Folder(), FavoriteList());
    // Exactly six top-level menus, in this order; the View and Favorites menus (indices 2 and 4)
    // are checked in their own tests.
    ASSERT_EQ(menus.size(), 6u);
    const wchar_t* titles[] = {L"&File", L"&Edit", L"&View", L"&Go", L"F&avorites", L"&Help"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(menus[i].title, titles[i]);

    // Under the baseline state, with nothing selected and no other tab or closed tab, the close,
    // reopen and open items are disabled, while creating and window-level items stay enabled.
    EXPECT_EQ(Dump(menus[0].items),
              L"1001 New tab [Ctrl+T] | 1004 Duplicate tab | 1002 Close tab [Ctrl+W] off | "
              L"1003 Reopen closed tab [Ctrl+Shift+T] off | - | 1008 New folder [Ctrl+Shift+N] | - | "
              L"1009 Open [Enter] off | 1010 Open in new tab off | 1011 Open in next pane off | "
              L"1012 Properties [Alt+Enter] | - | 1013 New window [Ctrl+N] | 1014 Exit [Alt+F4]");
    EXPECT_EQ(Dump(menus[1].items),
              L"1065 Undo [Ctrl+Z] off | 1066 Redo [Ctrl+Y] off | - | 1015 Cut [Ctrl+X] off | 1016 Copy "
              L"[Ctrl+C] off | 1017 Paste [Ctrl+V] off | - | "
              L"1018 Rename [F2] off | 1019 Delete [Del] off | - | 1024 Copy to next pane [F7] off | "
              L"1025 Move to next pane [Shift+F7] off | - | 1021 Select all [Ctrl+A] | "
              L"1022 Invert selection [Ctrl+Shift+A] | 1023 Copy path [Ctrl+Shift+C]");
    EXPECT_EQ(
        Dump(menus[3].items),
        L"1029 Back [Alt+Left] off | 1030 Forward [Alt+Right] off | 1031 Up [Alt+Up] | - | 1032 This PC | "
        L"1036 Home folder | 1033 Desktop | 1034 Documents | 1035 Downloads | - | "
        L"1039 Type an address [Ctrl+L] | - | 1006 Next tab [Ctrl+Tab] off | "
        L"1007 Previous tab [Ctrl+Shift+Tab] off | 1037 Next pane [F6] off | "
        L"1038 Previous pane [Shift+F6] off | 1048 Go to the folder tree [Ctrl+0]");
    EXPECT_EQ(Dump(menus[5].items), L"1041 Keyboard shortcuts [F1] | 1042 About ZuviroVodazezu");

    // Each pair ties a command to the icon code point its item must carry, wherever that item sits
    // in the six menus.
    const std::pair<int32_t, uint32_t> glyphs[] = {
        {Cmd::NewTab, 0xE710}, {Cmd::NewFolder, 0xE8F4},  {Cmd::Cut, 0xE8C6},     {Cmd::Copy, 0xE8C8},
        {Cmd::Paste, 0xE77F},  {Cmd::Rename, 0xE8AC},     {Cmd::Delete, 0xE74D},  {Cmd::Refresh, 0xE72C},
        {Cmd::Filter, 0xE71C}, {Cmd::Back, 0xE72B},       {Cmd::Forward, 0xE72A}, {Cmd::Up, 0xE74A},
        {Cmd::ThisPc, 0xE7F8}, {Cmd::AddFavorite, 0xE734}};
    for (const auto& [id, glyph] : glyphs) {
        const MenuItem* item = nullptr;
        // The menus are searched in order, and the search stops at the first menu holding the id.
        for (const MenuBarEntry& menu : menus)
            if (!item) item = Find(menu.items, id);
        // A missing id is fatal for this test and is reported alongside it.
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->icon, glyph) << id;
    }
}

// Every field set here should appear as a radio mark or a check mark in the View menu.
TEST(MenuBar, ViewMenuRadioGroupsAndChecksFollowTheState) {
    CommandState state = Folder();
    state.viewMode = 2;
    state.sortKey = 1;
    state.ascending = false;
    state.layoutIndex = 7;
    state.themeChoice = 1;
    state.treeShown = true;
    state.favoritesBarShown = false;
    state.showHidden = true;
    state.folderSizes = true;
    // The View menu is the third entry.
    const std::vector<MenuItem> view = BuildMenus(state, FavoriteList())[2].items;

    // The Layout submenu is spliced in from its own dump, so this check does not fix its text; the
    // loop below checks it. viewMode 2 marks the third view item, Medium icons. sortKey 1 marks
    // Date modified. ascending false marks Descending, and themeChoice 1 marks Light.
    EXPECT_EQ(
        Dump(view),
        L"2200 Extra large icons [Ctrl+Shift+1] | 2201 Large icons [Ctrl+Shift+2] | "
        L"2202 Medium icons [Ctrl+Shift+3] on | 2203 Small icons [Ctrl+Shift+4] | 2204 Details "
        L"[Ctrl+Shift+6] | "
        L"Sort by {2300 Name | 2301 Date modified on | 2302 Type | 2303 Size | - | 1050 Ascending | "
        L"1051 Descending on} | - | Layout {" +
            Dump(FindSubmenu(view, L"Layout")->children) +
            L"} | 1028 Make panes the same size off | - | 1047 Folder tree [F8] on | "
            L"1059 Favorites bar [Ctrl+Shift+B] | 1026 Show hidden files [Ctrl+H] on | "
            L"1070 Folder sizes on | 1027 Refresh [F5] | "
            L"1040 Filter (with subfolders) [Ctrl+F] | - | Colors {1043 Same as Windows | 1044 Light on | "
            L"1045 Dark}");

    const MenuItem* layouts = FindSubmenu(view, L"Layout");
    ASSERT_NE(layouts, nullptr);
    EXPECT_EQ(layouts->icon, 0xF0E2u);
    // Fifteen layouts, whose ids come from Cmd::Layout(i) in order; only index 7 is checked,
    // matching layoutIndex.
    ASSERT_EQ(layouts->children.size(), 15u);
    EXPECT_EQ(layouts->children[0].text, L"Single pane");
    EXPECT_EQ(layouts->children[14].text, L"12 panes (4 x 3)");
    for (int32_t i = 0; i < 15; ++i) {
        const MenuItem& item = layouts->children[size_t(i)];
        EXPECT_EQ(item.id, Cmd::Layout(i));
        EXPECT_EQ(item.kind, MenuItemKind::Radio);
        EXPECT_EQ(item.group, 1);
        EXPECT_EQ(item.checked, i == 7);
    }
    // Each radio set carries its own group number: layouts 1, colours 2, view modes 3, sort keys 4
    // and sort direction 5. Each set is checked at its first and last member.
    const std::pair<int32_t, int32_t> groups[] = {
        {Cmd::ViewMode(0), 3},   {Cmd::ViewMode(4), 3},    {Cmd::SortKey(0), 4},  {Cmd::SortKey(3), 4},
        {Cmd::SortAscending, 5}, {Cmd::SortDescending, 5}, {Cmd::ThemeSystem, 2}, {Cmd::ThemeDark, 2}};
    for (const auto& [id, group] : groups) {
        const MenuItem* item = Find(view, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->kind, MenuItemKind::Radio) << id;
        EXPECT_EQ(item->group, group) << id;
    }
    // The four on/off options are check items, not radio items.
    for (int32_t id : {Cmd::FolderTree, Cmd::FavoritesBar, Cmd::ShowHidden, Cmd::FolderSizes})
        EXPECT_EQ(Find(view, id)->kind, MenuItemKind::Check) << id;
}

// Menus are built once from the baseline, then updated in place: UpdateCommandStates derives the
// states from the new CommandState, and ApplyCommandStates writes them into the built items.
TEST(MenuBar, CommandStatesUpdateBuiltMenusInPlace) {
    std::vector<MenuBarEntry> menus = BuildMenus(Folder(), FavoriteList());
    CommandState later = Folder();
    later.selectedCount = 1;
    later.tabCount = 3;
    later.visiblePaneCount = 2;
    later.nextPaneLocation = L"D:\\";
    later.viewMode = 0;
    later.showHidden = true;
    later.folderSizes = true;
    later.locationFavoriteIndex = 0;
    ApplyCommandStates(menus, UpdateCommandStates(later));
    // Reads the enabled and checked flags of an id from whichever menu holds it. A missing id
    // records a failure and returns both flags false.
    auto flags = [&](int32_t id) {
        for (const MenuBarEntry& menu : menus)
            if (const MenuItem* item = Find(menu.items, id)) return std::pair{item->enabled, item->checked};
        ADD_FAILURE() << "no item " << id;
        return std::pair{false, false};
    };
    // With one selected item, three tabs and a second visible pane that has a location, these
    // commands enable. RemoveFavorite enables because the location is favorite 0.
    for (int32_t id :
         {Cmd::Rename, Cmd::CloseTab, Cmd::CopyToNextPane, Cmd::EqualizePanes, Cmd::RemoveFavorite})
        EXPECT_TRUE(flags(id).first) << id;
    // The location is already a favorite, so adding it again is disabled.
    EXPECT_FALSE(flags(Cmd::AddFavorite).first);
    // viewMode 0 moves the radio mark onto the first view mode and off the last.
    EXPECT_TRUE(flags(Cmd::ViewMode(0)).second);
    EXPECT_FALSE(flags(Cmd::ViewMode(4)).second);
    EXPECT_TRUE(flags(Cmd::ShowHidden).second);
    EXPECT_TRUE(flags(Cmd::FolderSizes).second);
}

TEST(MenuBar, UndoAndRedoNameTheOperationWhileAvailableAndArePlainOtherwise) {
    struct Case {
        const wchar_t* undoLabel;
        const wchar_t* redoLabel;
        const wchar_t* edit; // the Edit menu's first items
    };
    const Case cases[] = {
        {L"", L"", L"1065 Undo [Ctrl+Z] off | 1066 Redo [Ctrl+Y] off"},
        {L"Undo copy of 3 items", L"", L"1065 Undo copy of 3 items [Ctrl+Z] | 1066 Redo [Ctrl+Y] off"},
        {L"", L"Redo rename", L"1065 Undo [Ctrl+Z] off | 1066 Redo rename [Ctrl+Y]"},
        {L"Undo new folder", L"Redo move of 2 items",
         L"1065 Undo new folder [Ctrl+Z] | 1066 Redo move of 2 items [Ctrl+Y]"},
    };
    // Built with one state and brought up to date with another, as the window does after each
    // operation: the texts follow as the enabled states do.
    std::vector<MenuBarEntry> menus = BuildMenus(Folder(), FavoriteList());
    // One built menu set is reused across all cases. After the second case, the third must bring
    // Undo back to its plain text and disabled state, so the update has to reset labels as well as
    // set them.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "undo '" << c.undoLabel << "', redo '" << c.redoLabel << "'");
        CommandState state = Folder();
        state.undoLabel = c.undoLabel;
        state.redoLabel = c.redoLabel;
        ApplyCommandStates(menus, UpdateCommandStates(state));
        // Only Undo and Redo, the first two Edit items, are compared.
        const std::vector<MenuItem> firstTwo(menus[1].items.begin(), menus[1].items.begin() + 2);
        EXPECT_EQ(Dump(firstTwo), c.edit);
        // A fresh build from the same state must produce the same text as the in-place update.
        const std::vector<MenuItem> fresh = BuildMenus(state, FavoriteList())[1].items;
        EXPECT_EQ(Dump({fresh.begin(), fresh.begin() + 2}), c.edit);
        // Undo and Redo are executable exactly when their label is non-empty.
        EXPECT_EQ(CanExecute(state, Cmd::Undo), *c.undoLabel != 0);
        EXPECT_EQ(CanExecute(state, Cmd::Redo), *c.redoLabel != 0);
    }
}

// With no favorites, the add item is enabled, the remove item is disabled, and a disabled
// placeholder with id 0 stands in for the list.
TEST(FavoritesMenu, WithoutFavorites) {
    EXPECT_EQ(Dump(FavoritesMenuItems(Folder(), FavoriteList())),
              L"1053 Add current folder to favorites [Ctrl+D] | 1054 Remove current folder from favorites "
              L"off | - | "
              L"0 No favorites yet off");
    // A location that cannot become a favorite disables the add item.
    CommandState pc = Folder();
    pc.location = pc.shownLocation = L"::pc";
    pc.locationCanBeFavorite = false;
    EXPECT_FALSE(FavoritesMenuItems(pc, FavoriteList())[0].enabled);
}

TEST(FavoritesMenu, NamesShowAmpersandsLiterallyWithAltShortcuts) {
    FavoriteList favorites;
    ASSERT_TRUE(favorites.Add(L"C:\\Tom & Jerry"));
    ASSERT_TRUE(favorites.Add(L"D:\\R&&D"));
    ASSERT_TRUE(favorites.Add(L"E:\\"));
    CommandState state = Folder();
    state.location = state.shownLocation = L"C:\\Tom & Jerry";
    // The state learns of the favorites before the menu is built. The current folder, the first
    // favorite, therefore counts as one: add is off and remove is on.
    TakeFavorites(state, favorites);
    const std::vector<MenuItem> items = FavoritesMenuItems(state, favorites);
    // Names are the last path component, and a drive root keeps its whole path. Each '&' is
    // doubled, so "Tom & Jerry" becomes "Tom && Jerry" and "R&&D" becomes "R&&&&D". Favorites get
    // Alt+1, Alt+2 and so on in list order. The removal submenu repeats the names without
    // shortcuts.
    EXPECT_EQ(Dump(items), L"1053 Add current folder to favorites [Ctrl+D] off | "
                           L"1054 Remove current folder from favorites | - | 2400 Tom && Jerry [Alt+1] | "
                           L"2401 R&&&&D [Alt+2] | 2402 E:\\ [Alt+3] | - | "
                           L"Remove from favorites {2600 Tom && Jerry | 2601 R&&&&D | 2602 E:\\}");
    EXPECT_EQ(items[3].icon, 0xE8B7u);
    // Doubled, each '&' shows as itself and none is an access key.
    EXPECT_EQ(Zembra::Widget::Input::MenuAccessKey(items[3]), 0);
    EXPECT_EQ(Zembra::Widget::Input::MenuAccessKey(items[4]), 0);
}

// Forty favorites split into levels of 15, 15 and 10, each level after the first sitting in a More
// submenu at the end of the one above.
TEST(FavoritesMenu, MoreThanFifteenGoIntoNestedMoreSubmenus) {
    const FavoriteList favorites = ListOf(40);
    const std::vector<MenuItem> items = FavoritesMenuItems(Folder(), favorites);

    // Add, Remove, separator, 15 favorites, separator, More, separator, Remove from favorites.
    ASSERT_EQ(items.size(), 3u + 15u + 4u);
    // Items 3 to 19: fifteen favorites, a separator and the More submenu, seventeen in all.
    std::vector<MenuItem> level(items.begin() + 3, items.begin() + 20);
    int32_t next = 0;
    // Depth 0 shows favorites 0 to 14, depth 1 shows 15 to 29, and depth 2 shows the last ten, 30
    // to 39, with no More.
    for (int depth = 0; depth < 3; ++depth) {
        const size_t shown = depth < 2 ? 15 : 10;
        for (size_t i = 0; i < shown; ++i, ++next) {
            ASSERT_EQ(level[i].id, Cmd::OpenFavorite(next)) << depth;
            EXPECT_EQ(level[i].text, L"F" + std::to_wstring(next));
            // Only the first nine favorites get an Alt shortcut, Alt+1 to Alt+9; favorite 9 and
            // later get none.
            EXPECT_EQ(level[i].shortcut, next < 9 ? L"Alt+" + std::to_wstring(next + 1) : L"") << next;
        }
        if (depth == 2) {
            EXPECT_EQ(level.size(), 10u);
            break;
        }
        ASSERT_EQ(level.size(), 17u) << depth;
        EXPECT_EQ(level[15].kind, MenuItemKind::Separator);
        ASSERT_EQ(level[16].kind, MenuItemKind::Submenu);
        EXPECT_EQ(level[16].text, L"More");
        level = level[16].children;
    }
    EXPECT_EQ(next, 40);

    // The removal submenu nests the same way, with 17, 17 and 10 children, and its ids run from
    // RemoveFavoriteAt(0) to RemoveFavoriteAt(39).
    const MenuItem& remove = items.back();
    ASSERT_EQ(remove.text, L"Remove from favorites");
    ASSERT_EQ(remove.children.size(), 17u);
    EXPECT_EQ(remove.children[0].id, Cmd::RemoveFavoriteAt(0));
    EXPECT_EQ(remove.children[0].shortcut, L"");
    const MenuItem& more = remove.children[16];
    ASSERT_EQ(more.children.size(), 17u);
    EXPECT_EQ(more.children[0].id, Cmd::RemoveFavoriteAt(15));
    EXPECT_EQ(more.children[16].children.size(), 10u);
    EXPECT_EQ(more.children[16].children[9].id, Cmd::RemoveFavoriteAt(39));

    // Exactly fifteen fit on one level without a More submenu.
    const std::vector<MenuItem> fifteen = FavoritesMenuItems(Folder(), ListOf(15));
    EXPECT_EQ(fifteen.size(), 3u + 15u + 2u);
    EXPECT_EQ(fifteen.back().children.size(), 15u);
}

TEST(Toolbar, ItemsKindsAndStates) {
    std::vector<ToolbarItem> items = BuildToolbar(Folder());
    // Twelve items, two of them separators.
    ASSERT_EQ(items.size(), 12u);
    struct Expected {
        ToolbarItemKind kind;
        int32_t id;
        const wchar_t* text;
        uint32_t icon;
        bool enabled;
    };
    // Under the baseline state, the edit buttons Cut to Delete are disabled because nothing is
    // selected or on the clipboard; the rest are enabled.
    const Expected expected[] = {
        {ToolbarItemKind::Button, Cmd::PickLayout, L"Layout", 0xF0E2, true},
        {ToolbarItemKind::Toggle, Cmd::FolderTree, L"Folder tree", 0xE90C, true},
        {ToolbarItemKind::Button, Cmd::FavoritesDropDown, L"Favorites", 0xE734, true},
        {ToolbarItemKind::Button, Cmd::NewFolder, L"New folder", 0xE8F4, true},
        {ToolbarItemKind::Separator, 0, L"", 0, true},
        {ToolbarItemKind::Button, Cmd::Cut, L"Cut", 0xE8C6, false},
        {ToolbarItemKind::Button, Cmd::Copy, L"Copy", 0xE8C8, false},
        {ToolbarItemKind::Button, Cmd::Paste, L"Paste", 0xE77F, false},
        {ToolbarItemKind::Button, Cmd::Rename, L"Rename", 0xE8AC, false},
        {ToolbarItemKind::Button, Cmd::Delete, L"Delete", 0xE74D, false},
        {ToolbarItemKind::Separator, 0, L"", 0, true},
        {ToolbarItemKind::Toggle, Cmd::ShowHidden, L"Hidden files", 0xE7B3, true},
    };
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].kind, expected[i].kind) << i;
        EXPECT_EQ(items[i].id, expected[i].id) << i;
        EXPECT_EQ(items[i].text, expected[i].text) << i;
        EXPECT_EQ(items[i].icon, expected[i].icon) << i;
        EXPECT_EQ(items[i].enabled, expected[i].enabled) << i;
    }
    EXPECT_EQ(items[0].toolTip, L"Divide the window");
    EXPECT_EQ(items[2].toolTip, L"Open the list of favorites");
    // Only the two drop-down buttons, Layout and Favorites, carry an arrow glyph; others get 0.
    EXPECT_EQ(ToolbarArrowGlyph(Cmd::PickLayout), 0xE70Du);
    EXPECT_EQ(ToolbarArrowGlyph(Cmd::FavoritesDropDown), 0xE70Du);
    EXPECT_EQ(ToolbarArrowGlyph(Cmd::NewFolder), 0u);

    // The toolbar takes the same in-place update as the menus.
    CommandState later = Folder();
    later.selectedCount = 1;
    later.clipboardHasFiles = true;
    later.showHidden = true;
    later.locationFavoriteIndex = 0;
    ApplyCommandStates(items, UpdateCommandStates(later));
    // One selected item plus files on the clipboard enable all five edit buttons, items 5 to 9.
    for (size_t i : {5, 6, 7, 8, 9})
        EXPECT_TRUE(items[i].enabled) << i;
    // The hidden-files toggle follows showHidden. The tree toggle stays unchecked, since treeShown
    // keeps its default here.
    EXPECT_TRUE(items[11].checked);
    EXPECT_FALSE(items[1].checked);
    // When the location is a favorite, the Favorites button switches to a different icon.
    EXPECT_EQ(items[2].icon, 0xE735u);
}

TEST(PaneContextMenu, EmptyArea) {
    // This is the View and Sort part for a default state: Details, Name and Ascending are marked.
    // Context menus show no shortcuts.
    const std::wstring viewAndSort =
        L"View {2200 Extra large icons | 2201 Large icons | 2202 Medium icons | 2203 Small icons | "
        L"2204 Details on} | Sort by {2300 Name on | 2301 Date modified | 2302 Type | 2303 Size | - | "
        L"1050 Ascending on | 1051 Descending} | - | 1027 Refresh";
    // With no targets, the menu acts on the folder itself: new folder, paste, adding the folder to
    // favorites, copy path and properties.
    EXPECT_EQ(Dump(PaneContextMenuItems(Folder(), {}, false, FavoriteList())),
              viewAndSort +
                  L" | - | 1008 New folder | 1017 Paste off | - | 1053 Add to ZuviroVodazezu favorites | "
                  L"1023 Copy path | 1012 Properties");

    // Files on the clipboard enable Paste. A location that is already a favorite gets the remove
    // item 1054 in place of the add item 1053.
    CommandState favorite = Folder();
    favorite.clipboardHasFiles = true;
    favorite.locationFavoriteIndex = 0;
    EXPECT_EQ(Dump(PaneContextMenuItems(favorite, {}, false, FavoriteList())),
              viewAndSort +
                  L" | - | 1008 New folder | 1017 Paste | - | 1054 Remove from ZuviroVodazezu favorites | "
                  L"1023 Copy path | 1012 Properties");

    // With 100 favorites, the add item is left out rather than disabled.
    CommandState full = Folder();
    full.favoriteCount = 100;
    EXPECT_EQ(Dump(PaneContextMenuItems(full, {}, false, FavoriteList())),
              viewAndSort +
                  L" | - | 1008 New folder | 1017 Paste off | - | 1023 Copy path | 1012 Properties");

    // The This PC location, and separately a true third argument, reduce the menu to View and Sort
    // alone.
    CommandState pc = Folder();
    pc.location = pc.shownLocation = L"::pc";
    EXPECT_EQ(Dump(PaneContextMenuItems(pc, {}, false, FavoriteList())), viewAndSort);
    EXPECT_EQ(Dump(PaneContextMenuItems(Folder(), {}, true, FavoriteList())), viewAndSort);
}

TEST(PaneContextMenu, WithTargets) {
    FavoriteList favorites;
    ASSERT_TRUE(favorites.Add(L"C:\\Work\\Kept"));
    CommandState state = Folder();
    state.selectedCount = 1;
    state.visiblePaneCount = 2;
    state.nextPaneLocation = L"D:\\";

    // A single file offers no open items.
    EXPECT_EQ(Dump(PaneContextMenuItems(state, {{L"C:\\Work\\a.txt", EntryKind::File}}, false, favorites)),
              L"1015 Cut | 1016 Copy | 1019 Delete | - | 1023 Copy path | 1012 Properties");
    // A folder target adds open items and its own add item (1055, distinct from 1053, which adds
    // the current folder).
    EXPECT_EQ(Dump(PaneContextMenuItems(state, {{L"C:\\Work\\Sub", EntryKind::Folder}}, false, favorites)),
              L"1010 Open in new tab | 1011 Open in next pane | 1055 Add to ZuviroVodazezu favorites | - | "
              L"1015 Cut | 1016 Copy | 1019 Delete | - | 1023 Copy path | 1012 Properties");
    // A target that is already in the list gets the remove item 1056 instead.
    EXPECT_EQ(
        Dump(PaneContextMenuItems(state, {{L"C:\\Work\\Kept", EntryKind::Folder}}, false, favorites)),
        L"1010 Open in new tab | 1011 Open in next pane | 1056 Remove from ZuviroVodazezu favorites | - | "
        L"1015 Cut | 1016 Copy | 1019 Delete | - | 1023 Copy path | 1012 Properties");

    // Several targets: no open items; one pane: no next pane.
    CommandState two = state;
    two.selectedCount = 2;
    two.visiblePaneCount = 1;
    // Two targets and one pane: only the shared edit items remain.
    EXPECT_EQ(Dump(PaneContextMenuItems(
                  two, {{L"C:\\Work\\Sub", EntryKind::Folder}, {L"C:\\Work\\a.txt", EntryKind::File}}, false,
                  favorites)),
              L"1015 Cut | 1016 Copy | 1019 Delete | - | 1023 Copy path | 1012 Properties");

    // A drive on This PC: no cut, copy, delete or properties.
    CommandState pc = state;
    pc.location = pc.shownLocation = L"::pc";
    EXPECT_EQ(Dump(PaneContextMenuItems(pc, {{L"D:\\", EntryKind::Drive}}, false, favorites)),
              L"1010 Open in new tab | 1011 Open in next pane | 1055 Add to ZuviroVodazezu favorites | - | "
              L"1023 Copy path");
    pc.selectedCount = 2;
    EXPECT_EQ(Dump(PaneContextMenuItems(pc, {{L"C:\\", EntryKind::Drive}, {L"D:\\", EntryKind::Drive}}, false,
                                        favorites)),
              L"- | 1023 Copy path");

    // Search results with one row selected.
    CommandState search = state;
    // A single row in search results adds Open file location at the top.
    search.searchResultsShown = true;
    EXPECT_EQ(
        Dump(PaneContextMenuItems(search, {{L"C:\\Work\\deep\\b.txt", EntryKind::File}}, false, favorites)),
        L"1046 Open file location | - | 1015 Cut | 1016 Copy | 1019 Delete | - | 1023 Copy path | "
        L"1012 Properties");
    // Two rows in search results drop Open file location.
    search.selectedCount = 2;
    EXPECT_EQ(Dump(PaneContextMenuItems(
                  search, {{L"C:\\Work\\b.txt", EntryKind::File}, {L"C:\\Work\\c.txt", EntryKind::File}},
                  false, favorites)),
              L"1015 Cut | 1016 Copy | 1019 Delete | - | 1023 Copy path | 1012 Properties");

    // A full favorites list offers no adding.
    const FavoriteList full = ListOf(100);
    // The guard confirms that all hundred paths were accepted, so the list really is full.
    ASSERT_EQ(full.Count(), 100u);
    EXPECT_EQ(Dump(PaneContextMenuItems(state, {{L"C:\\Work\\Sub", EntryKind::Folder}}, false, full)),
              L"1010 Open in new tab | 1011 Open in next pane | - | 1015 Cut | 1016 Copy | 1019 Delete | - | "
              L"1023 Copy path | 1012 Properties");
}

// Going from (1, 0) to (2, 3) enables Close tab, Close other tabs and Reopen closed tab together.
// With the first argument false, Duplicate tab and both close items are left out.
TEST(TabMenu, EnabledStates) {
    EXPECT_EQ(Dump(TabMenuItems(true, 1, 0)),
              L"1001 New tab [Ctrl+T] | 1004 Duplicate tab | - | 1002 Close tab [Ctrl+W] off | "
              L"1005 Close other tabs off | - | 1003 Reopen closed tab [Ctrl+Shift+T] off");
    EXPECT_EQ(Dump(TabMenuItems(true, 2, 3)), L"1001 New tab [Ctrl+T] | 1004 Duplicate tab | - | 1002 Close "
                                              L"tab [Ctrl+W] | 1005 Close other tabs | - | "
                                              L"1003 Reopen closed tab [Ctrl+Shift+T]");
    EXPECT_EQ(Dump(TabMenuItems(false, 4, 1)),
              L"1001 New tab [Ctrl+T] | - | 1003 Reopen closed tab [Ctrl+Shift+T]");
}

TEST(FolderMenu, PathsFavoritesAndTheBar) {
    FavoriteList favorites;
    for (const wchar_t* path : {L"C:\\A", L"C:\\B", L"C:\\C"})
        ASSERT_TRUE(favorites.Add(path));

    // The This PC entry, with the second argument true, offers only the three open items.
    EXPECT_EQ(Dump(FolderMenuItems(L"::pc", true, favorites, false)),
              L"1009 Open | 1010 Open in new tab | 1011 Open in next pane");
    // An ordinary folder that is not a favorite ends with an add item carrying the favorites
    // glyph.
    const std::vector<MenuItem> add = FolderMenuItems(L"D:\\Music", false, favorites, false);
    EXPECT_EQ(Dump(add), L"1009 Open | 1010 Open in new tab | - | 1023 Copy path | 1012 Properties | - | "
                         L"1055 Add to favorites");
    EXPECT_EQ(add.back().icon, 0xE734u);
    // A full list of 100 drops the add item and its separator.
    EXPECT_EQ(Dump(FolderMenuItems(L"D:\\Music", false, ListOf(100), false)),
              L"1009 Open | 1010 Open in new tab | - | 1023 Copy path | 1012 Properties");

    // A favorite in the tree, and on the bar at each end and in the middle.
    EXPECT_EQ(Dump(FolderMenuItems(L"c:\\b", false, favorites, false)),
              L"1009 Open | 1010 Open in new tab | - | 1023 Copy path | 1012 Properties | - | "
              L"1056 Remove from favorites");
    const std::wstring head =
        L"1009 Open | 1010 Open in new tab | - | 1023 Copy path | 1012 Properties | - | ";
    // With the last argument true, move items appear. Move left is off for the first favorite, and
    // Move right is off for the last.
    EXPECT_EQ(Dump(FolderMenuItems(L"C:\\A", false, favorites, true)),
              head + L"1057 Move left off | 1058 Move right | 1056 Remove from favorites");
    EXPECT_EQ(Dump(FolderMenuItems(L"C:\\B", false, favorites, true)),
              head + L"1057 Move left | 1058 Move right | 1056 Remove from favorites");
    EXPECT_EQ(Dump(FolderMenuItems(L"C:\\C", false, favorites, true)),
              head + L"1057 Move left | 1058 Move right off | 1056 Remove from favorites");
}

} // namespace
