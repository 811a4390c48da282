// Runs a script on the window it drives: one step every 0.6 seconds (the first 1.2 seconds after the
// start), each step's commands in order, and the window closes 0.6 seconds after the last step.
#pragma once

#include "automation/script_target.h"

#include <memory>
#include <string>
#include <vector>

namespace App {

class ScriptRunner {
public:
    // windowAlive turns false when the window is destroyed: no command runs after that.
    ScriptRunner(ScriptTarget& target, std::weak_ptr<bool> windowAlive);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Adds the script's steps; the first runs after the start-up delay.
    void Start(const std::wstring& script);

private:
    void RunStep();
    bool WindowAlive() const;

    ScriptTarget& target;
    std::weak_ptr<bool> windowAlive;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::vector<std::wstring> steps;
};

} // namespace App
