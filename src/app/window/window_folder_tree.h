// The folder tree in its place beside the panes: it follows the active pane, moves it, opens folders
// in new tabs and gives the focus back to the files.
#pragma once

#include "app/window/main_window.h"

#include <memory>

namespace App {

std::unique_ptr<FolderTreePlace> MakeFolderTreePlace(MainWindow& window);

} // namespace App
