// What the frame benchmarks share: a clock in milliseconds, medians, a window made at the screen's
// corner, pumping messages until work is done, the median time of frames painted after each step,
// and the cost of an empty frame, which every frame figure is also given above.
#pragma once

#include "widget/core/application.h"
#include "widget/core/widget.h"
#include "widget/core/window.h"
#include "widget/graphics/text_raster.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Bench {

inline double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline bool MakeWindow(Zembra::Widget::Window& window, const std::wstring& title, int width, int height) {
    Zembra::Widget::WindowOptions w;
    w.title = title;
    w.width = float(width);
    w.height = float(height);
    w.hasPosition = true;
    w.x = 0;
    w.y = 0;
    if (!window.Create(w)) return false;
    window.Show(false);
    Zembra::Widget::Application::Instance().PumpPending();
    return true;
}

// Dispatches messages until done() holds (true) or timeoutMs pass (false). Stops at the message that
// finished the work: a frame painted after it would be counted twice, once here and once by the
// caller's own frame.
inline bool Pump(const std::function<bool()>& done, double timeoutMs = 120000) {
    const double end = NowMs() + timeoutMs;
    while (!done()) {
        if (NowMs() > end) return false;
        MSG msg;
        while (!done() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!done()) MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return true;
}

template <class Step> double Frames(Zembra::Widget::Window& window, int count, Step step) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        step(i);
        const double start = NowMs();
        window.Paint();
        times.push_back(NowMs() - start);
    }
    return Median(times);
}

// A frame with nothing in it, in a window of this size: clearing and presenting it. What the
// platform spends on every frame, apart from what the program draws.
inline double BlankFrameMs(int width, int height) {
    Zembra::Widget::Window window;
    Zembra::Widget::Widget* root = window.SetRoot(std::make_unique<Zembra::Widget::Widget>());
    if (!MakeWindow(window, L"blank", width, height)) return 0;
    Frames(window, 5, [&](int) { root->Invalidate(); });
    return Frames(window, 30, [&](int) { root->Invalidate(); });
}

// A frame figure's twin: the same frame with the empty frame of the same size taken off. name is the
// figure's own name without its "_ms".
inline void PrintAboveBlank(const char* name, double frameMs, double blankMs) {
    std::printf("%s_above_blank_ms: %.2f ms\n", name, frameMs - blankMs);
}

// For the naive peers: while one lives, text is drawn by the platform's own text drawing, never from
// the masks the canvas keeps.
class PlatformTextDrawing {
public:
    PlatformTextDrawing() : was_(Zembra::Widget::Detail::TextAtlas::Enabled()) {
        Zembra::Widget::Detail::TextAtlas::SetEnabled(false);
    }
    ~PlatformTextDrawing() { Zembra::Widget::Detail::TextAtlas::SetEnabled(was_); }
    PlatformTextDrawing(const PlatformTextDrawing&) = delete;
    PlatformTextDrawing& operator=(const PlatformTextDrawing&) = delete;

private:
    bool was_;
};

} // namespace Bench
