// Carrying out a command of a shell context menu by its verb, without showing the menu.
#pragma once

#include <shobjidl.h>
#include <windows.h>

namespace App::Shell {

// Lets the menu fill a scratch popup menu and invokes verb on it ("paste", "undelete" ...); true when
// the menu carried it out. mask and show go to the invocation as they are.
bool InvokeMenuVerb(IContextMenu* menu, HWND owner, const char* verb, DWORD mask = 0,
                    int show = SW_SHOWNORMAL);

} // namespace App::Shell
