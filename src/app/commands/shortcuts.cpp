/*
 * CommandForKey reads the Shift, Ctrl and Alt flags and hands the key to one of three tables: Ctrl
 * combinations, Alt combinations, or plain keys where Shift may pick a variant. Each table answers
 * with a Shortcut. That is a command to run, the filter-closing request for Escape, a combination
 * swallowed with nothing run, or NotHandled so the key goes on to others.
 */
#include "app/commands/shortcuts.h"

#include "app/commands/command_ids.h"
#include "widget/core/events.h"

#include <windows.h>

namespace App {

namespace Mod = Zembra::Widget::Modifiers;

namespace {

Shortcut Run(int32_t command) {
    return {ShortcutKind::Command, command};
}
constexpr Shortcut NotHandled{};
constexpr Shortcut Consumed{ShortcutKind::Consumed, 0};

// An inclusive range of virtual-key codes. The top-row digit keys have the codes of the characters
// '0' to '9', so character literals compare directly.
bool IsDigit(uint32_t key, uint32_t from, uint32_t to) {
    return key >= from && key <= to;
}

// Keys without Ctrl or Alt; Shift is allowed or chooses the command.
Shortcut PlainKey(uint32_t key, bool shift) {
    switch (key) {
    case VK_BACK:
        return Run(Cmd::Back);
    case VK_ESCAPE:
        return {ShortcutKind::CloseFilter, 0};
    // Shift picks the stronger or reverse variant here: permanent delete, the previous pane for
    // F6, and a move instead of a copy for F7.
    case VK_DELETE:
        return Run(shift ? Cmd::DeletePermanently : Cmd::Delete);
    case VK_F1:
        return Run(Cmd::KeyboardShortcuts);
    case VK_F2:
        return Run(Cmd::Rename);
    case VK_F3:
        return Run(Cmd::Filter);
    case VK_F4:
        return Run(Cmd::TypeAddress);
    case VK_F5:
        return Run(Cmd::Refresh);
    case VK_F6:
        return Run(shift ? Cmd::PreviousPane : Cmd::NextPane);
    case VK_F7:
        return Run(shift ? Cmd::MoveToNextPane : Cmd::CopyToNextPane);
    case VK_F8:
        return Run(Cmd::FolderTree);
    default:
        return NotHandled;
    }
}

Shortcut AltKey(uint32_t key, bool shift, int favoriteCount) {
    switch (key) {
    case VK_RETURN:
        return Run(Cmd::Properties);
    case VK_LEFT:
        return Run(Cmd::Back);
    case VK_RIGHT:
        return Run(Cmd::Forward);
    case VK_UP:
        return Run(Cmd::Up);
    case 'D':
        return Run(Cmd::TypeAddress);
    default:
        break;
    }
    // Alt+1 opens favorite 0 and Alt+9 opens favorite 8. With favoriteCount 3, Alt+4 gives index
    // 3, which is not below 3, so the key is NotHandled. Any Alt+Shift+digit is NotHandled as
    // well.
    if (!shift && IsDigit(key, '1', '9')) {
        const int index = int(key - '1');
        if (index < favoriteCount) return Run(Cmd::OpenFavorite(index));
    }
    return NotHandled;
}

Shortcut CtrlKey(uint32_t key, bool shift) {
    if (IsDigit(key, '1', '9')) {
        // Ctrl+3 activates pane 2. With Shift, 1 to 4 pick view modes 0 to 3 and 6 picks mode 4,
        // while Shift with 5, 7, 8 or 9 is swallowed. Ctrl+0 lies outside this range and falls to
        // the switch below.
        const int32_t digit = int32_t(key - '0');
        if (!shift) return Run(Cmd::ActivatePane(digit - 1));
        switch (digit) {
        case 1:
        case 2:
        case 3:
        case 4:
            return Run(Cmd::ViewMode(digit - 1));
        case 6:
            return Run(Cmd::ViewMode(4));
        default:
            return Consumed;
        }
    }
    switch (key) {
    case VK_TAB:
        return Run(shift ? Cmd::PreviousTab : Cmd::NextTab);
    case VK_PRIOR:
        return Run(Cmd::PreviousTab);
    case VK_NEXT:
        return Run(Cmd::NextTab);
    case '0':
        return Run(Cmd::GoToFolderTree);
    case 'A':
        return Run(shift ? Cmd::InvertSelection : Cmd::SelectAll);
    case 'B':
        // Ctrl+B and Ctrl+Shift+D are kept as Consumed: they run nothing and go no further.
        return shift ? Run(Cmd::FavoritesBar) : Consumed;
    case 'C':
        return Run(shift ? Cmd::CopyPath : Cmd::Copy);
    case 'D':
        return shift ? Consumed : Run(Cmd::AddFavorite);
    case 'F':
        return Run(Cmd::Filter);
    case 'H':
        return Run(Cmd::ShowHidden);
    case 'L':
        return Run(Cmd::TypeAddress);
    case 'N':
        return Run(shift ? Cmd::NewFolder : Cmd::NewWindow);
    case 'R':
        return Run(Cmd::Refresh);
    case 'T':
        return Run(shift ? Cmd::ReopenClosedTab : Cmd::NewTab);
    case 'V':
        return Run(Cmd::Paste);
    case 'W':
    case VK_F4:
        return Run(Cmd::CloseTab);
    case 'X':
        return Run(Cmd::Cut);
    case 'Y':
        return Run(Cmd::Redo);
    case 'Z':
        // Ctrl+Y and Ctrl+Shift+Z both redo.
        return Run(shift ? Cmd::Redo : Cmd::Undo);
    default:
        return NotHandled;
    }
}

} // namespace

Shortcut CommandForKey(uint32_t key, uint8_t modifiers, int favoriteCount) {
    const bool shift = (modifiers & Mod::Shift) != 0;
    const bool ctrl = (modifiers & Mod::Ctrl) != 0;
    const bool alt = (modifiers & Mod::Alt) != 0;
    if (ctrl && alt) return NotHandled; // AltGr arrives as Ctrl+Alt and types characters
    if (ctrl) return CtrlKey(key, shift);
    if (alt) return AltKey(key, shift, favoriteCount);
    return PlainKey(key, shift);
}

} // namespace App
