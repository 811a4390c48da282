// The main window's menus and toolbar as item lists built from a CommandState: the menu bar, the
// favorites menu, the toolbar, and the pane, tab and folder context menus. The window shows them and
// runs the chosen item's id as a command.
#pragma once

#include "app/commands/command_state.h"
#include "explorer/listing.h"
#include "widget/input/menu_bar.h"
#include "widget/input/menu_item.h"
#include "widget/input/toolbar.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zembra::Explorer {
class FavoriteList;
}

namespace App {

using Zembra::Widget::Input::MenuBarEntry;
using Zembra::Widget::Input::MenuItem;
using Zembra::Widget::Input::ToolbarItem;

// Favorites a menu level lists before the rest goes into a "More" submenu.
inline constexpr size_t FavoritesPerLevel = 15;

// File, Edit, View, Go, Favorites and Help, with enabled states and check marks from the state.
// Built again whenever the favorites change.
std::vector<MenuBarEntry> BuildMenus(const CommandState& state,
                                     const Zembra::Explorer::FavoriteList& favorites);

// The Favorites menu, also shown by the toolbar's favorites button.
std::vector<MenuItem> FavoritesMenuItems(const CommandState& state,
                                         const Zembra::Explorer::FavoriteList& favorites);

// The favorites from firstHidden on, as the Favorites menu lists them: the drop-down of the
// favorites bar's "More" button.
std::vector<MenuItem> FavoritesOverflowItems(const Zembra::Explorer::FavoriteList& favorites, int firstHidden);

// The menu of the empty part of the favorites bar: adding the current folder, and the bar itself.
std::vector<MenuItem> FavoritesBarMenuItems(const CommandState& state);

// The toolbar's items. The layout and favorites buttons open something of their own under
// themselves and carry a drop-down arrow (ToolbarArrowGlyph), which the window sets on their buttons.
std::vector<ToolbarItem> BuildToolbar(const CommandState& state);
uint32_t ToolbarArrowGlyph(int32_t command); // 0: none

// Pushes the flags of UpdateCommandStates into built items; entries it does not name keep theirs.
void ApplyCommandStates(std::vector<MenuBarEntry>& menus, const CommandStates& states);
void ApplyCommandStates(std::vector<MenuItem>& items, const CommandStates& states);
void ApplyCommandStates(std::vector<ToolbarItem>& items, const CommandStates& states);

// A row a pane's context menu is opened for.
struct MenuTarget {
    std::wstring path;
    Zembra::Explorer::EntryKind kind = Zembra::Explorer::EntryKind::File;
};

bool IsFolderOrDrive(const MenuTarget& target);

// The items placed ahead of the shell's own context menu. The state is the pane's, which has become
// the active pane; no targets means the empty area, for the pane's folder; listingError is the
// folder listing's.
std::vector<MenuItem> PaneContextMenuItems(const CommandState& state, const std::vector<MenuTarget>& targets,
                                           bool listingError,
                                           const Zembra::Explorer::FavoriteList& favorites);

// The menu of a pane's tab row; tabClicked is false for the empty part of the row. The counts are
// those of the pane the menu was opened in.
std::vector<MenuItem> TabMenuItems(bool tabClicked, int tabCount, int closedTabCount);

// The menu of a folder in the folder tree or a favorite on the favorites bar (onFavoritesBar adds
// moving it along the bar).
std::vector<MenuItem> FolderMenuItems(const std::wstring& path, bool nextPaneExists,
                                      const Zembra::Explorer::FavoriteList& favorites, bool onFavoritesBar);

// A display name as a menu item shows it: every '&' doubled so none becomes an access key.
std::wstring LiteralMenuText(std::wstring_view text);

} // namespace App
