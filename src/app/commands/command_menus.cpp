/*
 * Builds the main window's menu bar, Favorites menu, toolbar and pane, tab and folder context
 * menus as item lists from a CommandState snapshot and a FavoriteList. Labels come from
 * string-table texts of the form "label\tshortcut", which the small builders either split into
 * label and shortcut or cut down to the label. BuildMenus and BuildToolbar build their items first
 * and then run ApplyCommandStates with the output of UpdateCommandStates. Enabled, checked and
 * text values for the ids that output names therefore replace the values set while building.
 * Favorites are capped at FavoriteRangeSize ids and paged by FavoriteLevel into nested "More"
 * submenus of FavoritesPerLevel items each.
 */
#include "app/commands/command_menus.h"

#include "app/commands/command_ids.h"
#include "app/commands/glyphs.h"
#include "app/panes/pane_layouts.h"
#include "explorer/favorites.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"

#include <algorithm>

namespace App {

namespace Ex = Zembra::Explorer;
using Zembra::Widget::Input::MenuItemKind;
using Zembra::Widget::Input::ToolbarItemKind;

namespace {

// A table text is "label\tshortcut"; a menu item keeps the two apart.
std::pair<std::wstring, std::wstring> SplitMenuText(Str id) {
    // For a text such as "Cut\tCtrl+X", tab is 3, so the label is "Cut" and the shortcut is
    // "Ctrl+X".
    std::wstring_view text = Text(id);
    const size_t tab = text.find(L'\t');
    // A text with no tab becomes the whole label with an empty shortcut.
    if (tab == std::wstring_view::npos) return {std::wstring(text), {}};
    // The +1 skips the tab itself, so a text ending in a tab gives an empty shortcut.
    return {std::wstring(text.substr(0, tab)), std::wstring(text.substr(tab + 1))};
}

// An item with the label and shortcut of the table text.
MenuItem Item(int32_t id, Str text, uint32_t icon = 0) {
    auto [label, shortcut] = SplitMenuText(text);
    return MenuItem::Command(id, std::move(label), std::move(shortcut), icon);
}

// An item with the label only: context menus show no shortcuts unless they say so.
MenuItem Bare(int32_t id, Str text, uint32_t icon = 0) {
    // TextBeforeTab drops everything from the tab on, so the table's shortcut never reaches the
    // item.
    return MenuItem::Command(id, TextBeforeTab(text), {}, icon);
}

// The initial check mark comes from the caller; inside BuildMenus it is set again from menuChecked
// when the id is listed there.
MenuItem Check(int32_t id, Str text, bool checked) {
    auto [label, shortcut] = SplitMenuText(text);
    return MenuItem::Check(id, std::move(label), checked, std::move(shortcut));
}

// Items that share a group number form one radio set, so each constant below must stay distinct or
// two sets would merge.
MenuItem Radio(int32_t id, std::wstring label, std::wstring shortcut, bool checked, int32_t group) {
    return MenuItem::Radio(id, std::move(label), checked, group, std::move(shortcut));
}

// Takes the item by value and returns the changed copy, so a builder call can be wrapped inline.
MenuItem Enabled(MenuItem item, bool enabled) {
    item.enabled = enabled;
    return item;
}

// Radio groups of the menus.
constexpr int32_t LayoutGroup = 1;
constexpr int32_t ThemeGroup = 2;
constexpr int32_t ViewModeGroup = 3;
constexpr int32_t SortKeyGroup = 4;
constexpr int32_t DirectionGroup = 5;

// Indexed by view-mode index, so the order must match Cmd::ViewMode(i) and the values of
// state.viewMode.
constexpr Str ViewModeTexts[Cmd::ViewModeCount] = {Str::ExtraLargeIconsMenu, Str::LargeIconsMenu,
                                                   Str::MediumIconsMenu, Str::SmallIconsMenu,
                                                   Str::DetailsMenu};
// Indexed by sort-key index in the order of Cmd::SortKey(i) and state.sortKey.
constexpr Str SortKeyTexts[Cmd::SortKeyCount] = {Str::Name, Str::DateModified, Str::Type, Str::Size};

// The View menu passes true and keeps the shortcuts; the empty-area pane menu passes false and
// gets an empty shortcut for each mode.
void AddViewModes(std::vector<MenuItem>& items, const CommandState& state, bool withShortcuts) {
    for (int32_t i = 0; i < Cmd::ViewModeCount; ++i) {
        auto [label, shortcut] = SplitMenuText(ViewModeTexts[i]);
        items.push_back(Radio(Cmd::ViewMode(i), std::move(label), withShortcuts ? std::move(shortcut) : L"",
                              i == state.viewMode, ViewModeGroup));
    }
}

// Sort keys and direction are in separate groups, so one key and one direction are checked at
// once; with ascending true, Ascending is checked and Descending is not.
std::vector<MenuItem> SortItems(const CommandState& state) {
    std::vector<MenuItem> items;
    for (int32_t i = 0; i < Cmd::SortKeyCount; ++i)
        items.push_back(Radio(Cmd::SortKey(i), Text(SortKeyTexts[i]), {}, i == state.sortKey, SortKeyGroup));
    items.push_back(MenuItem::Separator());
    items.push_back(Radio(Cmd::SortAscending, Text(Str::Ascending), {}, state.ascending, DirectionGroup));
    items.push_back(Radio(Cmd::SortDescending, Text(Str::Descending), {}, !state.ascending, DirectionGroup));
    return items;
}

// Static list: enabled states come only from ApplyCommandStates in BuildMenus.
std::vector<MenuItem> FileMenu() {
    return {Item(Cmd::NewTab, Str::NewTabMenu, Glyph::Add),
            Item(Cmd::DuplicateTab, Str::DuplicateTab),
            Item(Cmd::CloseTab, Str::CloseTabMenu),
            Item(Cmd::ReopenClosedTab, Str::ReopenClosedTabMenu),
            MenuItem::Separator(),
            Item(Cmd::NewFolder, Str::NewFolderMenu, Glyph::NewFolder),
            MenuItem::Separator(),
            Item(Cmd::Open, Str::OpenMenu),
            Item(Cmd::OpenInNewTab, Str::OpenInNewTab),
            Item(Cmd::OpenInNextPane, Str::OpenInNextPane),
            Item(Cmd::Properties, Str::PropertiesMenu),
            MenuItem::Separator(),
            Item(Cmd::NewWindow, Str::NewWindowMenu),
            Item(Cmd::Exit, Str::ExitMenu)};
}

std::vector<MenuItem> EditMenu() {
    return {Item(Cmd::Undo, Str::UndoMenu),
            Item(Cmd::Redo, Str::RedoMenu),
            MenuItem::Separator(),
            Item(Cmd::Cut, Str::CutMenu, Glyph::Cut),
            Item(Cmd::Copy, Str::CopyMenu, Glyph::Copy),
            Item(Cmd::Paste, Str::PasteMenu, Glyph::Paste),
            MenuItem::Separator(),
            Item(Cmd::Rename, Str::RenameMenu, Glyph::Rename),
            Item(Cmd::Delete, Str::DeleteMenu, Glyph::Delete),
            MenuItem::Separator(),
            Item(Cmd::CopyToNextPane, Str::CopyToNextPaneMenu),
            Item(Cmd::MoveToNextPane, Str::MoveToNextPaneMenu),
            MenuItem::Separator(),
            Item(Cmd::SelectAll, Str::SelectAllMenu),
            Item(Cmd::InvertSelection, Str::InvertSelectionMenu),
            Item(Cmd::CopyPath, Str::CopyPathMenu)};
}

// Check marks are taken from the state here and set again to the same values by ApplyCommandStates
// in BuildMenus.
std::vector<MenuItem> ViewMenu(const CommandState& state) {
    std::vector<MenuItem> items;
    AddViewModes(items, state, true);
    items.push_back(MenuItem::Submenu(Text(Str::SortBy), SortItems(state)));
    items.push_back(MenuItem::Separator());
    std::vector<MenuItem> layouts;
    // The layout count is read at build time, so the ids run from Cmd::Layout(0) to
    // Cmd::Layout(count - 1) and match the range OutOfRange accepts.
    const int32_t layoutCount = int32_t(AllLayouts().size());
    for (int32_t i = 0; i < layoutCount; ++i)
        layouts.push_back(Radio(Cmd::Layout(i), LayoutName(i), {}, i == state.layoutIndex, LayoutGroup));
    items.push_back(MenuItem::Submenu(Text(Str::Layout), std::move(layouts), Glyph::Layout));
    items.push_back(Item(Cmd::EqualizePanes, Str::EqualPaneSizes));
    items.push_back(MenuItem::Separator());
    items.push_back(Check(Cmd::FolderTree, Str::FolderTreeMenu, state.treeShown));
    items.push_back(Check(Cmd::FavoritesBar, Str::FavoritesBarMenu, state.favoritesBarShown));
    items.push_back(Check(Cmd::ShowHidden, Str::ShowHiddenFilesMenu, state.showHidden));
    items.push_back(Check(Cmd::FolderSizes, Str::FolderSizesMenu, state.folderSizes));
    items.push_back(Item(Cmd::Refresh, Str::RefreshMenu, Glyph::Refresh));
    items.push_back(Item(Cmd::Filter, Str::FilterMenu, Glyph::Filter));
    items.push_back(MenuItem::Separator());
    // themeChoice 0, 1 and 2 check System, Light and Dark; any other value leaves no theme
    // checked.
    items.push_back(MenuItem::Submenu(
        Text(Str::Colors),
        {Radio(Cmd::ThemeSystem, Text(Str::SameAsWindows), {}, state.themeChoice == 0, ThemeGroup),
         Radio(Cmd::ThemeLight, Text(Str::Light), {}, state.themeChoice == 1, ThemeGroup),
         Radio(Cmd::ThemeDark, Text(Str::Dark), {}, state.themeChoice == 2, ThemeGroup)}));
    return items;
}

// Static list; Back, Forward, Up and the pane and tab moves are enabled later from menuEnabled.
std::vector<MenuItem> GoMenu() {
    return {Item(Cmd::Back, Str::BackMenu, Glyph::Back),
            Item(Cmd::Forward, Str::ForwardMenu, Glyph::Forward),
            Item(Cmd::Up, Str::UpMenu, Glyph::Up),
            MenuItem::Separator(),
            Item(Cmd::ThisPc, Str::ThisPcPlace, Glyph::ThisPc),
            Item(Cmd::HomeFolder, Str::HomeFolder),
            Item(Cmd::Desktop, Str::Desktop),
            Item(Cmd::Documents, Str::Documents),
            Item(Cmd::Downloads, Str::Downloads),
            MenuItem::Separator(),
            Item(Cmd::TypeAddress, Str::TypeAddressMenu),
            MenuItem::Separator(),
            Item(Cmd::NextTab, Str::NextTabMenu),
            Item(Cmd::PreviousTab, Str::PreviousTabMenu),
            Item(Cmd::NextPane, Str::NextPaneMenu),
            Item(Cmd::PreviousPane, Str::PreviousPaneMenu),
            Item(Cmd::GoToFolderTree, Str::GoToFolderTreeMenu)};
}

std::vector<MenuItem> HelpMenu() {
    return {Item(Cmd::KeyboardShortcuts, Str::KeyboardShortcutsMenu), Item(Cmd::About, Str::AboutMenu)};
}

// Items from first on, at most FavoritesPerLevel of them, with the rest in a "More" submenu nested
// the same way.
std::vector<MenuItem> FavoriteLevel(const std::vector<MenuItem>& all, size_t first) {
    // Recurses once per page, each time from end, so the result nests one "More" submenu per
    // further page.
    std::vector<MenuItem> level;
    // With 40 items and 15 per level: this level takes 0..14, its "More" takes 15..29, and that
    // one's "More" takes 30..39. A first at or past the end gives an empty list.
    const size_t end = std::min(all.size(), first + FavoritesPerLevel);
    for (size_t i = first; i < end; ++i)
        level.push_back(all[i]);
    // The submenu is added only when items remain, so 30 items give exactly two levels and no
    // empty "More".
    if (end < all.size()) {
        level.push_back(MenuItem::Separator());
        level.push_back(MenuItem::Submenu(Text(Str::More), FavoriteLevel(all, end)));
    }
    return level;
}

// Submenus take no flags themselves and only pass them down to their children; for every list the
// last entry matching the id wins.
void ApplyFlags(MenuItem& item, const CommandStates& states) {
    if (item.kind == MenuItemKind::Submenu) {
        for (MenuItem& child : item.children)
            ApplyFlags(child, states);
        return;
    }
    // Cmd::None is skipped so the disabled "no favorites" placeholder keeps its state whatever the
    // lists contain.
    if (item.kind == MenuItemKind::Separator || item.id == Cmd::None) return;
    // Ids absent from the list keep the enabled value they were built with.
    for (const CommandFlag& flag : states.menuEnabled)
        if (flag.id == item.id) item.enabled = flag.on;
    for (const CommandText& text : states.menuTexts)
        if (text.id == item.id) item.text = text.text;
    // Check marks are applied only to Check and Radio items, even if a plain command's id appears
    // in menuChecked.
    if (item.kind == MenuItemKind::Check || item.kind == MenuItemKind::Radio)
        for (const CommandFlag& flag : states.menuChecked)
            if (flag.id == item.id) item.checked = flag.on;
}

// Checks the path against CanAdd and the entry limit only, not whether the path is already a
// favorite; callers test IndexOf before this.
bool CanAddFavorite(const Ex::FavoriteList& favorites, std::wstring_view path) {
    return Ex::FavoriteList::CanAdd(path) && favorites.Count() < Ex::FavoriteList::MaxEntries;
}

} // namespace

bool IsFolderOrDrive(const MenuTarget& target) {
    return target.kind == Ex::EntryKind::Folder || target.kind == Ex::EntryKind::Drive;
}

// Each '&' is doubled, so "A&B" becomes "A&&B"; reserve covers the input size and the string grows
// for each '&'.
std::wstring LiteralMenuText(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        out += c;
        if (c == L'&') out += L'&';
    }
    return out;
}

// The enabled states set here matter where this list is shown on its own; in BuildMenus they are
// set again, since both ids are in MenuEnabledCommands.
std::vector<MenuItem> FavoritesMenuItems(const CommandState& state, const Ex::FavoriteList& favorites) {
    std::vector<MenuItem> items;
    items.push_back(Enabled(Item(Cmd::AddFavorite, Str::AddToFavoritesMenu, Glyph::StarOutline),
                            CanExecute(state, Cmd::AddFavorite)));
    items.push_back(Enabled(Item(Cmd::RemoveFavorite, Str::RemoveCurrentFromFavorites),
                            CanExecute(state, Cmd::RemoveFavorite)));
    items.push_back(MenuItem::Separator());
    // An empty list gives only the disabled placeholder, with no remove submenu.
    if (favorites.Count() == 0) {
        items.push_back(Enabled(MenuItem::Command(Cmd::None, Text(Str::NoFavoritesYet)), false));
        return items;
    }
    const std::vector<std::wstring> labels = Ex::FavoriteLabels(favorites);
    std::vector<MenuItem> open, remove;
    // The cap keeps OpenFavorite(i) and RemoveFavoriteAt(i) inside their id ranges; i is both the
    // list position and the id offset.
    for (size_t i = 0; i < labels.size() && int32_t(i) < Cmd::FavoriteRangeSize; ++i) {
        const std::wstring text = LiteralMenuText(labels[i]);
        // Only the first nine favorites get a shortcut: i = 0 gives "Alt+1", i = 8 gives "Alt+9",
        // and i = 9 onwards gets none.
        const std::wstring shortcut = i < 9 ? L"Alt+" + std::to_wstring(i + 1) : std::wstring();
        open.push_back(MenuItem::Command(Cmd::OpenFavorite(int32_t(i)), text, shortcut, Glyph::Favorite));
        // Remove items reuse the escaped label with no shortcut or glyph.
        remove.push_back(MenuItem::Command(Cmd::RemoveFavoriteAt(int32_t(i)), text));
    }
    for (MenuItem& item : FavoriteLevel(open, 0))
        items.push_back(std::move(item));
    items.push_back(MenuItem::Separator());
    // The remove list is paged the same way, so its levels line up with the open list.
    items.push_back(MenuItem::Submenu(Text(Str::RemoveFromFavorites), FavoriteLevel(remove, 0)));
    return items;
}

// A negative firstHidden is treated as 0. Ids and shortcuts keep the absolute index: with
// firstHidden 5, the first item is OpenFavorite(5) with "Alt+6". Paging counts from the first
// hidden item.
std::vector<MenuItem> FavoritesOverflowItems(const Ex::FavoriteList& favorites, int firstHidden) {
    const std::vector<std::wstring> labels = Ex::FavoriteLabels(favorites);
    std::vector<MenuItem> open;
    for (size_t i = size_t(std::max(firstHidden, 0)); i < labels.size() && int32_t(i) < Cmd::FavoriteRangeSize;
         ++i) {
        const std::wstring shortcut = i < 9 ? L"Alt+" + std::to_wstring(i + 1) : std::wstring();
        open.push_back(MenuItem::Command(Cmd::OpenFavorite(int32_t(i)), LiteralMenuText(labels[i]), shortcut,
                                         Glyph::Favorite));
    }
    return FavoriteLevel(open, 0);
}

// No ApplyCommandStates runs here, so the enabled and checked values are the build-time ones from
// the state.
std::vector<MenuItem> FavoritesBarMenuItems(const CommandState& state) {
    std::vector<MenuItem> items;
    items.push_back(Enabled(Bare(Cmd::AddFavorite, Str::AddToFavoritesMenu, Glyph::StarOutline),
                            CanExecute(state, Cmd::AddFavorite)));
    items.push_back(MenuItem::Separator());
    items.push_back(Check(Cmd::FavoritesBar, Str::FavoritesBarMenu, state.favoritesBarShown));
    return items;
}

// Each submenu is built first and flags are applied last, so listed ids take their values from
// UpdateCommandStates, including the Undo and Redo texts.
std::vector<MenuBarEntry> BuildMenus(const CommandState& state, const Ex::FavoriteList& favorites) {
    std::vector<MenuBarEntry> menus;
    menus.push_back({Text(Str::FileMenuBar), FileMenu()});
    menus.push_back({Text(Str::EditMenuBar), EditMenu()});
    menus.push_back({Text(Str::ViewMenuBar), ViewMenu(state)});
    menus.push_back({Text(Str::GoMenuBar), GoMenu()});
    menus.push_back({Text(Str::FavoritesMenuBar), FavoritesMenuItems(state, favorites)});
    menus.push_back({Text(Str::HelpMenuBar), HelpMenu()});
    ApplyCommandStates(menus, UpdateCommandStates(state));
    return menus;
}

std::vector<ToolbarItem> BuildToolbar(const CommandState& state) {
    // Kind defaults to Button; Toggle is used for the buttons whose pressed state comes from
    // toolbarChecked.
    auto button = [](int32_t id, Str text, uint32_t icon, ToolbarItemKind kind = ToolbarItemKind::Button) {
        ToolbarItem item;
        item.kind = kind;
        item.id = id;
        item.text = Text(text);
        item.icon = icon;
        return item;
    };
    ToolbarItem separator;
    separator.kind = ToolbarItemKind::Separator;

    std::vector<ToolbarItem> items;
    items.push_back(button(Cmd::PickLayout, Str::LayoutTip, Glyph::Layout));
    // back() is the button just pushed; only the layout and favorites buttons get a separate
    // tooltip.
    items.back().toolTip = Text(Str::DivideWindow);
    items.push_back(button(Cmd::FolderTree, Str::FolderTree, Glyph::FolderTree, ToolbarItemKind::Toggle));
    items.push_back(button(Cmd::FavoritesDropDown, Str::Favorites, Glyph::StarOutline));
    items.back().toolTip = Text(Str::OpenTheListOfFavorites);
    items.push_back(button(Cmd::NewFolder, Str::NewFolder, Glyph::NewFolder));
    items.push_back(separator);
    items.push_back(button(Cmd::Cut, Str::Cut, Glyph::Cut));
    items.push_back(button(Cmd::Copy, Str::Copy, Glyph::Copy));
    items.push_back(button(Cmd::Paste, Str::Paste, Glyph::Paste));
    items.push_back(button(Cmd::Rename, Str::Rename, Glyph::Rename));
    items.push_back(button(Cmd::Delete, Str::Delete, Glyph::Delete));
    items.push_back(separator);
    items.push_back(button(Cmd::ShowHidden, Str::HiddenFiles, Glyph::HiddenFiles, ToolbarItemKind::Toggle));
    // Only the ids in toolbarEnabled and toolbarChecked and the favorites button's glyph change
    // here.
    ApplyCommandStates(items, UpdateCommandStates(state));
    return items;
}

uint32_t ToolbarArrowGlyph(int32_t command) {
    // Only the two buttons that open something of their own get the arrow; every other command
    // gets 0.
    return command == Cmd::PickLayout || command == Cmd::FavoritesDropDown ? Glyph::DropDownArrow : 0;
}

void ApplyCommandStates(std::vector<MenuItem>& items, const CommandStates& states) {
    for (MenuItem& item : items)
        ApplyFlags(item, states);
}

void ApplyCommandStates(std::vector<MenuBarEntry>& menus, const CommandStates& states) {
    for (MenuBarEntry& menu : menus)
        ApplyCommandStates(menu.items, states);
}

// For every toolbar item, enabled is set from toolbarEnabled; checked is set only on Toggle items;
// the favorites button's icon is replaced only by a nonzero favoritesGlyph.
void ApplyCommandStates(std::vector<ToolbarItem>& items, const CommandStates& states) {
    for (ToolbarItem& item : items) {
        for (const CommandFlag& flag : states.toolbarEnabled)
            if (flag.id == item.id) item.enabled = flag.on;
        if (item.kind == ToolbarItemKind::Toggle)
            for (const CommandFlag& flag : states.toolbarChecked)
                if (flag.id == item.id) item.checked = flag.on;
        if (item.id == Cmd::FavoritesDropDown && states.favoritesGlyph != 0)
            item.icon = states.favoritesGlyph;
    }
}

// No ApplyCommandStates runs here, so each entry is either left out or has its enabled state set
// by these rules as it is built.
std::vector<MenuItem> PaneContextMenuItems(const CommandState& state, const std::vector<MenuTarget>& targets,
                                           bool listingError, const Ex::FavoriteList& favorites) {
    std::vector<MenuItem> items;
    // The empty area: view and sort choices and Refresh always, and folder commands only for a
    // real folder listed without error.
    if (targets.empty()) {
        std::vector<MenuItem> views;
        AddViewModes(views, state, false);
        items.push_back(MenuItem::Submenu(Text(Str::ViewLabel), std::move(views)));
        items.push_back(MenuItem::Submenu(Text(Str::SortBy), SortItems(state)));
        items.push_back(MenuItem::Separator());
        items.push_back(Bare(Cmd::Refresh, Str::RefreshMenu));
        if (state.location != Ex::ThisPcLocation && !listingError) {
            items.push_back(MenuItem::Separator());
            items.push_back(Bare(Cmd::NewFolder, Str::NewFolderMenu));
            items.push_back(Enabled(Bare(Cmd::Paste, Str::PasteMenu), state.clipboardHasFiles));
            items.push_back(MenuItem::Separator());
            // A current favorite offers removal; otherwise adding is offered only when CanExecute
            // allows it, so a location that cannot be added gets neither entry.
            if (state.locationFavoriteIndex >= 0)
                items.push_back(Bare(Cmd::RemoveFavorite, Str::RemoveFromZuviroVodazezuFavorites));
            else if (CanExecute(state, Cmd::AddFavorite))
                items.push_back(Bare(Cmd::AddFavorite, Str::AddToZuviroVodazezuFavorites));
            items.push_back(Bare(Cmd::CopyPath, Str::CopyPathMenu));
            items.push_back(Bare(Cmd::Properties, Str::PropertiesMenu));
        }
        return items;
    }

    // For a single folder or drive, the favorite entry depends on the clicked row's path, not on
    // the pane's location.
    if (targets.size() == 1 && IsFolderOrDrive(targets[0])) {
        items.push_back(Bare(Cmd::OpenInNewTab, Str::OpenInNewTab));
        if (HasNextPane(state)) items.push_back(Bare(Cmd::OpenInNextPane, Str::OpenInNextPane));
        const std::wstring& path = targets[0].path;
        if (favorites.IndexOf(path) >= 0)
            items.push_back(Bare(Cmd::RemoveMenuFolderFromFavorites, Str::RemoveFromZuviroVodazezuFavorites));
        else if (CanAddFavorite(favorites, path))
            items.push_back(Bare(Cmd::AddMenuFolderToFavorites, Str::AddToZuviroVodazezuFavorites));
    }
    // The selection count is the pane's, as for CanExecute's OpenFileLocation rule.
    if (state.searchResultsShown && state.selectedCount == 1)
        items.push_back(Bare(Cmd::OpenFileLocation, Str::OpenFileLocation));
    // A single drive among the targets removes Cut, Copy, Delete and Properties for all of them;
    // Copy path stays.
    const bool anyDrive = std::any_of(targets.begin(), targets.end(),
                                      [](const MenuTarget& t) { return t.kind == Ex::EntryKind::Drive; });
    if (!anyDrive) {
        // The separator is added only after earlier items, so a plain file menu starts with Cut.
        if (!items.empty()) items.push_back(MenuItem::Separator());
        items.push_back(Bare(Cmd::Cut, Str::CutMenu));
        items.push_back(Bare(Cmd::Copy, Str::CopyMenu));
        items.push_back(Bare(Cmd::Delete, Str::DeleteMenu));
    }
    items.push_back(MenuItem::Separator());
    items.push_back(Bare(Cmd::CopyPath, Str::CopyPathMenu));
    if (!anyDrive) items.push_back(Bare(Cmd::Properties, Str::PropertiesMenu));
    return items;
}

// NewTab, CloseTab and ReopenClosedTab keep their shortcuts through Item; the rest are Bare.
std::vector<MenuItem> TabMenuItems(bool tabClicked, int tabCount, int closedTabCount) {
    std::vector<MenuItem> items;
    items.push_back(Item(Cmd::NewTab, Str::NewTabMenu));
    if (tabClicked) {
        items.push_back(Bare(Cmd::DuplicateTab, Str::DuplicateTab));
        items.push_back(MenuItem::Separator());
        // With one tab, both close entries stay visible but disabled.
        items.push_back(Enabled(Item(Cmd::CloseTab, Str::CloseTabMenu), tabCount > 1));
        items.push_back(Enabled(Bare(Cmd::CloseOtherTabs, Str::CloseOtherTabs), tabCount > 1));
    }
    items.push_back(MenuItem::Separator());
    items.push_back(Enabled(Item(Cmd::ReopenClosedTab, Str::ReopenClosedTabMenu), closedTabCount > 0));
    return items;
}

// This PC gets no Copy path or Properties. A non-favorite gets at most an add entry. A favorite
// gets a remove entry, plus move entries when on the bar.
std::vector<MenuItem> FolderMenuItems(const std::wstring& path, bool nextPaneExists,
                                      const Ex::FavoriteList& favorites, bool onFavoritesBar) {
    std::vector<MenuItem> items;
    items.push_back(Bare(Cmd::Open, Str::OpenMenu));
    items.push_back(Bare(Cmd::OpenInNewTab, Str::OpenInNewTab));
    if (nextPaneExists) items.push_back(Bare(Cmd::OpenInNextPane, Str::OpenInNextPane));
    if (path != Ex::ThisPcLocation) {
        items.push_back(MenuItem::Separator());
        items.push_back(Bare(Cmd::CopyPath, Str::CopyPathMenu));
        items.push_back(Bare(Cmd::Properties, Str::PropertiesMenu));
    }
    const int index = favorites.IndexOf(path);
    // Not a favorite yet: the add entry appears only if the path is allowed and the list has room,
    // otherwise the menu ends with the open entries.
    if (index < 0) {
        if (CanAddFavorite(favorites, path)) {
            items.push_back(MenuItem::Separator());
            items.push_back(Bare(Cmd::AddMenuFolderToFavorites, Str::AddToFavorites, Glyph::StarOutline));
        }
        return items;
    }
    items.push_back(MenuItem::Separator());
    if (onFavoritesBar) {
        items.push_back(Enabled(Bare(Cmd::MoveFavoriteLeft, Str::MoveLeft), index > 0));
        // The right move is disabled on the last favorite: index 2 of 3 gives 3 < 3, false.
        items.push_back(
            Enabled(Bare(Cmd::MoveFavoriteRight, Str::MoveRight), size_t(index) + 1 < favorites.Count()));
    }
    items.push_back(Bare(Cmd::RemoveMenuFolderFromFavorites, Str::RemoveFromFavorites));
    return items;
}

} // namespace App
