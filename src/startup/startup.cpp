/*
 * Runs the process from start to exit through a StartupSteps table, so a test can replace any
 * step. RunStartup turns on heap termination on corruption and OLE, prepares the data folder and
 * initializes the application. It then applies the toolkit defaults, usage statistics (not in test
 * mode) and the stored theme, parses the command line, opens the main window, runs a script in
 * test mode and runs the loop. Every path ends in Shutdown, which flushes the clipboard, waits for
 * file operations and flushes usage statistics before OLE is released. If initialization or
 * opening the window fails, an error is shown and the exit code is GraphicsUnavailableExitCode.
 */
#include "startup/startup.h"

#include "app/shell/clipboard_holder.h"
#include "app/shell/running_operations.h"
#include "app/window/main_window.h"
#include "startup/command_line.h"
#include "settings/data_directory.h"
#include "strings/app_strings.h"
#include "settings/settings_key.h"
#include "settings/test_mode.h"
#include "settings/theme_choice.h"
#include "usage/usage_stats.h"
#include "widget/core/application.h"
#include "widget/core/kit.h"

#include <ole2.h>

#include <vector>

namespace App {

namespace {

constexpr wchar_t ProductName[] = L"ZuviroVodazezu";
constexpr wchar_t ProductVersion[] = L"0.1.0";

// Where usage reports are filed when the settings name a collector but no id or secret of their own.
constexpr wchar_t DefaultMeasurementId[] = L"G-K7M2PQ4XRT";
constexpr wchar_t DefaultApiSecret[] = L"Hq3sLm9TzpXc2Rb8wNvK_e";

constexpr DWORD ScriptBufferChars = 32768;

constexpr int32_t ApplicationIconId = 100;

// The buffer holds the longest value an environment variable can have.
std::wstring ScriptFromEnvironment() {
    std::vector<wchar_t> buffer(ScriptBufferChars, L'\0');
    DWORD n = GetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", buffer.data(), ScriptBufferChars);
    // 0 means the variable is unset or empty. A value that does not fit makes n the size it would
    // need, at least the buffer size, and that value is dropped.
    if (n == 0 || n >= ScriptBufferChars) return {};
    return std::wstring(buffer.data(), n);
}

// The clipboard is flushed while file operations may still be running, and the usage flush is
// given 1500 ms.
void Shutdown(const StartupSteps& steps) {
    if (steps.flushClipboard) steps.flushClipboard();
    WaitForFileOperations(steps);
    if (steps.flushUsageStatistics) steps.flushUsageStatistics(1500);
}

} // namespace

void WaitForFileOperations(const StartupSteps& steps) {
    if (!steps.runningOperations) return;
    // The count is checked before each sleep, so with no operations running nothing sleeps, and
    // the longest wait is 30 × 100 ms = 3 s. A set runningOperations needs sleep to be set too.
    for (int sleeps = 0; sleeps < 30 && steps.runningOperations() > 0; ++sleeps)
        steps.sleep(100);
}

Zembra::Widget::KitSettings ApplicationDefaults(bool testMode) {
    Zembra::Widget::KitSettings settings;
    settings.windowIcon = ApplicationIconId;
    // Test windows live off-screen and never take the activation from whoever runs the tests.
    if (testMode)
        settings.adjustWindowOptions = [](Zembra::Widget::WindowOptions& options) {
            options.hasPosition = true;
            options.x = -30000;
            options.y = 100;
            options.activateOnShow = false;
        };
    return settings;
}

StartupSteps StartupSteps::Program() {
    StartupSteps s;
    s.prepareDataDirectory = [] { PrepareDataDirectory(); };
    s.initApplication = [] {
        Zembra::Widget::ApplicationOptions options;
        options.prewarmGraphics = true;
        options.perMonitorDpiAware = true;
        options.className = ProductName;
        options.appName = ProductName;
        return Zembra::Widget::Application::Instance().Init(options);
    };
    s.setApplicationDefaults = [](bool testMode) {
        Zembra::Widget::Kit::Configure(ApplicationDefaults(testMode));
    };
    s.startUsageStatistics = [] {
        Zembra::Usage::Start({ProductName, ProductVersion, HKEY_CURRENT_USER, SettingsKey(), DefaultMeasurementId,
                              DefaultApiSecret});
    };
    s.applyThemeChoice = [](DWORD theme) { Zembra::Widget::Kit::SetThemeChoice(int32_t(theme)); };
    s.createMainWindow = []() -> std::unique_ptr<ExplorerWindow> {
        return std::make_unique<MainWindow>(Shell::SystemShellActions());
    };
    s.runLoop = [] {
        auto& app = Zembra::Widget::Application::Instance();
        int code = app.Run();
        app.PumpPending();
        return code;
    };
    s.showStartupError = [](const std::wstring& text, const std::wstring& caption) {
        MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR);
    };
    s.flushClipboard = [] { Shell::FlushClipboard(); };
    s.runningOperations = [] { return Shell::RunningOperations(); };
    s.sleep = [](DWORD ms) { Sleep(ms); };
    s.flushUsageStatistics = [](DWORD milliseconds) { Zembra::Usage::Flush(int(milliseconds)); };
    return s;
}

int RunStartup(int nCmdShow, const StartupSteps& steps) {
    HeapSetInformation(nullptr, HeapEnableTerminationOnCorruption, nullptr, 0);
    // A failed OleInitialize does not stop start-up; only a successful one is balanced by
    // OleUninitialize at the end.
    bool oleInitialized = SUCCEEDED(OleInitialize(nullptr));
    int exitCode = 0;

    auto fail = [&] {
        steps.showStartupError(Text(Str::GraphicsUnavailable), Text(Str::ProductName));
        exitCode = GraphicsUnavailableExitCode;
    };

    // Read once here and used alike for the defaults, the usage statistics and the script
    // decision.
    const bool testMode = steps.testMode ? steps.testMode() : IsTestMode();
    // Comes before anything can call DataDirectory, which would create the new folder and so stop
    // the old files from being carried over.
    steps.prepareDataDirectory();
    if (!steps.initApplication()) {
        fail();
    } else {
        steps.setApplicationDefaults(testMode);
        if (!testMode) steps.startUsageStatistics();
        // A missing or unreadable stored choice gives 0.
        steps.applyThemeChoice(ReadThemeChoice(HKEY_CURRENT_USER, SettingsKey()));
        CommandLine commandLine = ParseCommandLine();

        // Without a main window nothing would ever end the loop, so start-up goes straight on to
        // shutdown.
        if (std::unique_ptr<ExplorerWindow> window = steps.createMainWindow()) {
            if (!window->Open(nCmdShow, commandLine.path, commandLine.newWindow)) {
                // The window is destroyed before the error box appears, and the exit code becomes
                // 3.
                window.reset();
                fail();
            } else {
                // A script deletes, renames and writes files where it says: only a test may run
                // one, never a variable a user's process happened to inherit.
                std::wstring script = testMode ? ScriptFromEnvironment() : std::wstring();
                if (!script.empty()) window->RunScript(script);
                exitCode = steps.runLoop();
                // The window is destroyed before Shutdown, so the clipboard flush and the wait for
                // file operations happen with no window left.
                window.reset();
            }
        }
    }

    // Reached on every path, a failed initialization included, so each shutdown step must cope
    // with an application that never started.
    Shutdown(steps);
    if (oleInitialized) OleUninitialize();
    return exitCode;
}

} // namespace App
