// The main window's keyboard shortcuts: keys that no widget handled, turned into commands.
#pragma once

#include <cstdint>

namespace App {

enum class ShortcutKind : int {
    NotHandled = 0,  // the key is not a shortcut; let it go on
    Command = 1,     // run command when it is available; the key counts as handled either way
    CloseFilter = 2, // the active pane closes its filter; handled only if there was one to close
    Consumed = 3,    // a combination kept for nothing: handled, nothing runs
};

struct Shortcut {
    ShortcutKind kind = ShortcutKind::NotHandled;
    int32_t command = 0;
};

// key is a virtual-key code and modifiers the toolkit's modifier flags, as a key event carries them;
// favoriteCount decides which of Alt+1..9 lead somewhere. The Windows key is not looked at.
Shortcut CommandForKey(uint32_t key, uint8_t modifiers, int favoriteCount);

} // namespace App
