// The main window's favorites: read again from the favorites file before each change and at every
// activation, shown on the favorites bar and in the menus, and saved after a change. A file that is
// there but cannot be read is never written over; the user hears why once.
#pragma once

#include "explorer/favorites.h"

#include <functional>

namespace App {

class MainWindow;

class WindowFavorites {
public:
    // True when the list changed.
    static bool Reload(MainWindow& w);
    static void Save(MainWindow& w);
    static void Show(MainWindow& w);
    static void Change(MainWindow& w, const std::function<bool(Zembra::Explorer::FavoriteList&)>& change);
};

} // namespace App
