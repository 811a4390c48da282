// A file-operation backend that records what it was asked and answers as told.
#pragma once

#include "app/shell/file_operation_backend.h"

#include <functional>
#include <vector>

namespace ShellTest {

class FakeBackend : public App::Shell::FileOperationBackend {
public:
    bool Perform(const App::Shell::FileOperation& operation) override {
        operations.push_back(operation);
        if (onPerform) onPerform();
        return answer;
    }

    bool answer = true;
    std::function<void()> onPerform; // runs on the worker thread
    std::vector<App::Shell::FileOperation> operations;
};

// Puts a backend in place for a scope.
class UseBackend {
public:
    explicit UseBackend(App::Shell::FileOperationBackend& backend) { App::Shell::SetFileOperationBackend(&backend); }
    ~UseBackend() { App::Shell::SetFileOperationBackend(nullptr); }
    UseBackend(const UseBackend&) = delete;
    UseBackend& operator=(const UseBackend&) = delete;
};

} // namespace ShellTest
