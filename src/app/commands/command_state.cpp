/*
 * Decides from a CommandState snapshot which commands can run and turns the result into the
 * CommandStates flag lists that the menu and toolbar builders apply. TakeFavorites copies the
 * favorite fields that the AddFavorite, RemoveFavorite and favorite-range checks read, so these
 * stay stale until it is called again. CanExecute rejects generated ids whose index names nothing,
 * then the ids blocked while the tree has focus, then applies per-command rules; commands without
 * a rule are allowed. UpdateCommandStates evaluates fixed id lists through CanExecute and adds
 * check marks, Undo and Redo texts and the favorites star glyph.
 */
#include "app/commands/command_state.h"

#include "app/commands/command_ids.h"
#include "app/commands/glyphs.h"
#include "app/panes/pane_layouts.h"
#include "explorer/favorites.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"

namespace App {

namespace Ex = Zembra::Explorer;

// IndexOf gives a negative index when the location is not a favorite, which CanExecute and
// UpdateCommandStates read as "not a favorite".
void TakeFavorites(CommandState& state, const Ex::FavoriteList& favorites) {
    state.favoriteCount = int(favorites.Count());
    state.locationFavoriteIndex = favorites.IndexOf(state.location);
    state.locationCanBeFavorite = Ex::FavoriteList::CanAdd(state.location);
}

// Uses shownLocation, the folder actually displayed, not the requested location.
bool ShowsThisPc(const CommandState& state) {
    return state.shownLocation == Ex::ThisPcLocation;
}

// Two or more visible panes count as having a next pane.
bool HasNextPane(const CommandState& state) {
    return state.visiblePaneCount >= 2;
}

namespace {

// With the tree focused the user looks at folders, not at the pane's selection: commands on the
// selected files stay off, and those that fall back to the pane's folder apply only when nothing is
// selected.
bool BlockedByTreeFocus(const CommandState& state, int32_t command) {
    switch (command) {
    case Cmd::Open:
    case Cmd::OpenInNewTab:
    case Cmd::Cut:
    case Cmd::Copy:
    case Cmd::Rename:
    case Cmd::Delete:
    case Cmd::DeletePermanently:
    case Cmd::CopyToNextPane:
    case Cmd::MoveToNextPane:
    case Cmd::OpenFileLocation:
        return true;
    // These fall back to the pane's folder when nothing is selected, so they are blocked only
    // while a selection exists.
    case Cmd::OpenInNextPane:
    case Cmd::Properties:
    case Cmd::CopyPath:
        return state.selectedCount > 0;
    default:
        return false;
    }
}

// A generated command whose index names nothing: a layout, pane, view mode or sort key that does
// not exist, or a favorite past the end of the list (a menu built before the list shrank in another
// window). Running it would index past the end of a table.
bool OutOfRange(const CommandState& state, int32_t command) {
    // base is the first id of a generated block, size is the number of ids reserved for it, and
    // valid is how many of them currently name something.
    struct Range {
        int32_t base, size, valid;
    };
    const Range ranges[] = {
        {Cmd::LayoutBase, 100, int32_t(AllLayouts().size())},
        {Cmd::ActivatePaneBase, 100, Cmd::PaneCount},
        {Cmd::ViewModeBase, 100, Cmd::ViewModeCount},
        {Cmd::SortKeyBase, 100, Cmd::SortKeyCount},
        {Cmd::OpenFavoriteBase, Cmd::FavoriteRangeSize, state.favoriteCount},
        {Cmd::RemoveFavoriteBase, Cmd::FavoriteRangeSize, state.favoriteCount},
    };
    // The first block containing the id decides: with favoriteCount 3, OpenFavoriteBase + 2 passes
    // and OpenFavoriteBase + 3 is out of range; ids in no block pass.
    for (const Range& r : ranges)
        if (command >= r.base && command < r.base + r.size) return command - r.base >= r.valid;
    return false;
}

} // namespace

// The range check runs first, so a stale favorite id is refused even where the switch would allow
// it.
bool CanExecute(const CommandState& state, int32_t command) {
    if (OutOfRange(state, command)) return false;
    if (state.treeFocused && BlockedByTreeFocus(state, command)) return false;
    const bool pc = ShowsThisPc(state);
    // current is false while the shown folder differs from the requested location; NewFolder,
    // Paste and the folder fallback of Properties and CopyPath need it true.
    const bool current = Ex::SameLocation(state.shownLocation, state.location);
    const int n = state.selectedCount;
    switch (command) {
    case Cmd::CloseTab:
    case Cmd::CloseOtherTabs:
    case Cmd::NextTab:
    case Cmd::PreviousTab:
        return state.tabCount > 1;
    case Cmd::ReopenClosedTab:
        return state.closedTabCount > 0;
    case Cmd::NewFolder:
        return !pc && current && !state.shownError;
    case Cmd::Open:
    case Cmd::OpenInNewTab:
        return n >= 1;
    case Cmd::OpenInNextPane:
        return HasNextPane(state);
    case Cmd::Properties:
    case Cmd::CopyPath:
        // Works on the selection, or on the folder itself when nothing is selected and the folder
        // is a real one.
        return n >= 1 || (!pc && current);
    case Cmd::Cut:
    case Cmd::Copy:
    case Cmd::Delete:
    case Cmd::DeletePermanently:
        return !pc && n >= 1;
    case Cmd::Paste:
        return !pc && current && !state.shownError && state.clipboardHasFiles;
    case Cmd::Rename:
        return !pc && n == 1;
    case Cmd::CopyToNextPane:
    case Cmd::MoveToNextPane:
        // The next pane must also show a real folder, not This PC, to receive files.
        return !pc && n >= 1 && HasNextPane(state) && state.nextPaneLocation != Ex::ThisPcLocation;
    case Cmd::EqualizePanes:
    case Cmd::NextPane:
    case Cmd::PreviousPane:
        return state.visiblePaneCount > 1;
    case Cmd::Back:
        return state.canGoBack;
    case Cmd::Forward:
        return state.canGoForward;
    case Cmd::Up:
        // An empty parent means the location has nothing above it.
        return !Ex::ParentLocation(state.location).empty();
    case Cmd::OpenFileLocation:
        return state.searchResultsShown && n == 1;
    case Cmd::AddFavorite:
        // Needs room in the list, an allowed location, and a location that is not already a
        // favorite.
        return state.favoriteCount < int(Ex::FavoriteList::MaxEntries) && state.locationCanBeFavorite &&
               state.locationFavoriteIndex < 0;
    case Cmd::RemoveFavorite:
        return state.locationFavoriteIndex >= 0;
    case Cmd::Undo:
        return !state.undoLabel.empty();
    case Cmd::Redo:
        return !state.redoLabel.empty();
    // Unlisted commands, and generated ids that passed the range check, are always allowed.
    default:
        return true;
    }
}

namespace {

// Only these ids get enabled flags in menus; other menu items keep the enabled value they were
// built with.
constexpr int32_t MenuEnabledCommands[] = {Cmd::Undo,
                                           Cmd::Redo,
                                           Cmd::CloseTab,
                                           Cmd::ReopenClosedTab,
                                           Cmd::NextTab,
                                           Cmd::PreviousTab,
                                           Cmd::NewFolder,
                                           Cmd::Paste,
                                           Cmd::Open,
                                           Cmd::OpenInNewTab,
                                           Cmd::OpenInNextPane,
                                           Cmd::Properties,
                                           Cmd::CopyPath,
                                           Cmd::Cut,
                                           Cmd::Copy,
                                           Cmd::Delete,
                                           Cmd::Rename,
                                           Cmd::CopyToNextPane,
                                           Cmd::MoveToNextPane,
                                           Cmd::Back,
                                           Cmd::Forward,
                                           Cmd::Up,
                                           Cmd::NextPane,
                                           Cmd::PreviousPane,
                                           Cmd::EqualizePanes,
                                           Cmd::SelectAll,
                                           Cmd::InvertSelection,
                                           Cmd::AddFavorite,
                                           Cmd::RemoveFavorite};

// Toolbar buttons not listed here, such as the layout and favorites buttons, keep their build-time
// enabled state.
constexpr int32_t ToolbarEnabledCommands[] = {Cmd::NewFolder, Cmd::Cut,    Cmd::Copy,
                                              Cmd::Paste,     Cmd::Rename, Cmd::Delete};

} // namespace

CommandStates UpdateCommandStates(const CommandState& state) {
    CommandStates out;
    for (int32_t id : MenuEnabledCommands)
        out.menuEnabled.push_back({id, CanExecute(state, id)});
    for (int32_t id : ToolbarEnabledCommands)
        out.toolbarEnabled.push_back({id, CanExecute(state, id)});

    auto& checked = out.menuChecked;
    checked.push_back({Cmd::ShowHidden, state.showHidden});
    checked.push_back({Cmd::FolderSizes, state.folderSizes});
    checked.push_back({Cmd::FolderTree, state.treeShown});
    checked.push_back({Cmd::FavoritesBar, state.favoritesBarShown});
    // Exactly one layout is checked while layoutIndex is in range; any other value checks none.
    // View modes and sort keys follow the same rule.
    const int32_t layouts = int32_t(AllLayouts().size());
    for (int32_t i = 0; i < layouts; ++i)
        checked.push_back({Cmd::Layout(i), i == state.layoutIndex});
    for (int32_t i = 0; i < Cmd::ViewModeCount; ++i)
        checked.push_back({Cmd::ViewMode(i), i == state.viewMode});
    for (int32_t i = 0; i < Cmd::SortKeyCount; ++i)
        checked.push_back({Cmd::SortKey(i), i == state.sortKey});
    checked.push_back({Cmd::SortAscending, state.ascending});
    checked.push_back({Cmd::SortDescending, !state.ascending});
    checked.push_back({Cmd::ThemeSystem, state.themeChoice == 0});
    checked.push_back({Cmd::ThemeLight, state.themeChoice == 1});
    checked.push_back({Cmd::ThemeDark, state.themeChoice == 2});

    // An empty undo or redo label falls back to the table text before its tab.
    out.menuTexts = {{Cmd::Undo, state.undoLabel.empty() ? TextBeforeTab(Str::UndoMenu) : state.undoLabel},
                     {Cmd::Redo, state.redoLabel.empty() ? TextBeforeTab(Str::RedoMenu) : state.redoLabel}};

    // Only the two Toggle buttons of the toolbar take checked flags.
    out.toolbarChecked = {{Cmd::ShowHidden, state.showHidden}, {Cmd::FolderTree, state.treeShown}};
    const bool favorite = state.locationFavoriteIndex >= 0;
    // The favorites button shows a filled star while the current location is a favorite.
    out.favoritesGlyph = favorite ? Glyph::StarFilled : Glyph::StarOutline;
    // Negative when the current location is not a favorite.
    out.highlightedFavorite = state.locationFavoriteIndex;
    return out;
}

} // namespace App
