/*
 * Drives App::RunStartup and App::WaitForFileOperations through a Recorder whose StartupSteps
 * callbacks log each call into one list instead of doing real work. Each test can then compare the
 * exact order of steps and the exit code. A Recorder's flags steer a run into its failure paths:
 * init failing, the window failing to open, or no window at all. The tests also set the real
 * environment variable and a value under the registry settings key, and clear them afterwards so
 * later tests start without them. Shutdown waiting is checked through the recorded sleep lengths
 * rather than real time.
 */
#include "startup/startup.h"

#include "settings/settings_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every step in the order start-up takes it.
struct Recorder {
    // Shared log of step names; the Window and every callback from Steps() append to it, so its
    // order is the order in which RunStartup called them.
    std::vector<std::string> steps;
    bool initOk = true;
    bool openOk = true;
    bool makeWindow = true;
    int loopResult = 42;
    int32_t running = 0;
    // runningOperations returns 0 once this many sleeps are recorded: with 3 and running 2, it
    // answers 2, 2, 2, then 0 after the third sleep.
    int runningDropsAfter = -1; // sleeps after which the operations end; -1 never
    // Each requested sleep length is recorded rather than slept, so the shutdown wait costs no
    // real time.
    std::vector<DWORD> sleeps;
    std::wstring errorText, errorCaption;
    std::wstring script;
    // Starts at 99 so a test can tell whether applyThemeChoice was called at all.
    DWORD theme = 99;

    class Window : public App::ExplorerWindow {
    public:
        explicit Window(Recorder& r) : r_(r) {}
        ~Window() override { r_.steps.push_back("window destroyed"); }
        bool Open(int, const std::wstring&, bool) override {
            r_.steps.push_back("open");
            return r_.openOk;
        }
        void RunScript(const std::wstring& script) override {
            r_.steps.push_back("script");
            r_.script = script;
        }

    private:
        Recorder& r_;
    };

    // Each callback captures this, so the returned StartupSteps must not outlive the Recorder.
    // testMode is left unset here, and the expected "defaults test" step shows that RunStartup
    // then runs in test mode.
    App::StartupSteps Steps() {
        App::StartupSteps s;
        s.prepareDataDirectory = [this] { steps.push_back("prepare"); };
        s.initApplication = [this] {
            steps.push_back("init");
            return initOk;
        };
        s.setApplicationDefaults = [this](bool testMode) { steps.push_back(testMode ? "defaults test" : "defaults"); };
        s.startUsageStatistics = [this] { steps.push_back("usage start"); };
        s.applyThemeChoice = [this](DWORD t) {
            steps.push_back("theme");
            theme = t;
        };
        s.createMainWindow = [this]() -> std::unique_ptr<App::ExplorerWindow> {
            steps.push_back("create");
            if (!makeWindow) return nullptr;
            return std::make_unique<Window>(*this);
        };
        s.runLoop = [this] {
            steps.push_back("loop");
            return loopResult;
        };
        s.showStartupError = [this](const std::wstring& text, const std::wstring& caption) {
            steps.push_back("error");
            errorText = text;
            errorCaption = caption;
        };
        s.flushClipboard = [this] { steps.push_back("clipboard"); };
        s.runningOperations = [this] {
            // int32_t(0) gives both returns the same type, so the lambda's return type deduces to
            // int32_t.
            if (runningDropsAfter >= 0 && int(sleeps.size()) >= runningDropsAfter) return int32_t(0);
            return running;
        };
        s.sleep = [this](DWORD ms) { sleeps.push_back(ms); };
        s.flushUsageStatistics = [this](DWORD ms) { steps.push_back("usage flush " + std::to_string(ms)); };
        return s;
    }
};

using Steps = std::vector<std::string>;

} // namespace

TEST(Startup, RunsEveryStepInOrderAndReturnsTheLoopsExitCode) {
    Recorder r;
    EXPECT_EQ(App::RunStartup(SW_SHOWNORMAL, r.Steps()), 42);
    // Test mode: no usage statistics start.
    EXPECT_EQ(r.steps, (Steps{"prepare", "init", "defaults test", "theme", "create", "open", "loop",
                              "window destroyed", "clipboard", "usage flush 1500"}));
    // running is 0, so shutdown needs no waiting and nothing is slept.
    EXPECT_TRUE(r.sleeps.empty());
}

TEST(Startup, GraphicsFailureShowsTheMessageAndExitsWithThree) {
    Recorder initFails;
    initFails.initOk = false;
    EXPECT_EQ(App::RunStartup(SW_SHOWNORMAL, initFails.Steps()), App::GraphicsUnavailableExitCode);
    // With init failing, defaults, theme and window are skipped, yet the clipboard and usage flush
    // still run.
    EXPECT_EQ(initFails.steps, (Steps{"prepare", "init", "error", "clipboard", "usage flush 1500"}));
    EXPECT_EQ(initFails.errorText, L"Graphics are not available on this computer.");
    EXPECT_EQ(initFails.errorCaption, L"ZuviroVodazezu");

    Recorder openFails;
    openFails.openOk = false;
    // An Open failure gives the same exit code 3, and the window is destroyed before the error
    // message is shown.
    EXPECT_EQ(App::RunStartup(SW_SHOWNORMAL, openFails.Steps()), 3);
    EXPECT_EQ(openFails.steps, (Steps{"prepare", "init", "defaults test", "theme", "create", "open",
                                      "window destroyed", "error", "clipboard", "usage flush 1500"}));
}

TEST(Startup, WithoutAMainWindowStartUpGoesStraightToShutdown) {
    Recorder r;
    r.makeWindow = false;
    // Without a window there is no loop, so the exit code is 0 rather than loopResult.
    EXPECT_EQ(App::RunStartup(SW_SHOWNORMAL, r.Steps()), 0);
    EXPECT_EQ(r.steps, (Steps{"prepare", "init", "defaults test", "theme", "create", "clipboard", "usage flush 1500"}));
}

TEST(Startup, ScriptFromTheEnvironmentRunsBeforeTheLoop) {
    Recorder r;
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", L"key F5");
    App::RunStartup(SW_SHOWNORMAL, r.Steps());
    EXPECT_EQ(r.script, L"key F5");
    // Index 6 follows prepare, init, defaults test, theme, create and open, so the script runs
    // after the window opens and right before the loop.
    EXPECT_EQ(r.steps[6], "script");
    EXPECT_EQ(r.steps[7], "loop");

    Recorder empty;
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", L"");
    App::RunStartup(SW_SHOWNORMAL, empty.Steps());
    // Cleared with nullptr so the variable does not carry over into later tests.
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", nullptr);
    // An empty value counts as no script.
    EXPECT_EQ(std::count(empty.steps.begin(), empty.steps.end(), "script"), 0);

    // The longest value the environment can hold arrives whole.
    Recorder longest;
    // 32766 characters plus the terminator make 32767, the most an environment variable can hold.
    std::wstring big(32766, L'k');
    ASSERT_TRUE(SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", big.c_str()));
    App::RunStartup(SW_SHOWNORMAL, longest.Steps());
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", nullptr);
    EXPECT_EQ(longest.script.size(), big.size());
    EXPECT_TRUE(longest.script == big);

    // Outside test mode a script in the environment is never run.
    Recorder user;
    App::StartupSteps userSteps = user.Steps();
    // With test mode off, the script is skipped even though the variable is set, while the window
    // still opens once.
    userSteps.testMode = [] { return false; };
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", L"key=del");
    App::RunStartup(SW_SHOWNORMAL, userSteps);
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", nullptr);
    EXPECT_EQ(std::count(user.steps.begin(), user.steps.end(), "script"), 0);
    EXPECT_EQ(std::count(user.steps.begin(), user.steps.end(), "open"), 1);
}

TEST(Startup, TheStoredThemeIsClampedBeforeItIsApplied) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, App::SettingsKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    DWORD seven = 7;
    // 7 is beyond the accepted range, so the applied theme must come out clamped to 2.
    RegSetValueExW(key, L"Theme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), sizeof(seven));
    Recorder r;
    App::RunStartup(SW_SHOWNORMAL, r.Steps());
    // Deleted before the checks so a failed expectation does not leave the value behind.
    RegDeleteValueW(key, L"Theme");
    RegCloseKey(key);
    EXPECT_EQ(r.theme, 2u);
}

TEST(Startup, ShutdownWaitsAtMostThreeSecondsForFileOperations) {
    Recorder stuck;
    stuck.running = 1;
    App::RunStartup(SW_SHOWNORMAL, stuck.Steps());
    // A count that never drops gives 30 sleeps of 100 ms, the three-second ceiling.
    EXPECT_EQ(stuck.sleeps, std::vector<DWORD>(30, 100));

    Recorder ending;
    ending.running = 2;
    ending.runningDropsAfter = 3;
    App::WaitForFileOperations(ending.Steps());
    // Here the count drops after 3 sleeps, so waiting stops after 300 ms.
    EXPECT_EQ(ending.sleeps, std::vector<DWORD>(3, 100));
}

namespace {

// Only test mode adds a window-options hook; it places windows at x -30000, off any screen, and
// shows them without activating them.
TEST(Startup, ApplicationDefaultsKeepTestWindowsOffScreen) {
    Zembra::Widget::KitSettings program = App::ApplicationDefaults(false);
    EXPECT_EQ(program.windowIcon, 100);
    EXPECT_FALSE(program.adjustWindowOptions);
    Zembra::Widget::KitSettings test = App::ApplicationDefaults(true);
    EXPECT_EQ(test.windowIcon, 100);
    ASSERT_TRUE(test.adjustWindowOptions);
    Zembra::Widget::WindowOptions options;
    test.adjustWindowOptions(options);
    EXPECT_TRUE(options.hasPosition);
    EXPECT_EQ(options.x, -30000);
    EXPECT_EQ(options.y, 100);
    EXPECT_FALSE(options.activateOnShow);
    EXPECT_TRUE(options.resizable); // the rest stays as it was
}

} // namespace
