#include "app/window/window_favorites.h"

#include "app/window/main_window.h"
#include "explorer/favorites.h"
#include "strings/app_strings.h"
#include "widget/core/application.h"

namespace App {

using Zembra::Explorer::FavoriteList;
using Zembra::Widget::Application;

bool WindowFavorites::Reload(MainWindow& w) {
    if (w.favoritesPath.empty()) return false;
    const bool changed = Zembra::Explorer::ReloadFavorites(w.favoritesState, w.favoritesPath);
    if (!w.favoritesState.readFailed) w.favoritesRefusalShown = false;
    return changed;
}

void WindowFavorites::Save(MainWindow& w) {
    Zembra::Explorer::SaveFavorites(w.favoritesState, w.favoritesPath);
}

void WindowFavorites::Show(MainWindow& w) {
    if (w.favoritesBar)
        w.favoritesBar->SetItems(w.favoritesState.list.Entries(),
                                 Zembra::Explorer::FavoriteLabels(w.favoritesState.list));
    const Zembra::AliveGuard weak = w.alive.Guard();
    Application::Post([&w, weak] {
        if (!weak.Alive()) return;
        w.BuildMenus();
        w.UpdateCommandStates();
    });
    w.UpdateCommandStates();
}

void WindowFavorites::Change(MainWindow& w, const std::function<bool(FavoriteList&)>& change) {
    const bool reloaded = Reload(w);
    if (w.favoritesState.readFailed) {
        // The file is there but could not be read: a list saved now would hold only this change
        // and lose every favorite in the file. The change is not made, and the user hears why once.
        if (!w.favoritesRefusalShown) {
            w.favoritesRefusalShown = true;
            w.ShowMessage(FormatText(Str::FavoritesNotSaved, w.favoritesPath));
        }
        if (reloaded) Show(w);
        return;
    }
    const bool changed = change(w.favoritesState.list);
    if (changed) Save(w);
    if (reloaded || changed) Show(w);
}

} // namespace App
