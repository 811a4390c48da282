#include "automation/script_runner.h"

#include "automation/script_commands.h"
#include "widget/core/widget.h"
#include "widget/core/window.h"

namespace App {

namespace {

constexpr double FirstStepSeconds = 1.2;
constexpr double StepSeconds = 0.6;

} // namespace

ScriptRunner::ScriptRunner(ScriptTarget& target, Zembra::AliveGuard windowAlive)
    : target(target), windowAlive(std::move(windowAlive)) {}

ScriptRunner::~ScriptRunner() {
    alive.End();
}

bool ScriptRunner::WindowAlive() const {
    return windowAlive.Alive();
}

void ScriptRunner::Start(const std::wstring& script) {
    for (std::wstring& step : SplitScriptSteps(script))
        steps.push_back(std::move(step));
    const Zembra::AliveGuard weak = alive.Guard();
    if (Zembra::Widget::Widget* root = target.HostWindow().Root())
        root->SetTimer(
            FirstStepSeconds,
            [this, weak] {
                if (weak.Alive()) RunStep();
            },
            false);
}

void ScriptRunner::RunStep() {
    if (steps.empty()) {
        target.HostWindow().Close();
        return;
    }
    // The step leaves the list before it runs: a command that opens a modal loop lets later steps
    // run from inside it, and they must not run this one again.
    const std::wstring step = steps.front();
    steps.erase(steps.begin());
    const Zembra::AliveGuard weak = alive.Guard();
    if (Zembra::Widget::Widget* root = target.HostWindow().Root())
        root->SetTimer(
            StepSeconds,
            [this, weak] {
                if (weak.Alive()) RunStep();
            },
            false);
    for (const std::wstring& command : SplitStepCommands(step)) {
        RunScriptCommand(target, command);
        if (!WindowAlive()) return;
        if (!weak.Alive()) return;
    }
}

} // namespace App
