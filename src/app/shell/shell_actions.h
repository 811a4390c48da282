// The shell's services that act outside the program on the user's behalf: opening a file, an item's
// properties, a drag, a verb of the shell's own context menu, and the modifier keys those read. The
// window reaches them only through this interface, which start-up fills with the system's, so a test
// puts a recording fake in their place and still runs every line a user's click runs.
#pragma once

#include <shobjidl.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace App::Shell {

// A command of the shell's part of a context menu, as it is to be carried out.
struct ShellVerbCall {
    IContextMenu* menu = nullptr; // the shell's menu the command belongs to
    UINT command = 0;             // its offset in the shell's part of the menu
    std::wstring verb;            // its canonical name; empty when the shell gives none
    HWND owner = nullptr;
    POINT screen{};               // where the menu was opened, in device pixels
    std::wstring folder;          // the working folder; empty or This PC gives none
    bool controlHeld = false;     // Ctrl is down as the command is chosen
    bool shiftAtOpening = false;  // Shift was down as the menu opened
};

class ShellActions {
public:
    virtual ~ShellActions() = default;
    // Opens the path with its default verb, with directory as the working folder (none when empty).
    virtual bool OpenFile(HWND owner, const std::wstring& path, const std::wstring& directory) = 0;
    // The system's properties dialog of the items: one dialog for several; nothing for none.
    virtual void ShowProperties(HWND owner, const std::vector<std::wstring>& paths) = 0;
    // Runs a drag of the items to its end: the effect the drop target performed, 0 when none.
    virtual uint32_t StartDrag(HWND owner, const std::vector<std::wstring>& paths) = 0;
    virtual void InvokeVerb(const ShellVerbCall& call) = 0;
    // Whether the key (VK_SHIFT, VK_CONTROL, ...) is down as the latest input message left it.
    virtual bool KeyHeld(int virtualKey) = 0;
};

// The system's own services; they live as long as the process.
ShellActions& SystemShellActions();

} // namespace App::Shell
