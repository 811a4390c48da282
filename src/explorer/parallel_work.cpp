#include "explorer/parallel_work.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace Zembra::Explorer {

namespace {

constexpr size_t MaxWorkers = 7;

struct Part {
    const std::function<void(size_t)>* work = nullptr;
    size_t index = 0;
    enum class State { Queued, Running, Done, TakenBack } state = State::Queued;
    std::exception_ptr failure;
};

// Every change of a part's state happens under the pool's mutex; a part leaves the queue when a
// worker starts it or its caller takes it back, so no worker ever sees a part whose caller is gone.
struct Pool {
    std::mutex mutex;
    std::condition_variable queued, finished;
    std::deque<Part*> queue;
    size_t workers = 0;

    void Serve() {
        std::unique_lock lock(mutex);
        for (;;) {
            queued.wait(lock, [&] { return !queue.empty(); });
            Part* part = queue.front();
            queue.pop_front();
            part->state = Part::State::Running;
            lock.unlock();
            try {
                (*part->work)(part->index);
            } catch (...) {
                part->failure = std::current_exception(); // for its caller; the worker stays
            }
            lock.lock();
            part->state = Part::State::Done;
            finished.notify_all();
        }
    }

    // Called with the mutex held.
    void Grow(size_t wanted) {
        while (workers < std::min(wanted, MaxWorkers)) {
            try {
                std::thread([this] { Serve(); }).detach();
            } catch (...) {
                return; // no more threads to be had: callers run their own parts
            }
            ++workers;
        }
    }
};

Pool& ThePool() {
    static Pool* pool = new Pool; // never destroyed: its workers outlive every static
    return *pool;
}

} // namespace

void RunParallel(size_t count, const std::function<void(size_t)>& work) {
    if (count == 0) return;
    if (count == 1) {
        work(0);
        return;
    }
    Pool& pool = ThePool();
    std::vector<Part> parts(count - 1);
    {
        std::lock_guard lock(pool.mutex);
        pool.Grow(count - 1);
        for (size_t k = 0; k < parts.size(); ++k) {
            parts[k].work = &work;
            parts[k].index = k + 1;
            pool.queue.push_back(&parts[k]);
        }
    }
    pool.queued.notify_all();
    // Every part must be over before this returns, even when one fails: the others use the
    // caller's work and parts. The first failure is passed on then.
    std::exception_ptr failure;
    auto runHere = [&](size_t index) {
        try {
            work(index);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    };
    runHere(0);
    for (Part& part : parts) {
        std::unique_lock lock(pool.mutex);
        if (part.state == Part::State::Queued) {
            pool.queue.erase(std::find(pool.queue.begin(), pool.queue.end(), &part));
            part.state = Part::State::TakenBack;
            lock.unlock();
            runHere(part.index);
            continue;
        }
        pool.finished.wait(lock, [&] { return part.state == Part::State::Done; });
        if (part.failure && !failure) failure = part.failure;
    }
    if (failure) std::rethrow_exception(failure);
}

size_t ParallelWorkers() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    return pool.workers;
}

} // namespace Zembra::Explorer
