/*
 * Test helpers around the calling thread's message queue and the toolkit application. PumpUntil
 * runs the full message loop until a condition holds, and DispatchPaints dispatches only WM_PAINT.
 * RunPostedWork posts a marker task and pumps until that task has run. Every deadline uses the
 * toolkit's Now(), counted in seconds.
 */
#include "support/ui_loop.h"

#include "widget/core/application.h"
#include "widget/core/clock.h"

#include <windows.h>

namespace TestSupport {

bool PumpUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    double deadline = Zembra::Widget::Now() + timeoutSeconds;
    while (!condition()) {
        double left = deadline - Zembra::Widget::Now();
        if (left <= 0) return false;
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The quit message is posted again so an outer loop still sees it; the pump then
            // reports the condition as it stands.
            if (msg.message == WM_QUIT) {
                PostQuitMessage(int(msg.wParam));
                return condition();
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        // Waits for input for at most 51 ms, so the deadline is checked again often. The +1 turns
        // a remainder under a millisecond, such as 0.4 ms, into a 1 ms wait instead of 0.
        MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(std::min(left * 1000.0, 50.0)) + 1, QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
    return true;
}

int DispatchPaints(HWND window, double seconds) {
    const double deadline = Zembra::Widget::Now() + seconds;
    int paints = 0;
    while (Zembra::Widget::Now() < deadline) {
        MSG msg;
        if (PeekMessageW(&msg, window, WM_PAINT, WM_PAINT, PM_REMOVE)) {
            ++paints;
            DispatchMessageW(&msg);
        } else {
            Sleep(5);
        }
    }
    return paints;
}

bool InitTestApplication() {
    Zembra::Widget::ApplicationOptions options;
    options.prewarmGraphics = false;
    options.className = L"ZuviroVodazezuTest";
    options.appName = L"ZuviroVodazezuTest";
    return Zembra::Widget::Application::Instance().Init(options);
}

bool RunPostedWork() {
    bool done = false;
    Zembra::Widget::Application::Post([&] { done = true; });
    return PumpUntil([&] { return done; });
}

Zembra::Widget::WindowOptions TestWindowOptions(float width, float height, float x, float y) {
    Zembra::Widget::WindowOptions options;
    options.width = width;
    options.height = height;
    options.hasPosition = true;
    options.x = x;
    options.y = y;
    options.backdrop = false;
    return options;
}

void PressKey(HWND window, uint32_t key) {
    SendMessageW(window, WM_KEYDOWN, key, 1);
    // lParam gives a repeat count of 1; 0xC0000001 also sets the previous-state and transition
    // bits that mark a release.
    SendMessageW(window, WM_KEYUP, key, 0xC0000001);
}

} // namespace TestSupport
