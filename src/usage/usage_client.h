// The queue of usage events and the thread that sends them in batches: events gather in memory
// and go out when EventsPerRequest have gathered, at the latest one period after the previous
// pass, and once more when the client is flushed. Nothing here ever waits on the network while
// the caller does.
#pragma once

#include "usage/usage_report.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Zembra::Usage {

// Sends one request; what the collector answers is not looked at and nothing is retried.
using PostRequest =
    std::function<void(const UsageEndpoint& endpoint, const std::wstring& path, const std::string& body)>;

struct UsageClientOptions {
    UsageEndpoint endpoint;
    std::wstring requestPath;
    UsageSender sender;
    std::chrono::milliseconds period{10000};
    PostRequest post;
};

class UsageClient : public std::enable_shared_from_this<UsageClient> {
public:
    // Queues "app_start" and starts the sending thread. Empty when the thread cannot start.
    static std::shared_ptr<UsageClient> Start(UsageClientOptions options);

    // Queues one "feature_use" event; an invalid name, a full queue or a stopping client drops it.
    void Track(std::string_view feature);

    // Stops taking events, wakes the thread to send what is left and waits at most timeoutMs for
    // it. True when the thread finished in time.
    bool Flush(int timeoutMs);

    // Events waiting to be taken by the thread.
    size_t QueuedForTesting();

    explicit UsageClient(UsageClientOptions options);

private:
    void Run();
    void Send(const std::vector<UsageEvent>& events) const;

    const UsageClientOptions options;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::vector<UsageEvent> queue;
    bool stopping = false;
    bool done = false;
};

} // namespace Zembra::Usage
