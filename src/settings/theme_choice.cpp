/*
 * Reads and writes the colour choice as a DWORD value named Theme under a given key. A value of
 * another type reads as 0, and reads are clamped to at most 2, so 5 gives 2.
 */
#include "settings/theme_choice.h"

namespace App {

DWORD ReadThemeChoice(HKEY root, const std::wstring& subKey) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(root, subKey.c_str(), L"Theme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return 0;
    return value > 2 ? 2 : value;
}

bool WriteThemeChoice(HKEY root, const std::wstring& subKey, DWORD theme) {
    return RegSetKeyValueW(root, subKey.c_str(), L"Theme", REG_DWORD, &theme, sizeof(theme)) == ERROR_SUCCESS;
}

} // namespace App
