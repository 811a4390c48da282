// Ends the way the explorer does (start-up, the loop, shutdown, a return from the entry point and
// the runtime's own exit) while the program's worker threads and posted work are still busy: an
// index build, the kept parallel workers, a file operation and a thread that keeps posting work.
// The test that runs it expects exit code 0: a crash on the way out shows as an exception code.
#include "app/shell/run_operation.h"
#include "explorer/parallel_work.h"
#include "explorer/tree_index.h"
#include "startup/startup.h"
#include "widget/core/application.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using Zembra::Widget::Application;

class BusyWindow : public App::ExplorerWindow {
public:
    bool Open(int, const std::wstring&, bool) override {
        // An index left building: dropping the window cancels it, and its threads end at their
        // next check, some time after the process has begun to exit.
        wchar_t root[1024] = {};
        if (GetEnvironmentVariableW(L"ZV_EXIT_TREE", root, 1024) - 1u < 1023u)
            index_ = Zembra::Explorer::TreeIndex::Start(root);
        Zembra::Explorer::RunParallel(4, [](size_t) { Sleep(5); });
        App::Shell::RunOperation(
            [] {
                Sleep(150);
                return true;
            },
            [](bool) {});
        // Work posted up to the very end, from a thread nobody stops.
        std::thread([] {
            for (;;) {
                Application::Post([] {});
                Sleep(1);
            }
        }).detach();
        std::thread([] {
            Sleep(300);
            Application::Post([] { Application::Instance().Quit(0); });
        }).detach();
        return true;
    }
    void RunScript(const std::wstring&) override {}

private:
    std::shared_ptr<Zembra::Explorer::TreeIndex> index_;
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int nCmdShow) {
    App::StartupSteps steps = App::StartupSteps::Program();
    steps.createMainWindow = []() -> std::unique_ptr<App::ExplorerWindow> {
        return std::make_unique<BusyWindow>();
    };
    return App::RunStartup(nCmdShow, steps);
}
