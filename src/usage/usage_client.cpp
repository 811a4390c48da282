/*
 * Track appends events under the mutex. A detached thread in Run wakes on a full batch, a flush or
 * the end of the period, swaps out the whole queue and sends it outside the lock. Flush sets
 * stopping and waits on finished until Run has sent its last batch and set done.
 */
#include "usage/usage_client.h"

#include <thread>

namespace Zembra::Usage {

UsageClient::UsageClient(UsageClientOptions options) : options(std::move(options)) {}

std::shared_ptr<UsageClient> UsageClient::Start(UsageClientOptions options) {
    auto client = std::make_shared<UsageClient>(std::move(options));
    // This is queued before the thread exists, so no lock is needed, and app_start goes out in the
    // first pass.
    client->queue.push_back({"app_start", ""});
    try {
        // The thread keeps the client alive until it has sent its last batch.
        std::thread([client] { client->Run(); }).detach();
    } catch (...) {
        return nullptr;
    }
    return client;
}

void UsageClient::Track(std::string_view feature) {
    if (!IsValidFeatureName(feature)) return;
    std::lock_guard lock(mutex);
    if (stopping || queue.size() >= MaxQueuedEvents) return;
    queue.push_back({"feature_use", std::string(feature)});
    if (queue.size() >= EventsPerRequest) wake.notify_one();
}

bool UsageClient::Flush(int timeoutMs) {
    std::unique_lock lock(mutex);
    stopping = true;
    wake.notify_one();
    return finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return done; });
}

size_t UsageClient::QueuedForTesting() {
    std::lock_guard lock(mutex);
    return queue.size();
}

void UsageClient::Run() {
    for (;;) {
        std::vector<UsageEvent> taken;
        bool last = false;
        {
            std::unique_lock lock(mutex);
            const auto deadline = std::chrono::steady_clock::now() + options.period;
            // The predicate also guards against spurious wakeups. On timeout the queue is taken
            // whatever its size, even when it is empty.
            wake.wait_until(lock, deadline, [this] { return stopping || queue.size() >= EventsPerRequest; });
            taken.swap(queue);
            last = stopping;
        }
        Send(taken);
        // The final pass still sends whatever it took, so events queued before Flush are not lost.
        if (last) break;
    }
    std::lock_guard lock(mutex);
    done = true;
    finished.notify_all();
}

void UsageClient::Send(const std::vector<UsageEvent>& events) const {
    if (!options.post) return;
    // An empty batch is never sent: a quiet period costs the collector nothing.
    for (size_t at = 0; at < events.size(); at += EventsPerRequest) {
        // A taken queue can hold more than EventsPerRequest events, up to MaxQueuedEvents, so it
        // is split: 60 events go as 25, 25 and 10.
        const size_t end = std::min(events.size(), at + EventsPerRequest);
        const std::vector<UsageEvent> batch(events.begin() + std::ptrdiff_t(at),
                                            events.begin() + std::ptrdiff_t(end));
        options.post(options.endpoint, options.requestPath, RequestBody(options.sender, batch));
    }
}

} // namespace Zembra::Usage
