// How a top-level window of the toolkit is created.
#pragma once

#include "widget/graphics/geometry.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace Zembra::Widget {

struct WindowOptions {
    std::wstring title;
    float width = 800; // client size in DIPs
    float height = 600;
    bool hasPosition = false; // use x, y (screen pixels); otherwise the system's default position
    float x = 0;
    float y = 0;
    bool resizable = true;
    bool minimizable = true;
    bool maximizable = true; // only when resizable
    HWND owner = nullptr;
    bool backdrop = true;
    bool followSystemTheme = true;
    bool activateOnShow = true;
    int32_t kind = 0; // 0 captioned window, 1 borderless popup-style top-level window
    bool topmost = false;
    bool toolWindow = false;
    bool activatable = true;
    bool shadow = true;
    bool roundCorners = true;
    bool composition = false; // kind 1 only: per-pixel transparency through composition
    bool hasClientRect = false;
    Rect clientRect; // screen pixels
};

} // namespace Zembra::Widget
