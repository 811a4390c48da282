// The program's start-up and shutdown order.
#pragma once

#include "app/window/explorer_window.h"
#include "widget/core/kit.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace App {

// The steps of start-up and shutdown that reach outside this folder. Program() gives the real ones;
// a test replaces some to drive the failure paths.
struct StartupSteps {
    // Whether the process runs in test mode; null asks IsTestMode.
    std::function<bool()> testMode;
    std::function<void()> prepareDataDirectory;
    std::function<bool()> initApplication;
    std::function<void(bool testMode)> setApplicationDefaults;
    std::function<void()> startUsageStatistics;
    std::function<void(DWORD theme)> applyThemeChoice;
    // Null while the program has no main window to show.
    std::function<std::unique_ptr<ExplorerWindow>()> createMainWindow;
    // Application::Run, then one PumpPending for work posted in the last moments.
    std::function<int()> runLoop;
    std::function<void(const std::wstring& text, const std::wstring& caption)> showStartupError;
    std::function<void()> flushClipboard;
    std::function<int32_t()> runningOperations;
    std::function<void(DWORD milliseconds)> sleep;
    std::function<void(DWORD milliseconds)> flushUsageStatistics;

    static StartupSteps Program();
};

inline constexpr int GraphicsUnavailableExitCode = 3;

// The toolkit's defaults for this program: the application icon and, in test mode, windows that
// stay off-screen and inactive.
Zembra::Widget::KitSettings ApplicationDefaults(bool testMode);

// Runs the whole process: start-up, the loop, shutdown. Returns the exit code.
int RunStartup(int nCmdShow, const StartupSteps& steps);

// Waits, at most 30 times 100 ms, for running file operations to end.
void WaitForFileOperations(const StartupSteps& steps);

} // namespace App
