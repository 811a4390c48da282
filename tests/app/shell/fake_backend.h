// A file-operation backend that records what it was asked and answers as told.
#pragma once

#include "app/shell/file_operation_backend.h"

#include <functional>
#include <vector>

namespace ShellTest {

class FakeBackend : public App::Shell::FileOperationBackend {
public:
    bool Perform(const App::Shell::FileOperation& operation,
                 std::vector<App::Shell::PerformedItem>& performed) override {
        operations.push_back(operation);
        if (reportItems)
            for (const std::wstring& item : operation.items)
                performed.push_back({item, operation.destination});
        if (onPerform) onPerform();
        return answer;
    }
    bool Restore(HWND, const std::wstring& original, const std::wstring&) override {
        restored.push_back(original);
        return answer;
    }

    bool answer = true;
    bool reportItems = false;        // tells that every item was done, though nothing was
    std::function<void()> onPerform; // runs on the worker thread
    std::vector<App::Shell::FileOperation> operations;
    std::vector<std::wstring> restored;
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
