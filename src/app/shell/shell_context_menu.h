// The shell's context menu of items or of a folder's background, with the program's own commands
// merged in.
#pragma once

#include "app/shell/shell_actions.h"
#include "platform/com.h"
#include "widget/graphics/geometry.h"

#include <shobjidl.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace App::Shell {

// Command ids below this are the program's; from it to LastShellCommandId the shell's.
inline constexpr UINT FirstShellCommandId = 0x4000;
inline constexpr UINT LastShellCommandId = 0x7FFF;

// One of the program's own items. An item without id and text is a separator; one with children a
// submenu.
struct ShellMenuItem {
    int32_t command = 0; // below FirstShellCommandId
    std::wstring text;
    bool enabled = true;
    bool placeAtEnd = false;
    bool ticked = false; // drawn as a radio mark
    std::vector<ShellMenuItem> children;
};

struct ShellMenuResult {
    int32_t command = 0; // the program's chosen command; 0 when none
    std::wstring verb;   // a shell verb the program performs itself ("open", "rename", "delete",
                         // "cut", "copy", "paste"); empty when none
    bool shellRan = false; // the shell carried out a verb of its own
};

// What the owner window needs while a shell menu is open, to forward the menu messages that draw
// the shell's own items and fill its submenus.
struct ShellMenuState {
    Zembra::ComPtr<IContextMenu> menu;
    Zembra::ComPtr<IContextMenu2> menu2;
    Zembra::ComPtr<IContextMenu3> menu3;
    HMENU rootMenu = nullptr; // a background menu's root
    std::vector<HMENU> appSubmenus;
    bool itemMenu = false;
    bool extended = false; // opened with Shift held
    bool incomplete = false; // an item menu some of whose items the shell could not find
};

// Shows the menu at a screen point (device pixels, as a window's ClientToScreen gives it) and returns the
// choice. An empty items list asks for the background menu of folder ("::pc" has none of the shell's).
// The modifier keys are read, and the shell's own commands carried out, through actions.
ShellMenuResult ShowShellContextMenu(ShellMenuState& state, ShellActions& actions, HWND owner,
                                     Zembra::Widget::Point screen, const std::wstring& folder,
                                     const std::vector<std::wstring>& items,
                                     const std::vector<ShellMenuItem>& appItems);

// Called by the owner's window procedure for every message while a shell menu may be open; true when
// the shell consumed the message (result set).
bool HandleShellMenuMessage(ShellMenuState& state, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// The steps of ShowShellContextMenu around its modal tracking.
// Fills menu with the shell's part and the program's items; the shell's menu stays in state.
void BuildShellMenu(ShellMenuState& state, HMENU menu, HWND owner, const std::wstring& folder,
                    const std::vector<std::wstring>& items, const std::vector<ShellMenuItem>& appItems,
                    bool extended);
// What a chosen id means. Shell commands the program does not perform itself are carried out here,
// through actions.
ShellMenuResult ResolveShellMenuCommand(ShellMenuState& state, ShellActions& actions, HWND owner, UINT id,
                                        Zembra::Widget::Point screen, const std::wstring& folder);
// Drops the shell's menu and the remembered handles.
void ReleaseShellMenu(ShellMenuState& state);

// Carries out a command of the shell's part of a menu as the system does: the system's ShellActions
// call this.
void InvokeShellMenuCommand(const ShellVerbCall& call);

} // namespace App::Shell
