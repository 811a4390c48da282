// Opening files, their properties, shortcut targets and known folders: the shell's services the
// window calls directly.
#pragma once

#include "platform/shell_items.h"

#include <windows.h>

#include <string>
#include <vector>

namespace App::Shell {

using Zembra::KnownFolderPath;

// Opens the path with its default verb, with directory as the working folder (none when empty).
bool Execute(HWND owner, const std::wstring& path, const std::wstring& directory);

// The system's properties dialog: of one item, or one dialog for several. Nothing for none.
void ShowProperties(HWND owner, const std::vector<std::wstring>& paths);

// The folder a shortcut file points to; empty when it points elsewhere or cannot be read.
std::wstring ShortcutFolder(const std::wstring& linkPath);

} // namespace App::Shell
