/*
 * Builds the light, dark and high-contrast themes and reads the system's colour settings from the
 * registry and system parameters; ThemeForChoice and ThemeFromSettings combine the two, with high
 * contrast taking precedence, so a caller reads the settings once and then picks a theme. Light
 * and dark derive their accent family from one colour, while high contrast starts from dark and
 * overwrites its colours with system colours.
 */
#include "widget/core/theme.h"

namespace Zembra::Widget {

namespace {

// The fallback accent when the registry has none; DefaultTheme and the high-contrast base use it
// too.
constexpr Color DefaultAccent = {0 / 255.0f, 120 / 255.0f, 212 / 255.0f, 1};
constexpr wchar_t DwmKey[] = L"Software\\Microsoft\\Windows\\DWM";
constexpr wchar_t PersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

Color Rgb(int r, int g, int b, float a = 1) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

Color Gray(int v, float a) {
    return Rgb(v, v, v, a);
}

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

bool ReadDword(HKEY root, const std::wstring& subKey, const wchar_t* name, DWORD& value) {
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD restricts the read to a DWORD, so a value of another type, like a missing
    // value or key, returns false.
    return RegGetValueW(root, subKey.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
           ERROR_SUCCESS;
}

Color SystemColor(int index) {
    DWORD c = GetSysColor(index);
    // GetSysColor packs red in the low byte, then green, then blue.
    return Rgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void SetAccentFamily(Theme& t, Color accent) {
    t.accent = accent;
    // Hover and pressed keep the accent's colour and only lower its alpha, to 0.9 and 0.8.
    t.accentHover = WithAlpha(accent, 0.9f);
    t.accentPressed = WithAlpha(accent, 0.8f);
}

} // namespace

Theme Theme::Light(Color a) {
    Theme t;
    t.mode = 0;
    t.windowBackground = Gray(243, 1);
    t.layerBackground = Gray(255, 0.7f);
    t.cardBackground = Gray(252, 1);
    t.textPrimary = Gray(0, 0.896f);
    t.textSecondary = Gray(0, 0.606f);
    t.textDisabled = Gray(0, 0.361f);
    t.textOnAccent = Gray(255, 1);
    // Light darkens the accent to 85%: a channel of 0.8 becomes 0.68.
    SetAccentFamily(t, Color{a.r * 0.85f, a.g * 0.85f, a.b * 0.85f, 1});
    t.accentDisabled = Gray(0, 0.22f);
    t.textOnAccentDisabled = Gray(255, 1);
    t.controlFill = Gray(255, 0.7f);
    t.controlFillHover = Gray(233, 0.85f);
    t.controlFillPressed = Gray(218, 0.85f);
    t.controlFillDisabled = Gray(249, 0.3f);
    t.controlStroke = Gray(0, 0.16f);
    t.controlStrongStroke = Gray(0, 0.447f);
    t.controlStrokeDisabled = Gray(0, 0.0578f);
    t.subtleFillHover = Gray(0, 0.075f);
    t.subtleFillPressed = Gray(0, 0.05f);
    t.dividerStroke = Gray(0, 0.0578f);
    t.focusStrokeOuter = Gray(0, 0.896f);
    t.focusStrokeInner = Gray(255, 1);
    t.success = Rgb(15, 123, 15);
    t.caution = Rgb(157, 93, 0);
    t.critical = Rgb(196, 43, 28);
    return t;
}

Theme Theme::Dark(Color a) {
    Theme t;
    t.mode = 1;
    t.windowBackground = Gray(32, 1);
    t.layerBackground = Gray(255, 0.0538f);
    t.cardBackground = Gray(44, 1);
    t.textPrimary = Gray(255, 1);
    t.textSecondary = Gray(255, 0.786f);
    t.textDisabled = Gray(255, 0.363f);
    t.textOnAccent = Gray(0, 1);
    // Moves each channel 35% of the way to white: 0.2 becomes 0.2 + 0.8 * 0.35 = 0.48.
    auto lighten = [](float v) { return v + (1 - v) * 0.35f; };
    SetAccentFamily(t, Color{lighten(a.r), lighten(a.g), lighten(a.b), 1});
    t.accentDisabled = Gray(255, 0.158f);
    t.textOnAccentDisabled = Gray(255, 0.53f);
    t.controlFill = Gray(255, 0.0605f);
    t.controlFillHover = Gray(255, 0.0837f);
    t.controlFillPressed = Gray(255, 0.0326f);
    t.controlFillDisabled = Gray(255, 0.0419f);
    t.controlStroke = Gray(255, 0.0698f);
    t.controlStrongStroke = Gray(255, 0.544f);
    t.controlStrokeDisabled = Gray(255, 0.0698f);
    t.subtleFillHover = Gray(255, 0.0605f);
    t.subtleFillPressed = Gray(255, 0.0326f);
    t.dividerStroke = Gray(255, 0.0837f);
    t.focusStrokeOuter = Gray(255, 1);
    t.focusStrokeInner = Gray(0, 0.7f);
    t.success = Rgb(108, 203, 95);
    t.caution = Rgb(252, 225, 0);
    t.critical = Rgb(255, 153, 164);
    return t;
}

Theme Theme::HighContrast() {
    // Every colour field is reassigned below from a system colour, so the dark base contributes
    // only the non-colour fields.
    Theme t = Dark(DefaultAccent);
    t.mode = 2;
    t.highContrast = 1;
    // Reads one system colour and writes it to each listed field, so each group shares one colour.
    auto assign = [](int index, std::initializer_list<Color*> targets) {
        Color c = SystemColor(index);
        for (Color* target : targets)
            *target = c;
    };
    assign(COLOR_WINDOW, {&t.windowBackground, &t.layerBackground, &t.cardBackground, &t.focusStrokeInner});
    assign(COLOR_WINDOWTEXT, {&t.textPrimary, &t.textSecondary, &t.dividerStroke});
    assign(COLOR_GRAYTEXT, {&t.textDisabled, &t.textOnAccentDisabled, &t.controlStrokeDisabled});
    assign(COLOR_HIGHLIGHTTEXT, {&t.textOnAccent});
    assign(COLOR_HIGHLIGHT, {&t.accent});
    assign(COLOR_HOTLIGHT,
           {&t.accentHover, &t.accentPressed, &t.focusStrokeOuter, &t.success, &t.caution, &t.critical});
    assign(COLOR_BTNFACE, {&t.accentDisabled, &t.controlFill, &t.controlFillHover, &t.controlFillPressed,
                           &t.controlFillDisabled, &t.subtleFillHover, &t.subtleFillPressed});
    assign(COLOR_BTNTEXT, {&t.controlStroke, &t.controlStrongStroke});
    return t;
}

Theme Theme::FromSystem() {
    // Reads the system settings anew on each call.
    return ThemeFromSettings(ReadSystemThemeSettings());
}

const Theme& DefaultTheme() {
    // Built once on first use from fixed values, reading no system setting.
    static const Theme theme = Theme::Light(DefaultAccent);
    return theme;
}

Color ReadAccentColorAt(HKEY root, const std::wstring& subKey) {
    DWORD v = 0;
    // AccentColor is tried first, and the top byte of either value is ignored, so alpha is always
    // 1; 0x00D47800 as AccentColor gives red 0x00, green 0x78, blue 0xD4.
    if (ReadDword(root, subKey, L"AccentColor", v))
        return Rgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    if (ReadDword(root, subKey, L"ColorizationColor", v))
        return Rgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
    return DefaultAccent;
}

bool ReadAppsUseLightThemeAt(HKEY root, const std::wstring& subKey) {
    // v starts at 1 and a failed read short-circuits to true, so a missing or non-DWORD value
    // means light.
    DWORD v = 1;
    return !ReadDword(root, subKey, L"AppsUseLightTheme", v) || v != 0;
}

Color ReadAccentColor() {
    return ReadAccentColorAt(HKEY_CURRENT_USER, DwmKey);
}

bool IsHighContrast() {
    HIGHCONTRASTW hc = {};
    hc.cbSize = sizeof(hc);
    // A failed query counts as high contrast off.
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) &&
           (hc.dwFlags & HCF_HIGHCONTRASTON);
}

SystemThemeSettings ReadSystemThemeSettings() {
    SystemThemeSettings s;
    s.highContrast = IsHighContrast();
    s.accent = ReadAccentColor();
    s.appsUseLightTheme = ReadAppsUseLightThemeAt(HKEY_CURRENT_USER, PersonalizeKey);
    return s;
}

Theme ThemeFromSettings(const SystemThemeSettings& s) {
    if (s.highContrast) return Theme::HighContrast();
    return s.appsUseLightTheme ? Theme::Light(s.accent) : Theme::Dark(s.accent);
}

Theme ThemeForChoice(int32_t choice, const SystemThemeSettings& s) {
    // Checked here as well as in ThemeFromSettings, because choices 1 and 2 would otherwise bypass
    // it.
    if (s.highContrast) return Theme::HighContrast();
    switch (choice) {
    case 1:
        return Theme::Light(s.accent);
    case 2:
        return Theme::Dark(s.accent);
    // Choice 0 and any unknown value follow the system's light or dark setting.
    default:
        return ThemeFromSettings(s);
    }
}

} // namespace Zembra::Widget
