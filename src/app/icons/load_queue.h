// A queue of load requests served newest first, so what was painted last loads first; bounded so
// that scrolling past thousands of files leaves only the latest waiting.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace App {

template <class Request> class LoadQueue {
public:
    // capacity 0: unbounded.
    explicit LoadQueue(size_t capacity = 0) : capacity_(capacity) {}

    // Adds a request; when that puts the queue over its capacity the oldest request gives way and
    // is handed back, so the caller can forget it was asked for.
    std::optional<Request> Push(Request request) {
        std::optional<Request> dropped;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(std::move(request));
            if (capacity_ > 0 && requests_.size() > capacity_) {
                dropped = std::move(requests_.front());
                requests_.pop_front();
            }
        }
        ready_.notify_one();
        return dropped;
    }

    // Waits for a request and takes the newest.
    Request Take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !requests_.empty(); });
        Request request = std::move(requests_.back());
        requests_.pop_back();
        return request;
    }

    std::optional<Request> TryTake() {
        std::lock_guard lock(mutex_);
        if (requests_.empty()) return std::nullopt;
        Request request = std::move(requests_.back());
        requests_.pop_back();
        return request;
    }

    size_t Size() const {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }

private:
    const size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Request> requests_;
};

} // namespace App
