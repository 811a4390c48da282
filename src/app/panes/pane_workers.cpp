#include "app/panes/pane_workers.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace App {

namespace {

struct Workers {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    size_t idle = 0;
    size_t running = 0;
};

// Never destroyed: its threads wait on it until the process ends.
Workers& Pool() {
    static Workers* pool = new Workers;
    return *pool;
}

void WorkerLoop() {
    Workers& pool = Pool();
    std::unique_lock lock(pool.mutex);
    for (;;) {
        ++pool.idle;
        pool.wake.wait(lock, [&] { return !pool.queue.empty(); });
        --pool.idle;
        ++pool.running;
        std::function<void()> work = std::move(pool.queue.front());
        pool.queue.pop_front();
        lock.unlock();
        work();
        work = nullptr;
        lock.lock();
        --pool.running;
    }
}

} // namespace

void RunOnPaneWorker(std::function<void()> work) {
    Workers& pool = Pool();
    bool start = false;
    {
        std::lock_guard lock(pool.mutex);
        pool.queue.push_back(std::move(work));
        // Every waiting worker takes one item; more items than waiting workers need more threads.
        start = pool.queue.size() > pool.idle;
    }
    pool.wake.notify_one();
    if (start) std::thread(WorkerLoop).detach();
}

} // namespace App

namespace App {

size_t PaneWorkForTesting() {
    Workers& pool = Pool();
    std::lock_guard lock(pool.mutex);
    return pool.queue.size() + pool.running;
}

} // namespace App
