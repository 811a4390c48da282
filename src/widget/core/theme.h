// The colours and sizes all toolkit drawing takes; each host keeps its own copy.
#pragma once

#include "widget/graphics/color.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace Zembra::Widget {

struct Theme {
    int32_t mode = 0; // 0 light, 1 dark, 2 high contrast

    Color windowBackground, layerBackground, cardBackground;
    Color textPrimary, textSecondary, textDisabled, textOnAccent;
    Color accent, accentHover, accentPressed, accentDisabled, textOnAccentDisabled;
    Color controlFill, controlFillHover, controlFillPressed, controlFillDisabled;
    Color controlStroke, controlStrongStroke, controlStrokeDisabled;
    Color subtleFillHover, subtleFillPressed, dividerStroke;
    Color focusStrokeOuter, focusStrokeInner;
    Color success, caution, critical;

    float controlHeight = 32;
    float cornerRadius = 4;
    float buttonPaddingX = 11;
    float bodyTextSize = 14;
    float captionTextSize = 12;
    float subtitleTextSize = 20;
    float iconSize = 16;
    double stateTransitionSeconds = 0.15;

    int32_t highContrast = 0;

    // Light and dark are derived from an accent colour; high contrast takes the system colours.
    static Theme Light(Color accent);
    static Theme Dark(Color accent);
    static Theme HighContrast();
    // High contrast when it is on, otherwise light or dark as the user's apps are set.
    static Theme FromSystem();
};

// The theme of widgets that are not in a tree: light with the default accent.
const Theme& DefaultTheme();

Color ReadAccentColor();
bool IsHighContrast();

// What the system says about colours, read once per theme built.
struct SystemThemeSettings {
    bool highContrast = false;
    Color accent;
    bool appsUseLightTheme = true;
};

SystemThemeSettings ReadSystemThemeSettings();
// The accent from the DWORD "AccentColor" (red in the low byte), else "ColorizationColor" (blue in the
// low byte), else the default blue; values of another type count as missing.
Color ReadAccentColorAt(HKEY root, const std::wstring& subKey);
// False only when "AppsUseLightTheme" reads as the DWORD 0.
bool ReadAppsUseLightThemeAt(HKEY root, const std::wstring& subKey);
Theme ThemeFromSettings(const SystemThemeSettings& settings);
// choice: 0 follow the system, 1 light, 2 dark. High contrast wins over every choice.
Theme ThemeForChoice(int32_t choice, const SystemThemeSettings& settings);

} // namespace Zembra::Widget
