/*
 * Checks test mode and the stored theme choice. ReadTestModeFlag reads ZEMBRA_EXPLORER_TEST afresh
 * on each call, while IsTestMode keeps its first answer, and in test mode the settings key gets a
 * .Test suffix. The theme test writes values of several registry types under a scratch subkey and
 * checks what ReadThemeChoice makes of each one.
 */
#include "settings/settings_key.h"
#include "settings/test_mode.h"
#include "settings/theme_choice.h"

#include <gtest/gtest.h>

#include <windows.h>

TEST(TestMode, AnyValueIncludingEmptyMeansTestMode) {
    // The test runner sets the variable for every test process.
    EXPECT_TRUE(App::IsTestMode());
    EXPECT_EQ(App::SettingsKey(), L"Software\\ZuviroVodazezu.Test");

    wchar_t saved[64] = {};
    // n is 0 when the variable is missing, in which case "1" is set on the way out.
    DWORD n = GetEnvironmentVariableW(L"ZEMBRA_EXPLORER_TEST", saved, 64);
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_TEST", L"");
    // Only presence counts: an empty value still means test mode.
    EXPECT_TRUE(App::ReadTestModeFlag());
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_TEST", nullptr);
    EXPECT_FALSE(App::ReadTestModeFlag());
    // IsTestMode keeps its earlier answer even though the flag now reads false.
    EXPECT_TRUE(App::IsTestMode()); // read once, never changes
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_TEST", n ? saved : L"1");
}

TEST(ThemeChoice, StoredValuesAreClampedAndErrorsMeanFollowWindows) {
    const std::wstring key = App::SettingsKey() + L"\\ThemeScratch";
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    EXPECT_EQ(App::ReadThemeChoice(HKEY_CURRENT_USER, key), 0u); // no key at all

    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(App::ReadThemeChoice(HKEY_CURRENT_USER, key), 0u); // no value

    struct Case {
        DWORD stored;
        DWORD expected;
    };
    // 0, 1 and 2 pass unchanged; anything higher becomes 2, up to 0xFFFFFFFF.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{7, 2}, Case{0xFFFFFFFF, 2}}) {
        RegSetValueExW(handle, L"Theme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.stored), sizeof(DWORD));
        EXPECT_EQ(App::ReadThemeChoice(HKEY_CURRENT_USER, key), c.expected) << c.stored;
    }
    const wchar_t text[] = L"1";
    RegSetValueExW(handle, L"Theme", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
    // The text "1" gives 0, not 1, so a value is read only when it is stored as a DWORD.
    EXPECT_EQ(App::ReadThemeChoice(HKEY_CURRENT_USER, key), 0u);
    // Four bytes, as a number has, but not stored as one.
    const BYTE one[4] = {1, 0, 0, 0};
    for (DWORD type : {DWORD(REG_BINARY), DWORD(REG_DWORD_BIG_ENDIAN)}) {
        RegSetValueExW(handle, L"Theme", 0, type, one, sizeof(one));
        EXPECT_EQ(App::ReadThemeChoice(HKEY_CURRENT_USER, key), 0u) << type;
    }
    ULONGLONG wide = 1;
    RegSetValueExW(handle, L"Theme", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&wide), sizeof(wide));
    // A 64-bit 1 also gives 0.
    EXPECT_EQ(App::ReadThemeChoice(HKEY_CURRENT_USER, key), 0u);

    RegCloseKey(handle);
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}
