// Scripts that drive the window like a user, for tests of the real program: the runner and its
// commands live beside the script language; the window lends them its parts through an adapter.
#include "app/window/main_window.h"

#include "app/window/window_scripting.h"
#include "automation/script_runner.h"

namespace App {

void MainWindow::RunScript(const std::wstring& script) {
    if (!scriptRunner) {
        scripting = std::make_unique<WindowScripting>(*this);
        scriptRunner = std::make_unique<ScriptRunner>(*scripting, alive.Guard());
    }
    scriptRunner->Start(script);
}

} // namespace App
