/*
 * Gives a test its own top-level window whose messages reach the test's onMessage callback first.
 * The constructor registers the window class only when the name is not yet registered in this
 * module, and passes the object as the creation parameter. The window procedure stores that
 * pointer in the window's user data on WM_NCCREATE and reads it back for each message.
 */
#include "support/test_window.h"

namespace TestSupport {

namespace {

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Messages that arrive before WM_NCCREATE find no object and go straight to the default
    // handling.
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->onMessage && self->onMessage(message, wParam, lParam, result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

TestWindow::TestWindow(const std::wstring& className, int width, int height) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof(existing);
    if (!GetClassInfoExW(instance, className.c_str(), &existing)) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = TestWindowProc;
        wc.hInstance = instance;
        wc.lpszClassName = className.c_str();
        RegisterClassExW(&wc);
    }
    RECT r = {0, 0, width, height};
    // Grows the rectangle by the frame and caption, so the requested width and height become the
    // client size.
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    hwnd = CreateWindowExW(0, className.c_str(), L"", WS_OVERLAPPEDWINDOW, 0, 0, r.right - r.left, r.bottom - r.top,
                           nullptr, nullptr, instance, this);
}

TestWindow::~TestWindow() {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
}

} // namespace TestSupport
