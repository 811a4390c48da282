// How fast work crosses from a worker thread to the UI thread through Application::Post, against
// the bare Win32 peer: one PostMessageW per item to a window of the UI thread.
#include "widget/core/application.h"
#include "widget/core/clock.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using Zembra::Widget::Application;

namespace {

constexpr int Items = 200000;
constexpr int Runs = 5;
constexpr UINT WM_ITEM = WM_USER + 1;

// Counted by PeerProc and reset before each peer run; the done check compares it with Items.
std::atomic<int> peerCount{0};

LRESULT CALLBACK PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ITEM) {
        ++peerCount;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The done check runs after every dispatched message, so the loop ends at the message that
// completes the count; with an empty queue it waits at most 10 ms or until input arrives.
void PumpUntil(const std::function<bool()>& done) {
    MSG msg;
    while (!done()) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        } else {
            MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }
}

// Takes a copy, so sorting leaves the caller's order; with five runs it returns the third
// smallest, e.g. {3, 1, 2, 5, 4} gives 3.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int wmain() {
    Zembra::Widget::ApplicationOptions options;
    options.prewarmGraphics = false;
    options.className = L"ZuviroVodazezuBench";
    if (!Application::Instance().Init(options)) return 1;

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PeerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZvBenchPeer";
    RegisterClassExW(&wc);
    // HWND_MESSAGE makes a message-only window: it receives posted messages but is never shown.
    HWND peer = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);

    std::vector<double> post, peerTimes;
    for (int run = 0; run < Runs; ++run) {
        // Incremented by the posted work and read by the done check, both on the pumping thread.
        int ran = 0;
        double start = Zembra::Widget::Now();
        // The worker posts while this thread drains, so the timing covers thread start, posting
        // and dispatch together.
        std::thread worker([&] {
            for (int i = 0; i < Items; ++i) Application::Post([&ran] { ++ran; });
        });
        PumpUntil([&] { return ran == Items; });
        worker.join();
        post.push_back((Zembra::Widget::Now() - start) * 1e9 / Items);

        peerCount = 0;
        start = Zembra::Widget::Now();
        std::thread peerWorker([&] {
            // The message queue holds at most 10,000 posts; a refused post is retried.
            for (int i = 0; i < Items; ++i)
                while (!PostMessageW(peer, WM_ITEM, 0, 0)) Sleep(0);
        });
        PumpUntil([&] { return peerCount == Items; });
        peerWorker.join();
        peerTimes.push_back((Zembra::Widget::Now() - start) * 1e9 / Items);
    }
    // Above 1 means PostMessageW costs more per item than Post: 300 ns over 150 ns prints 2.00 x.
    double ours = Median(post), theirs = Median(peerTimes);
    std::printf("post_to_ui_ns_per_item: %.1f ns\n", ours);
    std::printf("postmessage_peer_ns_per_item: %.1f ns\n", theirs);
    std::printf("ratio_postmessage_over_post: %.2f x\n", theirs / ours);
    return 0;
}
