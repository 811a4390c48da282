/*
 * FeatureName turns a command id into a short snake_case name, and returns an empty string for any
 * command it does not list, so a caller can tell unnamed commands apart.
 */
#include "app/commands/command_ids.h"

namespace App {

std::string FeatureName(int32_t command) {
    // Whole hundreds, so a layout or view mode added later is reported without a change here.
    if (command >= Cmd::LayoutBase && command < Cmd::LayoutBase + 100)
        return "layout_" + std::to_string(command - Cmd::LayoutBase);
    if (command >= Cmd::ViewModeBase && command < Cmd::ViewModeBase + 100)
        return "view_" + std::to_string(command - Cmd::ViewModeBase);
    switch (command) {
    case Cmd::NewTab:
        return "new_tab";
    case Cmd::ReopenClosedTab:
        return "reopen_tab";
    case Cmd::DuplicateTab:
        return "duplicate_tab";
    case Cmd::NewFolder:
        return "new_folder";
    case Cmd::OpenInNewTab:
        return "open_in_new_tab";
    // The reported names say "other_pane" where the command ids say NextPane.
    case Cmd::OpenInNextPane:
        return "open_in_other_pane";
    case Cmd::NewWindow:
        return "new_window";
    case Cmd::Cut:
        return "cut";
    case Cmd::Copy:
        return "copy";
    case Cmd::Paste:
        return "paste";
    case Cmd::Rename:
        return "rename";
    case Cmd::Delete:
        return "delete";
    case Cmd::DeletePermanently:
        return "delete_permanently";
    case Cmd::CopyPath:
        return "copy_path";
    case Cmd::CopyToNextPane:
        return "copy_to_other_pane";
    case Cmd::MoveToNextPane:
        return "move_to_other_pane";
    case Cmd::ShowHidden:
        return "show_hidden";
    case Cmd::EqualizePanes:
        return "equalize_panes";
    case Cmd::Filter:
        return "filter";
    // Several commands share one name: the three theme choices all report "colors", and both ways
    // of adding a favorite report "add_favorite".
    case Cmd::ThemeSystem:
    case Cmd::ThemeLight:
    case Cmd::ThemeDark:
        return "colors";
    case Cmd::FolderTree:
        return "folder_tree";
    case Cmd::PickLayout:
        return "pick_layout";
    case Cmd::AddFavorite:
    case Cmd::AddMenuFolderToFavorites:
        return "add_favorite";
    case Cmd::FavoritesBar:
        return "favorites_bar";
    case Cmd::FolderSizes:
        return "folder_sizes";
    default:
        return {};
    }
}

} // namespace App
