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

// An environment block (NAME=value strings, each ending in a zero, one more zero at the end)
// without the variables that make a run of the program a test: the script it would run and the
// test mode. Names compare without case, as the system compares them.
std::vector<wchar_t> EnvironmentWithoutTestVariables(const wchar_t* block);

// Starts program with the command line's parameters and this process's environment less the test
// variables, so a script that opens a new window does not run again in it. The process handle goes
// to *process when asked for (the caller closes it). False when nothing started.
bool StartProgramCopy(const std::wstring& program, const std::wstring& parameters, HANDLE* process = nullptr);

} // namespace App::Shell
