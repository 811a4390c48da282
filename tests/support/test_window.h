// A plain top-level window of a test's own.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace TestSupport {

class TestWindow {
public:
    // The class is registered on first use of its name; the window is hidden until a test shows it.
    explicit TestWindow(const std::wstring& className = L"ZvTestWindow", int width = 100, int height = 100);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND hwnd = nullptr;
    // Sees every message first; returns true when it handled the message (result in the last
    // argument), false to leave it to the default handling.
    std::function<bool(UINT message, WPARAM, LPARAM, LRESULT& result)> onMessage;
};

} // namespace TestSupport
