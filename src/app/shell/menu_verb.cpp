/*
 * Asks a context menu to fill a throwaway popup menu, then invokes the named verb on it; the popup
 * is destroyed whatever the outcome.
 */
#include "app/shell/menu_verb.h"

namespace App::Shell {

bool InvokeMenuVerb(IContextMenu* menu, HWND owner, const char* verb, DWORD mask, int show) {
    if (!menu) return false;
    HMENU scratch = CreatePopupMenu();
    if (!scratch) return false;
    bool ok = false;
    // The menu must be filled before InvokeCommand; its ids start at 1 and stay below 0x8000.
    if (SUCCEEDED(menu->QueryContextMenu(scratch, 0, 1, 0x7FFF, CMF_NORMAL))) {
        CMINVOKECOMMANDINFO invoke = {};
        invoke.cbSize = sizeof(invoke);
        invoke.fMask = mask;
        invoke.hwnd = owner;
        invoke.lpVerb = verb;
        invoke.nShow = show;
        ok = SUCCEEDED(menu->InvokeCommand(&invoke));
    }
    DestroyMenu(scratch);
    return ok;
}

} // namespace App::Shell
