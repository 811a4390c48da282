// Built without the precompiled header: the socket headers must come before <windows.h>.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "usage/loopback_collector.h"

#include <chrono>
#include <cstdlib>

namespace Zembra::Usage::Testing {

LoopbackCollector::LoopbackCollector(bool answer) : LoopbackCollector(CollectorOptions{answer}) {}

LoopbackCollector::LoopbackCollector(CollectorOptions options) : options(std::move(options)) {
    WSADATA data;
    // If a step below fails, the object stays with listening false; the destructor still calls
    // WSACleanup whenever WSAStartup succeeded.
    winsockStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    if (!winsockStarted) return;
    const bool ipv6 = this->options.ipv6;
    const SOCKET s = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return;
    // Stored before binding. If a later step fails, the socket is closed here and listening stays
    // false, so the destructor does not close it again.
    listener = uintptr_t(s);
    sockaddr_storage address{};
    int length = 0;
    if (ipv6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = in6addr_loopback;
        length = sizeof(in6);
    } else {
        auto& in4 = reinterpret_cast<sockaddr_in&>(address);
        in4.sin_family = AF_INET;
        in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(in4);
    }
    // The address has port 0, so the system picks a free port; getsockname reads it back into the
    // same storage.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 || listen(s, 16) != 0) {
        closesocket(s);
        return;
    }
    listening = true;
    port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                      : reinterpret_cast<sockaddr_in&>(address).sin_port);
    // Started last, once listener and port are set.
    thread = std::thread([this] { Serve(); });
}

LoopbackCollector::~LoopbackCollector() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    // stopping, set first, makes Serve close any connection accepted from now on. Closing the
    // listener then makes the blocked accept fail, so the thread can be joined.
    Release();
    if (listening) closesocket(SOCKET(listener));
    if (thread.joinable()) thread.join();
    if (winsockStarted) WSACleanup();
}

void LoopbackCollector::Serve() {
    for (;;) {
        const SOCKET connection = accept(SOCKET(listener), nullptr, nullptr);
        if (connection == INVALID_SOCKET) return;
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                closesocket(connection);
                return;
            }
        }
        // Connections are handled one after another. A trickling reply delays later accepts until
        // it ends, while a held connection is only recorded.
        Handle(uintptr_t(connection));
    }
}

void LoopbackCollector::Handle(uintptr_t socketNumber) {
    const SOCKET connection = SOCKET(socketNumber);
    std::string data;
    size_t headEnd = std::string::npos;
    size_t expected = 0;
    char piece[4096];
    for (;;) {
        // Reading ends once the head and the Content-Length bytes of body are in. Without that
        // header, expected stays 0 and the body is whatever came with the head.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + expected) break;
        const int n = recv(connection, piece, sizeof(piece), 0);
        // On close or error, the request is kept as read so far; if no blank line arrived, its
        // fields stay empty.
        if (n <= 0) break;
        data.append(piece, size_t(n));
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::string lower = data.substr(0, headEnd);
            for (char& c : lower)
                c = char(tolower(static_cast<unsigned char>(c)));
            const size_t at = lower.find("content-length:");
            // 15 is the length of "content-length:", so strtoul starts right after the colon and
            // skips the spaces that follow it.
            if (at != std::string::npos)
                expected = size_t(std::strtoul(lower.c_str() + at + 15, nullptr, 10));
        }
    }
    ReceivedRequest request;
    if (headEnd != std::string::npos) {
        const size_t lineEnd = data.find("\r\n");
        request.requestLine = data.substr(0, lineEnd);
        // The headers run from after the request line's CRLF up to the blank line. The body may
        // hold more than Content-Length if more arrived.
        request.headers = data.substr(lineEnd + 2, headEnd - lineEnd - 2);
        request.body = data.substr(headEnd + 4);
    }
    std::unique_lock lock(mutex);
    requests.push_back(std::move(request));
    changed.notify_all();
    if (options.answer) {
        // Unlocked before sending, so WaitFor and Release do not wait on the network.
        lock.unlock();
        send(connection, options.reply.data(), int(options.reply.size()), 0);
        if (options.trickle) Trickle(socketNumber);
        shutdown(connection, SD_BOTH);
        closesocket(connection);
    } else if (released) {
        closesocket(connection);
    } else {
        held.push_back(socketNumber);
    }
}

void LoopbackCollector::Trickle(uintptr_t socketNumber) {
    std::unique_lock lock(mutex);
    while (!released && !stopping) {
        lock.unlock();
        const bool gone = send(SOCKET(socketNumber), "x", 1, 0) != 1;
        lock.lock();
        // A failed send means the client hung up. Otherwise the loop waits up to a second, or
        // until Release or stop.
        if (gone || changed.wait_for(lock, std::chrono::seconds(1), [&] { return released || stopping; }))
            return;
    }
}

std::vector<ReceivedRequest> LoopbackCollector::WaitFor(size_t count, int timeoutMs) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests.size() >= count; });
    return requests;
}

std::vector<ReceivedRequest> LoopbackCollector::Received() {
    std::lock_guard lock(mutex);
    return requests;
}

void LoopbackCollector::Release() {
    std::vector<uintptr_t> closing;
    {
        std::lock_guard lock(mutex);
        released = true;
        // Swapped out under the lock and closed outside it. released stays true, so later
        // connections in hold mode are closed at once.
        closing.swap(held);
    }
    changed.notify_all();
    for (uintptr_t s : closing)
        closesocket(SOCKET(s));
}

} // namespace Zembra::Usage::Testing
