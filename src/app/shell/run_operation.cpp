#include "app/shell/run_operation.h"

#include "app/shell/running_operations.h"
#include "platform/com.h"
#include "widget/core/application.h"

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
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

// Runs the block's work and posts its result; the caller lowers the counter.
void RunWork(OperationBlock& block) {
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
}

// Workers are kept: a finished one waits for the next operation rather than ending. Under the
// compatibility layer a worker's end (its OLE windows torn down while it holds the loader lock)
// could deadlock with the window's thread, and every later operation then waited for ever.
struct Workers {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<OperationBlock>> waiting;
    int idle = 0; // workers waiting for an operation, or about to
};

// Never destroyed: workers wait on it until the process ends.
Workers& Pool() {
    static Workers* pool = new Workers;
    return *pool;
}

void WorkerLoop(std::shared_ptr<OperationBlock> block) {
    Workers& pool = Pool();
    for (;;) {
        RunWork(*block);
        block.reset();
        {
            // Counted idle before the counter comes down, so an operation started once this one is
            // seen finished finds this worker.
            std::lock_guard lock(pool.mutex);
            ++pool.idle;
        }
        OperationFinished();
        PostCountChanged();
        std::unique_lock lock(pool.mutex);
        pool.wake.wait(lock, [&] { return !pool.waiting.empty(); });
        block = std::move(pool.waiting.front());
        pool.waiting.pop_front();
        --pool.idle;
    }
}

void StartDetachedThread(std::function<void()> body) {
    std::thread(std::move(body)).detach();
}

} // namespace

static void Launch(std::function<bool()> work, std::function<void(bool)> done, const ThreadStarter& start,
                   bool reuse) {
    OperationStarted();
    PostCountChanged();
    std::shared_ptr<OperationBlock> block;
    try {
        block = std::make_shared<OperationBlock>();
        block->work = std::move(work);
        block->done = std::move(done);
        Workers& pool = Pool();
        {
            std::lock_guard lock(pool.mutex);
            if (reuse && pool.idle > int(pool.waiting.size())) {
                pool.waiting.push_back(block);
                pool.wake.notify_one();
                return;
            }
        }
        start([block] { WorkerLoop(block); });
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

void RunOperation(std::function<bool()> work, std::function<void(bool)> done) {
    Launch(std::move(work), std::move(done), StartDetachedThread, true);
}

void RunOperation(std::function<bool()> work, std::function<void(bool)> done, const ThreadStarter& start) {
    Launch(std::move(work), std::move(done), start, false);
}

} // namespace App::Shell
