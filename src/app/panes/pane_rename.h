// The editor a pane puts over an item's name while the item is renamed. The item's path is taken
// when the editor opens, and the new name is handed on at most once, however the edit ends: Enter,
// a click elsewhere, or the view's own commit.
#pragma once

#include "platform/liveness.h"
#include "widget/list/items_view.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Zembra::Widget {
class OverlayLayer;
namespace Input {
class TextBox;
}
} // namespace Zembra::Widget

namespace App {

class PaneRename {
public:
    struct Hooks {
        std::function<void(const std::wstring& text)> notice; // a passing word in the status line
        std::function<void(const std::wstring& text)> refuse; // a message the user must see
        std::function<void(const std::wstring& path, const std::wstring& name)> rename;
        std::function<void()> focusList;
    };
    // The overlay holds the editor; the views are asked to commit or cancel their own edit. alive
    // watches the owner: hooks may end it.
    PaneRename(Zembra::Widget::OverlayLayer& overlay, std::array<Zembra::Widget::List::ItemsView*, 2> views,
               Zembra::AliveGuard alive, Hooks hooks);

    // Opens the editor over the item at path named name; false while one is open.
    bool Begin(const Zembra::Widget::List::ListRenameRequest& request, bool fromGrid, const std::wstring& path,
               const std::wstring& name, bool isFile);
    bool IsOpen() const { return editor_ != nullptr; }
    Zembra::Widget::Input::TextBox* Editor() const { return editor_; }
    // Ends the edit without renaming.
    void Cancel();
    // The views' word on the edit they held.
    void CommittedByView(std::wstring_view text) { Finish(std::wstring(text)); }
    void CancelledByView();
    // Removes the editor; the edit counts as done.
    void End();

    // The rectangle the editor covers: a details row's name cell, or an icon tile's text.
    static Zembra::Widget::Rect EditorRect(const Zembra::Widget::List::ListRenameRequest& request, bool fromGrid);
    // A typed name as it is given to the system: leading spaces, trailing spaces and dots go.
    static std::wstring TrimNewName(std::wstring_view text);
    static bool IsInvalidNameCharacter(wchar_t c);

private:
    std::unique_ptr<Zembra::Widget::Input::TextBox> MakeEditor(const std::wstring& name, bool isFile);
    void CommitFromEditor();
    void Finish(const std::wstring& text);

    Zembra::Widget::OverlayLayer& overlay_;
    std::array<Zembra::Widget::List::ItemsView*, 2> views_;
    Zembra::AliveGuard alive_;
    Hooks hooks_;
    Zembra::Widget::Input::TextBox* editor_ = nullptr; // a child of the overlay while it exists
    bool committed_ = false;
    std::wstring path_; // the renamed item, taken when the editor opened
    std::wstring oldName_;
};

} // namespace App
