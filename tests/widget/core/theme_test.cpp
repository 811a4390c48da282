/*
 * Checks how themes are built. It covers the all-black default, the Light and Dark palettes
 * derived from one accent, and the high-contrast theme taken from system colours. It also covers
 * the registry readers for the accent colour and the light-apps flag, and the table that picks a
 * mode from the user's choice and the system settings. Registry cases write into a ScratchKey and
 * point the readers at its path, so the machine's real settings never affect them. Modes compare
 * as numbers: 0 is light, 1 is dark and 2 is high contrast.
 */
#include "widget/core/theme.h"

#include "test_widgets.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zembra::Widget;

namespace {

// Compares all four channels within 1e-4, since derived colours come from float arithmetic; alpha
// defaults to opaque.
void ExpectColor(Color actual, float r, float g, float b, float a = 1) {
    EXPECT_NEAR(actual.r, r, 1e-4);
    EXPECT_NEAR(actual.g, g, 1e-4);
    EXPECT_NEAR(actual.b, b, 1e-4);
    EXPECT_NEAR(actual.a, a, 1e-4);
}

// A registry key of the test's own under the test-mode settings key, removed afterwards.
class ScratchKey {
public:
    // The process id in the path keeps test processes that run at the same time from sharing a
    // key.
    ScratchKey()
        : path(L"Software\\ZuviroVodazezu.Test\\ThemeTest" + std::to_wstring(GetCurrentProcessId())) {
        // The key is cleared first, so values left by an earlier run that stopped before its
        // destructor cannot leak into this one.
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    }
    ~ScratchKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }
    void Dword(const wchar_t* name, DWORD v) const {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name, REG_DWORD, &v, sizeof(v)),
                  ERROR_SUCCESS);
    }
    void Text(const wchar_t* name, const std::wstring& v) const {
        // The byte count includes the terminating null character.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name, REG_SZ, v.c_str(),
                                  DWORD((v.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    std::wstring path;
};

TEST(Theme, FreshThemeIsBlackWithTheStandardMetrics) {
    Theme t;
    ExpectColor(t.windowBackground, 0, 0, 0);
    ExpectColor(t.critical, 0, 0, 0);
    EXPECT_EQ(t.controlHeight, 32);
    EXPECT_EQ(t.highContrast, 0);
}

TEST(Theme, LightAndDarkDeriveTheirAccent) {
    Color a = {0, 120 / 255.0f, 215 / 255.0f, 1};
    Theme light = Theme::Light(a), dark = Theme::Dark(a);
    EXPECT_EQ(light.mode, 0);
    EXPECT_EQ(dark.mode, 1);
    // Light scales each channel to 85%: green 120/255 ≈ 0.471 becomes ≈ 0.400. Hover keeps that
    // colour at 0.9 alpha.
    ExpectColor(light.accent, 0, 0.85f * 120 / 255, 0.85f * 215 / 255);
    ExpectColor(light.accentHover, 0, 0.85f * 120 / 255, 0.85f * 215 / 255, 0.9f);
    // Dark moves each channel 35% of the way to white: red 0 becomes 0.35, and green becomes 0.471
    // + 0.529 × 0.35 ≈ 0.656. Pressed uses that colour at 0.8 alpha.
    ExpectColor(dark.accent, 0.35f, 120 / 255.0f + (1 - 120 / 255.0f) * 0.35f,
                215 / 255.0f + (1 - 215 / 255.0f) * 0.35f);
    ExpectColor(dark.accentPressed, 0.35f, 120 / 255.0f + (1 - 120 / 255.0f) * 0.35f,
                215 / 255.0f + (1 - 215 / 255.0f) * 0.35f, 0.8f);
    ExpectColor(light.windowBackground, 243 / 255.0f, 243 / 255.0f, 243 / 255.0f);
    ExpectColor(dark.windowBackground, 32 / 255.0f, 32 / 255.0f, 32 / 255.0f);
    ExpectColor(light.textPrimary, 0, 0, 0, 0.896f);
    ExpectColor(dark.focusStrokeInner, 0, 0, 0, 0.7f);
    ExpectColor(light.critical, 196 / 255.0f, 43 / 255.0f, 28 / 255.0f);
    ExpectColor(dark.caution, 252 / 255.0f, 225 / 255.0f, 0);
    EXPECT_EQ(dark.bodyTextSize, light.bodyTextSize);
}

TEST(Theme, HighContrastTakesTheSystemColours) {
    Theme t = Theme::HighContrast();
    EXPECT_EQ(t.mode, 2);
    EXPECT_EQ(t.highContrast, 1);
    auto expectSystem = [](Color c, int index) {
        DWORD v = GetSysColor(index);
        // GetSysColor puts red in the low byte, then green, then blue, so each channel is shifted
        // out and scaled to the range 0 to 1.
        ExpectColor(c, (v & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f);
    };
    expectSystem(t.windowBackground, COLOR_WINDOW);
    expectSystem(t.focusStrokeInner, COLOR_WINDOW);
    expectSystem(t.textSecondary, COLOR_WINDOWTEXT);
    expectSystem(t.controlStrokeDisabled, COLOR_GRAYTEXT);
    expectSystem(t.textOnAccent, COLOR_HIGHLIGHTTEXT);
    expectSystem(t.accent, COLOR_HIGHLIGHT);
    expectSystem(t.critical, COLOR_HOTLIGHT);
    expectSystem(t.subtleFillPressed, COLOR_BTNFACE);
    expectSystem(t.controlStrongStroke, COLOR_BTNTEXT);
}

// Both byte orders, missing values and values of the wrong type.
TEST(Theme, AccentColourFromTheRegistry) {
    struct Case {
        const char* name;
        std::function<void(const ScratchKey&)> write;
        int r, g, b;
    };
    // For AccentColor, red is the lowest byte, so 0x00D77800 gives 0, 120, 215. For
    // ColorizationColor, blue is the lowest byte, so 0xC40078D7 gives the same colour, and its top
    // byte does not become the alpha, which stays 1. When neither value is usable, the reader
    // falls back to 0, 120, 212.
    const Case cases[] = {
        {"accent, red in the low byte", [](const ScratchKey& k) { k.Dword(L"AccentColor", 0x00D77800); }, 0,
         120, 215},
        {"colorization, blue in the low byte",
         [](const ScratchKey& k) { k.Dword(L"ColorizationColor", 0xC40078D7); }, 0, 120, 215},
        {"accent wins",
         [](const ScratchKey& k) {
             k.Dword(L"AccentColor", 0x00030201);
             k.Dword(L"ColorizationColor", 0x00FFFFFF);
         },
         1, 2, 3},
        {"accent of the wrong type",
         [](const ScratchKey& k) {
             // A string AccentColor is passed over in favour of the DWORD colorization value. Blue
             // is its lowest byte, so 0x00102030 gives red 0x10, green 0x20 and blue 0x30.
             k.Text(L"AccentColor", L"0x00D77800");
             k.Dword(L"ColorizationColor", 0x00102030);
         },
         0x10, 0x20, 0x30},
        {"nothing usable", [](const ScratchKey& k) { k.Text(L"ColorizationColor", L"blue"); }, 0, 120, 212},
        {"nothing at all", [](const ScratchKey&) {}, 0, 120, 212},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case gets a fresh key, so values written by one case are gone before the next.
        ScratchKey key;
        k.write(key);
        ExpectColor(ReadAccentColorAt(HKEY_CURRENT_USER, key.path), k.r / 255.0f, k.g / 255.0f, k.b / 255.0f);
    }
}

TEST(Theme, AppsUseLightThemeOnlyAnExactZeroMeansDark) {
    {
        ScratchKey key;
        // A missing value reads as light, and so does the string "0" written further down.
        EXPECT_TRUE(ReadAppsUseLightThemeAt(HKEY_CURRENT_USER, key.path));
        key.Dword(L"AppsUseLightTheme", 0);
        EXPECT_FALSE(ReadAppsUseLightThemeAt(HKEY_CURRENT_USER, key.path));
        key.Dword(L"AppsUseLightTheme", 1);
        EXPECT_TRUE(ReadAppsUseLightThemeAt(HKEY_CURRENT_USER, key.path));
        key.Text(L"AppsUseLightTheme", L"0");
        EXPECT_TRUE(ReadAppsUseLightThemeAt(HKEY_CURRENT_USER, key.path));
    }
    SystemThemeSettings dark;
    dark.appsUseLightTheme = false;
    EXPECT_EQ(ThemeFromSettings(dark).mode, 1);
    // Default settings give mode 0, so they count as light apps.
    EXPECT_EQ(ThemeFromSettings(SystemThemeSettings{}).mode, 0);
}

TEST(Theme, ChoiceTable) {
    struct Case {
        bool highContrast;
        bool appsLight;
        int32_t choice;
        int32_t mode;
    };
    // Choice 1 forces light, choice 2 forces dark, and 0 or any other value follows appsLight;
    // high contrast gives mode 2 whatever the choice.
    const Case cases[] = {
        {true, true, 2, 2},   // high contrast wins over a forced dark choice
        {true, false, 1, 2},  // and over a forced light one
        {true, true, 0, 2},   //
        {false, false, 1, 0}, // forced light on a dark system
        {false, true, 2, 1},  // forced dark on a light system
        {false, false, 0, 1}, // following the system
        {false, true, 0, 0},  //
        {false, false, 7, 1}, // an unknown choice follows the system
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "high contrast " << k.highContrast << ", light apps "
                                        << k.appsLight << ", choice " << k.choice);
        SystemThemeSettings s;
        s.highContrast = k.highContrast;
        s.appsUseLightTheme = k.appsLight;
        s.accent = Color{1, 0, 0, 1};
        Theme t = ThemeForChoice(k.choice, s);
        EXPECT_EQ(t.mode, k.mode);
        // The red accent 1, 0, 0 becomes 0.85, 0, 0 in light mode, derived as in Theme::Light, so
        // the settings' accent reaches the theme.
        if (k.mode == 0) ExpectColor(t.accent, 0.85f, 0, 0);
    }
}

TEST(Theme, WidgetOutsideATreeHasTheDefaultLightTheme) {
    TestWidgets::Probe lonely;
    const Theme& t = lonely.GetTheme();
    EXPECT_EQ(t.mode, 0);
    // With no host, the widget gets the light theme built on the fallback accent 0, 120, 212,
    // scaled to 85% like any light accent.
    ExpectColor(t.accent, 0, 0.85f * 120 / 255, 0.85f * 212 / 255);
    ExpectColor(t.windowBackground, 243 / 255.0f, 243 / 255.0f, 243 / 255.0f);
}

} // namespace
