// Running the UI thread's messages from a test, and the toolkit windows tests open.
#pragma once

#include "widget/core/window_options.h"

#include <windows.h>

#include <cstdint>
#include <functional>

namespace TestSupport {

// Dispatches messages of the calling thread until condition() holds or the time runs out; returns
// whether the condition held. The time limit only guards against a hung test.
bool PumpUntil(const std::function<bool()>& condition, double timeoutSeconds = 10.0);

// Dispatches nothing but the window's paint messages for that long and counts them: a window that
// validates what it is asked to paint gets one for each invalidation, never one after another.
// Posted work and timers wait meanwhile.
int DispatchPaints(HWND window, double seconds);

// Initialises the toolkit's application on the calling thread with test options; asserts nothing.
bool InitTestApplication();

// Runs every task posted so far; false when they did not all run in time.
bool RunPostedWork();

// A test's toolkit window: the given client size at a fixed place on the screen, without the
// system backdrop (so captures show only what the window drew).
Zembra::Widget::WindowOptions TestWindowOptions(float width, float height, float x = 40, float y = 40);

// A key pressed and released, as the system sends it to the window.
void PressKey(HWND window, uint32_t key);

} // namespace TestSupport
