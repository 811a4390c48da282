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
            if (msg.message == WM_QUIT) {
                PostQuitMessage(int(msg.wParam));
                return condition();
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(std::min(left * 1000.0, 50.0)) + 1, QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
    return true;
}

bool InitTestApplication() {
    Zembra::Widget::ApplicationOptions options;
    options.prewarmGraphics = false;
    options.className = L"ZuviroVodazezuTest";
    options.appName = L"ZuviroVodazezuTest";
    return Zembra::Widget::Application::Instance().Init(options);
}

} // namespace TestSupport
