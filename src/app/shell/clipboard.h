// Cut, copy and paste of files through the system clipboard, as the desktop's file manager does it.
#pragma once

#include "app/shell/clipboard_holder.h"

#include <windows.h>

#include <string>
#include <vector>

namespace App::Shell {

// The registered format that tells a paste whether the files were cut (move) or copied.
UINT PreferredDropEffectFormat();

// Puts the shell's data object of the paths on the clipboard with "cut" or "copy" as the preferred
// drop effect. False, and the clipboard unchanged, when any path cannot be parsed or the clipboard
// refuses.
bool CopyToClipboard(HWND owner, std::vector<std::wstring> paths, bool cut);

struct ClipboardFiles {
    std::vector<std::wstring> paths;
    bool move = false;
    DWORD sequence = 0; // the clipboard's sequence number while these were read
    // A file list was there but did not keep within its block: nothing of it may be pasted, not
    // even by the shell.
    bool unreadable = false;
};

ClipboardFiles ReadClipboardFileList();

// The files on the clipboard; move tells whether they were cut.
std::vector<std::wstring> ReadClipboardFiles(bool& move);

// True when the clipboard holds files or file contents a folder can take.
bool CanPaste();

// Empties the clipboard only when its content is still the one read with that sequence number.
bool EmptyClipboardIfUnchanged(DWORD sequence);

} // namespace App::Shell
