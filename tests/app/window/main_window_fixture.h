// A real main window on scratch session and favorites files, as the window tests open it: the
// toolkit and OLE set up as start-up does, and the window destroyed again after each test.
#pragma once

#include "app/panes/pane_grid.h"
#include "app/panes/pane_view.h"
#include "app/shell/fake_shell_actions.h"
#include "app/window/main_window.h"
#include "startup/startup.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"
#include "widget/core/kit.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include <functional>
#include <memory>
#include <string>

namespace TestSupport {

class MainWindowFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitTestApplication());
        // As start-up does: the clipboard and drag and drop need OLE on the UI thread.
        static const HRESULT ole = OleInitialize(nullptr);
        ASSERT_TRUE(SUCCEEDED(ole));
        Zembra::Widget::Kit::Configure(App::ApplicationDefaults(true));
        sessionPath = dir.PathOf(L"session.ini");
        favoritesPath = dir.PathOf(L"favorites.ini");
    }
    void TearDown() override {
        if (window && window->Handle()) DestroyWindow(window->Handle());
        window.reset();
        PumpUntil([] { return false; }, 0.2);
    }
    // The window on the scratch files (and on startPath, as a command line gives it).
    App::MainWindow& Open(const std::wstring& startPath = L"") {
        window = std::make_unique<App::MainWindow>(shell);
        window->SetDataFilesForTesting(sessionPath, favoritesPath);
        if (clock) window->SetClock(clock);
        EXPECT_TRUE(window->Open(SW_SHOWNORMAL, startPath, false));
        return *window;
    }
    // Every visible pane has applied a load.
    bool Loaded() {
        for (int i = 0; i < window->Grid()->VisibleCount(); ++i)
            if (!window->PaneAt(i)->ActiveTab().loadedOnce) return false;
        return true;
    }

    TempDir dir;
    std::wstring sessionPath, favoritesPath;
    // The clock of the window's timers from Open on, when a test sets one.
    std::function<double()> clock;
    ShellTest::FakeShellActions shell; // outlives the window
    std::unique_ptr<App::MainWindow> window;
};

} // namespace TestSupport
