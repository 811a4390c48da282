// Built without the precompiled header: the socket headers must come before <windows.h>.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "usage/loopback_collector.h"

#include <chrono>
#include <cstdlib>

namespace Zembra::Usage::Testing {

LoopbackCollector::LoopbackCollector(bool answer) : answer(answer) {
    WSADATA data;
    winsockStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    if (!winsockStarted) return;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return;
    listener = uintptr_t(s);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof(address);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 || listen(s, 16) != 0) {
        closesocket(s);
        return;
    }
    listening = true;
    port = ntohs(address.sin_port);
    thread = std::thread([this] { Serve(); });
}

LoopbackCollector::~LoopbackCollector() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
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
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + expected) break;
        const int n = recv(connection, piece, sizeof(piece), 0);
        if (n <= 0) break;
        data.append(piece, size_t(n));
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::string lower = data.substr(0, headEnd);
            for (char& c : lower)
                c = char(tolower(static_cast<unsigned char>(c)));
            const size_t at = lower.find("content-length:");
            if (at != std::string::npos)
                expected = size_t(std::strtoul(lower.c_str() + at + 15, nullptr, 10));
        }
    }
    ReceivedRequest request;
    if (headEnd != std::string::npos) {
        const size_t lineEnd = data.find("\r\n");
        request.requestLine = data.substr(0, lineEnd);
        request.headers = data.substr(lineEnd + 2, headEnd - lineEnd - 2);
        request.body = data.substr(headEnd + 4);
    }
    std::unique_lock lock(mutex);
    requests.push_back(std::move(request));
    changed.notify_all();
    if (answer) {
        lock.unlock();
        static constexpr char Reply[] =
            "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        send(connection, Reply, int(sizeof(Reply) - 1), 0);
        shutdown(connection, SD_BOTH);
        closesocket(connection);
    } else if (released) {
        closesocket(connection);
    } else {
        held.push_back(socketNumber);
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
        closing.swap(held);
    }
    for (uintptr_t s : closing)
        closesocket(SOCKET(s));
}

} // namespace Zembra::Usage::Testing
