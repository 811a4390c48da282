// The folder tree in its place beside the panes: it follows the active pane, moves it, opens folders
// in new tabs, opens the folder menu and gives the focus back to the files. The window keeps whether
// the tree had the focus last and the tree's width, which the splitter beside it changes.
#pragma once

#include "app/window/main_window.h"

#include <memory>

namespace App {

std::unique_ptr<FolderTreePlace> MakeFolderTreePlace(MainWindow& window);

// The width the tree takes in a window this wide: the panes keep their room first.
float TreeWidthInWindow(float wanted, float windowWidth);

class WindowFolderTree {
public:
    static constexpr float DefaultWidth = 240;

    // The folder menu for a folder of the tree, at a point of the window.
    static void ContextMenu(MainWindow& w, const std::wstring& path, Zembra::Widget::Point windowPoint);
    static void TreeFocused(MainWindow& w);
    static bool IsTreeFocused(const MainWindow& w);
    // The splitter's drags and double clicks set the tree's width.
    static void AttachSplitter(MainWindow& w, FolderTreeSplitter& splitter);
};

} // namespace App
