// The program's own start-up, step for step as its entry point takes it, with a saved session of
// twelve panes: milliseconds from process start until a frame showing every visible pane's rows has
// been presented, and the private memory then (the working set where the system reports no private
// bytes). The loop ends there instead of waiting for the user.
#include "app/panes/pane_grid.h"
#include "app/panes/pane_view.h"
#include "app/window/main_window.h"
#include "startup/startup.h"
#include "widget/core/application.h"

#include <windows.h>

#include <psapi.h>

#include <cstdio>

namespace {

double MsSinceProcessStart() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimePreciseAsFileTime(&now);
    auto ticks = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return double(ticks(now) - ticks(created)) / 10000.0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    App::StartupSteps steps = App::StartupSteps::Program();
    App::MainWindow* window = nullptr;
    steps.createMainWindow = [&window]() -> std::unique_ptr<App::ExplorerWindow> {
        auto made = std::make_unique<App::MainWindow>(App::Shell::SystemShellActions());
        window = made.get();
        return made;
    };
    double ms = 0, opened = 0;
    size_t privateBytes = 0;
    steps.runLoop = [&] {
        auto shown = [&] {
            App::PaneGrid* grid = window->Grid();
            for (int i = 0; i < grid->VisibleCount(); ++i) {
                const App::Tab& tab = window->PaneAt(i)->ActiveTab();
                if (!tab.loadedOnce || tab.rows.Listing().entries.empty()) return false;
            }
            return true;
        };
        const double loopStart = MsSinceProcessStart();
        double shownAt = 0;
        int frames = -1;
        Zembra::Widget::Application::Instance().RunUntil(
            [&] {
                if (frames < 0 && shown()) {
                    frames = window->FramesPresented();
                    shownAt = MsSinceProcessStart();
                }
                return frames >= 0 && window->FramesPresented() > frames;
            },
            window->Handle());
        ms = MsSinceProcessStart();
        opened = loopStart;
        PROCESS_MEMORY_COUNTERS_EX counters = {};
        counters.cb = sizeof(counters);
        if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof(counters)))
            privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.WorkingSetSize;
        return 0;
    };
    App::RunStartup(SW_SHOWNORMAL, steps);
    // Start-up to the frame, the memory then, and start-up to the window opened (before its loop).
    std::printf("%.1f %.1f %.1f\n", ms, double(privateBytes) / (1024.0 * 1024.0), opened);
    return 0;
}
