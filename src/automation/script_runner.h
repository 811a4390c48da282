// Runs a script on the window it drives: one step every 0.6 seconds (the first 1.2 seconds after the
// start), each step's commands in order, and the window closes 0.6 seconds after the last step.
#pragma once

#include "automation/script_target.h"
#include "platform/liveness.h"

#include <memory>
#include <string>
#include <vector>

namespace App {

class ScriptRunner {
public:
    // windowAlive watches the window, which ends when it is destroyed: no command runs after that.
    ScriptRunner(ScriptTarget& target, Zembra::AliveGuard windowAlive);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Adds the script's steps; the first runs after the start-up delay.
    void Start(const std::wstring& script);

private:
    void RunStep();
    bool WindowAlive() const;

    ScriptTarget& target;
    Zembra::AliveGuard windowAlive;
    Zembra::Liveness alive;
    std::vector<std::wstring> steps;
};

} // namespace App
