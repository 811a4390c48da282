// The numbers of the main window's commands. Menu items and toolbar items carry them as their ids;
// the fixed commands are 1001..1059, 1065, 1066 and 1070, the generated ones are ranges with a
// per-item offset.
#pragma once

#include <cstdint>
#include <string>

namespace App::Cmd {

inline constexpr int32_t None = 0; // a disabled placeholder item

inline constexpr int32_t NewTab = 1001;
inline constexpr int32_t CloseTab = 1002;
inline constexpr int32_t ReopenClosedTab = 1003;
inline constexpr int32_t DuplicateTab = 1004;
inline constexpr int32_t CloseOtherTabs = 1005;
inline constexpr int32_t NextTab = 1006;
inline constexpr int32_t PreviousTab = 1007;
inline constexpr int32_t NewFolder = 1008;
inline constexpr int32_t Open = 1009;
inline constexpr int32_t OpenInNewTab = 1010;
inline constexpr int32_t OpenInNextPane = 1011;
inline constexpr int32_t Properties = 1012;
inline constexpr int32_t NewWindow = 1013;
inline constexpr int32_t Exit = 1014;
inline constexpr int32_t Cut = 1015;
inline constexpr int32_t Copy = 1016;
inline constexpr int32_t Paste = 1017;
inline constexpr int32_t Rename = 1018;
inline constexpr int32_t Delete = 1019;
inline constexpr int32_t DeletePermanently = 1020;
inline constexpr int32_t SelectAll = 1021;
inline constexpr int32_t InvertSelection = 1022;
inline constexpr int32_t CopyPath = 1023;
inline constexpr int32_t CopyToNextPane = 1024;
inline constexpr int32_t MoveToNextPane = 1025;
inline constexpr int32_t ShowHidden = 1026;
inline constexpr int32_t Refresh = 1027;
inline constexpr int32_t EqualizePanes = 1028;
inline constexpr int32_t Back = 1029;
inline constexpr int32_t Forward = 1030;
inline constexpr int32_t Up = 1031;
inline constexpr int32_t ThisPc = 1032;
inline constexpr int32_t Desktop = 1033;
inline constexpr int32_t Documents = 1034;
inline constexpr int32_t Downloads = 1035;
inline constexpr int32_t HomeFolder = 1036;
inline constexpr int32_t NextPane = 1037;
inline constexpr int32_t PreviousPane = 1038;
inline constexpr int32_t TypeAddress = 1039;
inline constexpr int32_t Filter = 1040;
inline constexpr int32_t KeyboardShortcuts = 1041;
inline constexpr int32_t About = 1042;
inline constexpr int32_t ThemeSystem = 1043;
inline constexpr int32_t ThemeLight = 1044;
inline constexpr int32_t ThemeDark = 1045;
inline constexpr int32_t OpenFileLocation = 1046;
inline constexpr int32_t FolderTree = 1047;
inline constexpr int32_t GoToFolderTree = 1048;
inline constexpr int32_t PickLayout = 1049;
inline constexpr int32_t SortAscending = 1050;
inline constexpr int32_t SortDescending = 1051;
inline constexpr int32_t FavoritesDropDown = 1052;
inline constexpr int32_t AddFavorite = 1053;    // the active pane's folder
inline constexpr int32_t RemoveFavorite = 1054; // the active pane's folder
// The folder a context menu was opened for; handled by that menu, not by the window's commands.
inline constexpr int32_t AddMenuFolderToFavorites = 1055;
inline constexpr int32_t RemoveMenuFolderFromFavorites = 1056;
inline constexpr int32_t MoveFavoriteLeft = 1057;
inline constexpr int32_t MoveFavoriteRight = 1058;
inline constexpr int32_t FavoritesBar = 1059;
// The window's own file operations, newest first.
inline constexpr int32_t Undo = 1065;
inline constexpr int32_t Redo = 1066;
// The View menu's switches added later.
inline constexpr int32_t FolderSizes = 1070;

// Generated ranges: base + index.
inline constexpr int32_t LayoutBase = 2000;       // layout i of the layout table
inline constexpr int32_t ActivatePaneBase = 2100; // pane i, 0..11
inline constexpr int32_t ViewModeBase = 2200; // 0 extra large, 1 large, 2 medium, 3 small icons, 4 details
inline constexpr int32_t SortKeyBase = 2300;  // 0 name, 1 date modified, 2 type, 3 size
inline constexpr int32_t OpenFavoriteBase = 2400;   // favorite i
inline constexpr int32_t RemoveFavoriteBase = 2600; // favorite i

inline constexpr int32_t PaneCount = 12;
inline constexpr int32_t ViewModeCount = 5;
inline constexpr int32_t SortKeyCount = 4;
// Each favorites range holds 200 numbers, room for twice the longest favorites list.
inline constexpr int32_t FavoriteRangeSize = 200;

constexpr int32_t Layout(int32_t index) {
    return LayoutBase + index;
}
constexpr int32_t ActivatePane(int32_t index) {
    return ActivatePaneBase + index;
}
constexpr int32_t ViewMode(int32_t mode) {
    return ViewModeBase + mode;
}
constexpr int32_t SortKey(int32_t key) {
    return SortKeyBase + key;
}
constexpr int32_t OpenFavorite(int32_t index) {
    return OpenFavoriteBase + index;
}
constexpr int32_t RemoveFavoriteAt(int32_t index) {
    return RemoveFavoriteBase + index;
}

// The index of command within [base, base + count), or -1 when it lies outside.
constexpr int32_t IndexIn(int32_t command, int32_t base, int32_t count) {
    return command >= base && command < base + count ? command - base : -1;
}

} // namespace App::Cmd

namespace App {

// The name a command is reported under in the usage statistics; empty for commands not reported.
std::string FeatureName(int32_t command);

} // namespace App
