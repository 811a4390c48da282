#pragma once

#include <string>

namespace App {

// The program's key under HKEY_CURRENT_USER; test runs use their own so they never touch a user's
// settings.
std::wstring SettingsKey();

} // namespace App
