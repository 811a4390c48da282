// Milliseconds from process start to the first presented frame of a toolkit window holding a small
// tree, started as the program starts (graphics pre-warmed while the window is made).
#include "widget/core/application.h"
#include "widget/core/border.h"
#include "widget/core/stack.h"
#include "widget/core/window.h"

#include <windows.h>

#include <cstdio>
#include <memory>

using namespace Zembra::Widget;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    ApplicationOptions options;
    options.className = L"FirstFrameBench";
    if (!Application::Instance().Init(options)) return 1;
    Window window;
    auto root = std::make_unique<Border>();
    root->SetBackground(1);
    root->SetPadding({12, 12, 12, 12});
    auto* column = root->AddChild(std::make_unique<Stack>());
    for (int i = 0; i < 8; ++i) {
        auto* row = column->AddChild(std::make_unique<Border>());
        row->SetHeight(24);
        row->SetBackground(i % 2 ? 2 : 3);
        row->SetBorder(1, 1);
    }
    window.SetRoot(std::move(root));
    WindowOptions w;
    w.title = L"first frame";
    w.width = 640;
    w.height = 400;
    w.hasPosition = true;
    w.x = 20;
    w.y = 20;
    if (!window.Create(w)) return 2;
    window.Show(true);
    Application::Instance().RunUntil([&] { return window.Resources().FirstFrameMs() > 0; }, window.Handle());
    std::printf("%.1f\n", window.Resources().FirstFrameMs());
    return 0;
}
