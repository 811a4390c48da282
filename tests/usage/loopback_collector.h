// A tiny HTTP collector on 127.0.0.1 (or [::1]) for tests: it accepts connections on a thread,
// reads each request (head and body by Content-Length) and answers 204 or a reply of the test's,
// or holds every connection open without answering until released.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Zembra::Usage::Testing {

struct ReceivedRequest {
    std::string requestLine; // "POST /path HTTP/1.1"
    std::string headers;     // the header lines as received
    std::string body;
};

struct CollectorOptions {
    bool answer = true; // false: requests are read but never answered until Release
    std::string reply = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    // After the reply, one more byte every second until Release or until the client hangs up.
    bool trickle = false;
    bool ipv6 = false; // listen on [::1]
};

class LoopbackCollector {
public:
    explicit LoopbackCollector(bool answer = true);
    explicit LoopbackCollector(CollectorOptions options);
    ~LoopbackCollector();
    LoopbackCollector(const LoopbackCollector&) = delete;
    LoopbackCollector& operator=(const LoopbackCollector&) = delete;

    bool Listening() const { return listening; }
    uint16_t Port() const { return port; }

    // Waits up to timeoutMs for at least count requests; returns those received so far.
    std::vector<ReceivedRequest> WaitFor(size_t count, int timeoutMs);
    std::vector<ReceivedRequest> Received();
    // Lets held connections go (they close without an answer).
    void Release();

private:
    void Serve();
    void Handle(uintptr_t connection);
    void Trickle(uintptr_t connection);

    CollectorOptions options;
    bool winsockStarted = false;
    // Sockets, kept as numbers so that this header needs no socket headers.
    uintptr_t listener = 0;
    bool listening = false;
    uint16_t port = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ReceivedRequest> requests;
    std::vector<uintptr_t> held;
    bool released = false;
    bool stopping = false;
};

} // namespace Zembra::Usage::Testing
