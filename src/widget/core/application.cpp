#include "widget/core/application.h"

#include "platform/com.h"
#include "widget/graphics/graphics_hub.h"

#include <shellscalingapi.h>

#include <cmath>
#include <deque>
#include <mutex>
#include <utility>

namespace Zembra::Widget {

namespace {

constexpr UINT WM_DRAIN = WM_APP + 1;

struct PostQueue {
    std::mutex mutex;
    std::deque<std::pair<uint64_t, std::function<void()>>> work; // in the order posted, numbered
    uint64_t nextNumber = 0;
    bool wakePending = false; // a drain message is on its way
};

// Never destroyed: worker threads abandoned at exit may still post.
PostQueue& Queue() {
    static PostQueue* queue = new PostQueue;
    return *queue;
}

// With the queue's lock held: true when the caller must post a drain message (work waits and none
// is on its way); the claim is then the caller's.
bool ClaimWake(PostQueue& q, HWND window) {
    if (!window || q.wakePending || q.work.empty()) return false;
    q.wakePending = true;
    return true;
}

// Posts a claimed drain message. A full message queue refuses it: the next Post tries again.
bool SendWake(PostQueue& q, HWND window) {
    if (PostMessageW(window, WM_DRAIN, 0, 0)) return true;
    std::lock_guard lock(q.mutex);
    q.wakePending = false;
    return false;
}

void DeclareDpiAwareness() {
    if (SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
    // Older systems (and some compatibility layers) know only the earlier per-monitor mode; an
    // access-denied answer means the manifest already declared it.
    HRESULT hr = SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE);
    if (SUCCEEDED(hr) || hr == E_ACCESSDENIED) return;
    SetProcessDPIAware();
}

} // namespace

void ScheduleWindowTimer(HWND window, double seconds) {
    if (seconds < 0) {
        ::KillTimer(window, WidgetTimerId);
        return;
    }
    double ms = std::max(1.0, std::ceil(seconds * 1000.0));
    ::SetTimer(window, WidgetTimerId, ms > double(USER_TIMER_MAXIMUM) ? USER_TIMER_MAXIMUM : UINT(ms), nullptr);
}

Application& Application::Instance() {
    // Lives until the process ends, like the queue.
    static Application* app = new Application;
    return *app;
}

bool Application::Init(const ApplicationOptions& options) {
    if (initialized_) return true;
    options_ = options;
    uiThread_ = GetCurrentThreadId();
    if (options_.perMonitorDpiAware) DeclareDpiAwareness();
    EnsureThreadCom();
    if (options_.prewarmGraphics) Detail::GraphicsHub::Instance().StartPrewarm();

    HINSTANCE instance = GetModuleHandleW(nullptr);
    std::wstring className = options_.className + L".Message";
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = MessageWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = className.c_str();
    if (!RegisterClassExW(&wc)) {
        // Registered already by an earlier, failed Init is fine; a class of someone else's is not.
        WNDCLASSEXW existing = {};
        existing.cbSize = sizeof(existing);
        if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS || !GetClassInfoExW(instance, className.c_str(), &existing) ||
            existing.lpfnWndProc != MessageWindowProc)
            return false;
    }
    HWND window = CreateWindowExW(0, className.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window) return false;
    messageWindow_ = window;
    initialized_ = true;
    // Work posted before the window existed had nobody to wake.
    WakeForPostedWork();
    return true;
}

bool Application::WakeForPostedWork() {
    HWND window = Instance().messageWindow_.load();
    PostQueue& q = Queue();
    bool claimed = false;
    {
        std::lock_guard lock(q.mutex);
        claimed = ClaimWake(q, window);
    }
    return claimed && SendWake(q, window);
}

void Application::Post(std::function<void()> work) {
    HWND window = Instance().messageWindow_.load();
    PostQueue& q = Queue();
    bool claimed = false;
    {
        std::lock_guard lock(q.mutex);
        q.work.emplace_back(q.nextNumber++, std::move(work));
        claimed = ClaimWake(q, window);
    }
    if (claimed) SendWake(q, window);
}

void Application::Drain() {
    HWND window = Instance().messageWindow_.load();
    PostQueue& q = Queue();
    uint64_t end = 0;
    {
        std::lock_guard lock(q.mutex);
        end = q.nextNumber;
        q.wakePending = false;
    }
    // Only what was queued when the drain began runs now: work posted from here on waits for the
    // next drain message, behind input and painting. The items stay in the shared queue until they
    // run, and a drain message stays pending while any remain, so an item that opens a modal loop (a
    // message box) lets the rest run inside that loop, still in the order posted.
    for (;;) {
        std::function<void()> item;
        bool claimed = false;
        {
            std::lock_guard lock(q.mutex);
            if (q.work.empty() || q.work.front().first >= end) break;
            item = std::move(q.work.front().second);
            q.work.pop_front();
            claimed = ClaimWake(q, window);
        }
        if (claimed) SendWake(q, window);
        if (item) item();
    }
    WakeForPostedWork();
}

LRESULT CALLBACK Application::MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAIN) {
        Drain();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool Application::TakeAndDispatch(bool& tookMessage) {
    MSG msg;
    tookMessage = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE;
    if (!tookMessage) return true;
    if (msg.message == WM_PAINT) {
        // Timers run before painting, so a timer-driven change is drawn in the same frame; the
        // system generates the paint again on a later pass.
        MSG timer;
        if (PeekMessageW(&timer, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) msg = timer;
    }
    if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

int Application::Run() {
    quitRequested_ = false;
    while (!quitRequested_) {
        bool took = false;
        if (!TakeAndDispatch(took)) break;
        if (!took && !quitRequested_)
            MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return exitCode_;
}

bool Application::RunUntil(const std::function<bool()>& done, HWND owner) {
    auto ownerGone = [owner] { return owner && !IsWindow(owner); };
    while (!done()) {
        if (ownerGone()) return false;
        bool took = false;
        if (!TakeAndDispatch(took)) return false;
        if (took) continue;
        if (done()) return true;
        if (ownerGone()) return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return true;
}

void Application::PumpPending() {
    for (;;) {
        bool took = false;
        if (!TakeAndDispatch(took) || !took) return;
    }
}

void Application::Quit(int exitCode) {
    exitCode_ = exitCode;
    quitRequested_ = true;
    if (HWND window = messageWindow_.load()) PostMessageW(window, WM_NULL, 0, 0);
}

} // namespace Zembra::Widget
