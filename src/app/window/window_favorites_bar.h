// The main window's side of the favorites bar: opening a favorite, moving it along the bar, the
// "More" drop-down, and the menus of a favorite and of the bar's empty part.
#pragma once

#include "widget/graphics/geometry.h"

#include <cstdint>

namespace App {

class MainWindow;

class WindowFavoritesBar {
public:
    static void Open(MainWindow& w, int index, bool inNewTab);
    // Moves the favorite at index to newIndex (a place in the list, not a distance).
    static void MoveTo(MainWindow& w, int index, int newIndex);
    static void Overflow(MainWindow& w, int firstHidden, const Zembra::Widget::Rect& anchor);
    static void ContextMenu(MainWindow& w, int index, Zembra::Widget::Point windowPoint);
    // A choice in the folder menu, for the folder it was opened for.
    static void RunFolderCommand(MainWindow& w, int32_t command);
};

} // namespace App
