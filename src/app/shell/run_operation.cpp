#include "app/shell/run_operation.h"

#include "app/shell/running_operations.h"
#include "platform/com.h"
#include "widget/core/application.h"

#include <windows.h>

#include <memory>
#include <thread>
#include <utility>

namespace App::Shell {

namespace {

struct OperationBlock {
    std::function<bool()> work;
    std::function<void(bool)> done;
};

void PostResult(std::function<void(bool)> done, bool result) {
    Zembra::Widget::Application::Post([done = std::move(done), result] {
        if (done) done(result);
    });
}

// Posted after the count changed, so listeners on the UI thread see the new count.
void PostCountChanged() {
    try {
        Zembra::Widget::Application::Post([] { NotifyRunningOperationsChanged(); });
    } catch (...) {
    }
}

// The shell's progress and conflict windows may leave messages for this thread behind.
void DrainThreadMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void RunWorker(OperationBlock& block) {
    bool result = false;
    {
        Zembra::OleScope ole;
        // Whatever the work throws, a standard exception or anything else, is a failure to report:
        // escaping the thread would end the process.
        try {
            result = block.work();
        } catch (...) {
            result = false;
        }
        block.work = nullptr;
        DrainThreadMessages();
    }
    try {
        PostResult(std::move(block.done), result);
    } catch (...) {
        // Nothing can report the outcome any more; the counter must still come down.
    }
    OperationFinished();
    PostCountChanged();
}

void StartDetachedThread(std::function<void()> body) { std::thread(std::move(body)).detach(); }

} // namespace

void RunOperation(std::function<bool()> work, std::function<void(bool)> done) {
    RunOperation(std::move(work), std::move(done), StartDetachedThread);
}

void RunOperation(std::function<bool()> work, std::function<void(bool)> done, const ThreadStarter& start) {
    OperationStarted();
    PostCountChanged();
    std::shared_ptr<OperationBlock> block;
    try {
        block = std::make_shared<OperationBlock>();
        block->work = std::move(work);
        block->done = std::move(done);
        start([block] { RunWorker(*block); });
    } catch (...) {
        // No worker will ever finish this operation: undo its count and report the failure the same
        // way a worker would.
        OperationFinished();
        try {
            PostResult(block ? std::move(block->done) : std::move(done), false);
        } catch (...) {
        }
        PostCountChanged();
    }
}

} // namespace App::Shell
