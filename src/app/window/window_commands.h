// What each of the main window's commands does: a table from a command's id to a small handler.
// The menus, the toolbar, the shortcuts and a pane's menu reach it through MainWindow::ExecuteCommand;
// whether a command may run at all is decided before, from the command states.
#pragma once

#include <cstdint>

namespace App {

class MainWindow;
class PaneView;

class WindowCommands {
public:
    // Runs the command on the window and its active pane; false when no handler has it (for a
    // generated command: when its index lies outside its range now).
    static bool Run(MainWindow& window, PaneView& active, int32_t command);

    // Whether a handler has the command, with this many favorites.
    static bool Handles(int32_t command, int favoriteCount);

private:
    struct Table;
    static const Table& Handlers();
    // The handlers by concern; each adds its commands to the table.
    static void AddTabCommands(Table& table);
    static void AddItemCommands(Table& table);
    static void AddGoCommands(Table& table);
    static void AddViewCommands(Table& table);
    static void AddFavoriteCommands(Table& table);
    static void AddWindowCommands(Table& table);
    static void AddGeneratedCommands(Table& table);
};

} // namespace App
