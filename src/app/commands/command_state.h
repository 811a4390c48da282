// Which commands apply now and which menu entries are checked, decided from a plain record of the
// window's state so that menus, the toolbar and the keyboard agree and can be tested without a
// window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zembra::Explorer {
class FavoriteList;
}

namespace App {

// What the availability rules and the check marks read. The window fills it from the active pane
// (A), the tab that pane shows (T), the pane grid and its own switches.
struct CommandState {
    // The active pane and its tab.
    int tabCount = 1;
    int closedTabCount = 0;
    std::wstring location;      // T's location
    std::wstring shownLocation; // the location of the record T shows: its search record or its listing
    bool shownError = false;    // that record failed to load
    int selectedCount = 0;      // selected rows of A's shown view
    bool searchResultsShown = false;
    bool canGoBack = false;
    bool canGoForward = false;

    // The pane grid.
    int visiblePaneCount = 1;
    std::wstring nextPaneLocation; // the visible pane after A, wrapping; read only with two visible panes
    int layoutIndex = -1;          // position of the grid's layout in the layout table; -1 none

    // Favorites, as they concern T's location.
    int favoriteCount = 0;
    int locationFavoriteIndex = -1; // -1: the location is not a favorite
    bool locationCanBeFavorite = false;

    bool clipboardHasFiles = false;
    bool treeFocused = false; // the folder tree had the keyboard focus last

    // The menu texts naming the file operation undo and redo would act on ("Undo rename"); empty
    // while there is none, or while an undo or redo runs.
    std::wstring undoLabel;
    std::wstring redoLabel;

    // Switches shown as check marks.
    bool showHidden = false;
    bool folderSizes = false;
    bool treeShown = false;
    bool favoritesBarShown = true;
    int viewMode = 4; // T's view mode, 0..4
    int sortKey = 0;  // T's sort key, 0..3
    bool ascending = true;
    int themeChoice = 0; // 0 same as Windows, 1 light, 2 dark
};

// Fills the favorites fields for the state's location.
void TakeFavorites(CommandState& state, const Zembra::Explorer::FavoriteList& favorites);

// The shown record is This PC.
bool ShowsThisPc(const CommandState& state);
// Another visible pane exists to copy, move or open things in.
bool HasNextPane(const CommandState& state);

// Whether a command is available now. A generated command whose index names no layout, pane, view
// mode, sort key or favorite is never available.
bool CanExecute(const CommandState& state, int32_t command);

struct CommandFlag {
    int32_t id = 0;
    bool on = false;
};

struct CommandText {
    int32_t id = 0;
    std::wstring text; // the label; the shortcut stays
};

// What the window pushes to its menu bar and toolbar after every command, pane change, window
// activation and clipboard change.
struct CommandStates {
    std::vector<CommandFlag> menuEnabled;
    std::vector<CommandFlag> menuChecked; // check items and radio items
    std::vector<CommandText> menuTexts;   // labels that follow the state
    std::vector<CommandFlag> toolbarEnabled;
    std::vector<CommandFlag> toolbarChecked; // toggles
    uint32_t favoritesGlyph = 0;             // the toolbar's favorites button: filled or outline star
    int highlightedFavorite = -1;            // the favorites bar's item equal to the location; -1 none
};

CommandStates UpdateCommandStates(const CommandState& state);

} // namespace App
