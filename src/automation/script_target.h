// What a script needs of the window it drives: the toolkit window itself, for input, captures and
// hit tests, and the few parts of the explorer window a script reaches by name. The window (or an
// adapter beside it) implements this, so the script runner knows nothing of panes and menus' owners.
#pragma once

#include "automation/script_text.h"
#include "widget/graphics/geometry.h"

#include <cstdint>
#include <string>

namespace Zembra::Widget {
class Popup;
class Widget;
class Window;
namespace Input {
class ContextMenu;
class MenuBar;
class Toolbar;
} // namespace Input
} // namespace Zembra::Widget

namespace App {

class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;

    virtual Zembra::Widget::Window& HostWindow() = 0;

    // The active pane, when there is one.
    virtual void Navigate(const std::wstring& location) = 0;
    virtual void SelectName(const std::wstring& name) = 0;
    virtual void OpenTab(const std::wstring& location) = 0;
    virtual void SetFilter(const std::wstring& text) = 0;
    // Renames the one selected item, if exactly one is selected.
    virtual void RenameSelected(const std::wstring& newName) = 0;

    // Whether the point (window DIPs) lies on a pane's own widgets: a drag started there belongs to
    // the file views, which a script does not drag.
    virtual bool IsOnPane(Zembra::Widget::Point point) = 0;
    // Null when the window has none.
    virtual Zembra::Widget::Widget* FavoritesBar() = 0;
    virtual Zembra::Widget::Input::MenuBar* MenuBar() = 0;
    virtual Zembra::Widget::Input::Toolbar* Toolbar() = 0;
    // The toolbar's own button that opens the favorites menu, even while it is overflowed.
    virtual Zembra::Widget::Widget* FavoritesMenuButton() = 0;
    // The first favorite the open favorites menu lists when the favorites bar's "More" button opened
    // it; -1 when the toolbar's button did.
    virtual int FavoritesMenuAnchor() { return -1; }
    // The favorites menu while it is open; null otherwise.
    virtual const Zembra::Widget::Input::ContextMenu* OpenFavoritesMenu() = 0;
    // The folder menu (of the folder tree or a favorite) while it is open, and the folder it was
    // opened for; null otherwise.
    virtual const Zembra::Widget::Input::ContextMenu* OpenFolderMenu(std::wstring& /*folder*/) { return nullptr; }
    // Closes the open folder menu and runs its command for its folder, as a click on the item does.
    virtual void RunFolderMenuCommand(int32_t /*command*/) {}
    // The layout picker's pop-up while it is open; null otherwise.
    virtual Zembra::Widget::Popup* PickerPopup() = 0;
    // Where the window keeps its favorites; empty for none.
    virtual std::wstring FavoritesFile() = 0;

    virtual ScriptStateReport StateReport() = 0;
    // Runs the command, as its menu item does, when it is available now.
    virtual void RunCommand(int32_t command) = 0;
};

} // namespace App
