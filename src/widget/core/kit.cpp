#include "widget/core/kit.h"

#include "widget/core/application.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace Zembra::Widget::Kit {

namespace {

std::atomic<int32_t> themeChoice{0};

KitSettings& Instance() {
    static KitSettings* settings = new KitSettings;
    return *settings;
}

} // namespace

DWORD WindowsBuild() {
    static const DWORD build = [] {
        using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        auto get = ntdll ? reinterpret_cast<GetVersion>(
                               reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                         : nullptr;
        OSVERSIONINFOW info = {};
        info.dwOSVersionInfoSize = sizeof(info);
        if (!get || get(&info) != 0) return DWORD(0);
        return info.dwBuildNumber;
    }();
    return build;
}

namespace {

// The process-wide dark mode of system-drawn parts (menus, scroll bars) has no documented switch;
// uxtheme's unnamed exports provide it from build 18362 on. Without them nothing changes.
void SetAppDarkMode(int32_t choice) {
    if (WindowsBuild() <= 18361) return;
    HMODULE uxtheme = GetModuleHandleW(L"uxtheme.dll");
    if (!uxtheme) uxtheme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!uxtheme) return;
    using SetPreferredAppMode = int(WINAPI*)(int);
    using Flush = void(WINAPI*)();
    auto setMode = reinterpret_cast<SetPreferredAppMode>(
        reinterpret_cast<void*>(GetProcAddress(uxtheme, MAKEINTRESOURCEA(135))));
    auto refresh =
        reinterpret_cast<Flush>(reinterpret_cast<void*>(GetProcAddress(uxtheme, MAKEINTRESOURCEA(104))));
    auto flush =
        reinterpret_cast<Flush>(reinterpret_cast<void*>(GetProcAddress(uxtheme, MAKEINTRESOURCEA(136))));
    if (!setMode || !refresh || !flush) return;
    setMode(choice == 2 ? 2 : choice == 1 ? 3 : 1);
    refresh();
    flush();
}

BOOL CALLBACK RefreshWindow(HWND window, LPARAM) {
    const std::wstring& prefix = Application::Instance().Options().className;
    wchar_t name[256];
    int n = GetClassNameW(window, name, int(std::size(name)));
    if (n <= 0) return TRUE;
    std::wstring className(name, size_t(n));
    if (className == prefix + L".Window" || className == prefix + L".ShadowWindow")
        SendMessageW(window, RefreshThemeMessage(), 0, 0);
    return TRUE;
}

// Each icon is loaded once per size and kept for the life of the process, so every window and every
// DPI change reuses it: a window does not destroy the icons it is given, and icons loaded per call
// would pile up. (The system's shared loading would hand back the first size loaded for any size.)
HICON LoadIconAt(int32_t id, int width, int height) {
    static std::mutex* mutex = new std::mutex;
    static auto* icons = new std::map<std::tuple<int32_t, int, int>, HICON>;
    std::lock_guard lock(*mutex);
    auto [it, added] = icons->try_emplace({id, width, height}, nullptr);
    if (added)
        it->second = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                                   IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
    return it->second;
}

} // namespace

void Configure(KitSettings settings) {
    Instance() = std::move(settings);
}

KitSettings& Settings() {
    return Instance();
}

void AdjustWindowOptions(WindowOptions& options) {
    if (Instance().adjustWindowOptions) Instance().adjustWindowOptions(options);
}

void ApplyWindowIcon(HWND window) {
    int32_t id = Instance().windowIcon;
    if (id == 0 || !window) return;
    UINT dpi = GetDpiForWindow(window);
    if (dpi == 0) dpi = 96;
    if (HICON bigIcon =
            LoadIconAt(id, GetSystemMetricsForDpi(SM_CXICON, dpi), GetSystemMetricsForDpi(SM_CYICON, dpi)))
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    if (HICON smallIcon = LoadIconAt(id, GetSystemMetricsForDpi(SM_CXSMICON, dpi),
                                     GetSystemMetricsForDpi(SM_CYSMICON, dpi)))
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}

int32_t ThemeChoice() {
    return themeChoice.load();
}

void SetThemeChoice(int32_t choice) {
    themeChoice = choice;
    SetAppDarkMode(choice);
    EnumThreadWindows(GetCurrentThreadId(), RefreshWindow, 0);
}

UINT RefreshThemeMessage() {
    static const UINT message = RegisterWindowMessageW(L"ZembraWidget.RefreshTheme");
    return message;
}

std::function<Theme()> ThemeChoiceProvider(std::function<void(Theme&)> adjust) {
    return [adjust = std::move(adjust)] {
        Theme theme = ThemeForChoice(ThemeChoice(), ReadSystemThemeSettings());
        if (adjust) adjust(theme);
        return theme;
    };
}

} // namespace Zembra::Widget::Kit
