#pragma once

#include <windows.h>

#include <string>

namespace App {

// The stored colour choice: 0 follow Windows, 1 light, 2 dark. A missing or unreadable value means
// 0; anything above 2 means 2.
DWORD ReadThemeChoice(HKEY root, const std::wstring& subKey);
bool WriteThemeChoice(HKEY root, const std::wstring& subKey, DWORD theme);

} // namespace App
