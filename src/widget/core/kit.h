// The toolkit's process-wide configuration: the application's window icon, a hook on the options of
// every window the toolkit creates, and the application's theme choice.
#pragma once

#include "widget/core/theme.h"
#include "widget/core/window_options.h"

#include <windows.h>

#include <cstdint>
#include <functional>

namespace Zembra::Widget {

struct KitSettings {
    int32_t windowIcon = 0; // icon resource id of the executable; 0 = none
    std::function<void(WindowOptions&)> adjustWindowOptions;
};

namespace Kit {

void Configure(KitSettings settings);
KitSettings& Settings();

void AdjustWindowOptions(WindowOptions& options);
// The system's build number, as the kernel reports it (compatibility layers do not shift it); 0
// when it cannot be read.
DWORD WindowsBuild();
// The big and small application icon at the window's DPI; an icon that cannot be loaded is skipped.
void ApplyWindowIcon(HWND window);

// 0 follow the system, 1 light, 2 dark.
int32_t ThemeChoice();
// Stores the choice, switches the dark mode of system-drawn parts where the system has one, and
// sends RefreshThemeMessage to every toolkit window of the calling thread.
void SetThemeChoice(int32_t choice);

// The message a toolkit window answers by rebuilding its theme (when it follows the system theme);
// windows without a toolkit window behind them leave it to the default procedure.
UINT RefreshThemeMessage();

// Builds the theme of the current choice, then lets adjust (may be empty) change it.
std::function<Theme()> ThemeChoiceProvider(std::function<void(Theme&)> adjust);

// Makes a window's theme follow the choice.
template <class Window> void FollowThemeChoice(Window& window, std::function<void(Theme&)> adjust) {
    window.SetThemeProvider(ThemeChoiceProvider(std::move(adjust)));
}

} // namespace Kit

} // namespace Zembra::Widget
