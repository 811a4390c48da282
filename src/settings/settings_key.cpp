/*
 * Picks the registry key for settings, using a separate one in test mode.
 */
#include "settings/settings_key.h"

#include "settings/test_mode.h"

namespace App {

std::wstring SettingsKey() {
    return IsTestMode() ? L"Software\\ZuviroVodazezu.Test" : L"Software\\ZuviroVodazezu";
}

} // namespace App
