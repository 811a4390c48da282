// Weak links: shared records that outlive a widget or a host and tell their holders it is gone.
#pragma once

#include <windows.h>

#include <cstdint>

namespace Zembra::Widget {

class Widget;
class Host;
class Window;

namespace Detail {

struct WidgetLink {
    Widget* widget = nullptr; // cleared by the widget's destructor
    int32_t serial = 0;       // unique in the process, never reused
};

struct HostLink {
    Host* host = nullptr;     // cleared by the host's destructor
    Window* window = nullptr; // cleared by the host's destructor
    HWND handle = nullptr;    // cleared when the window is destroyed
};

// The next serial of the process-wide counter (starts at 1; thread-safe).
int32_t NextWidgetLinkSerial();

} // namespace Detail
} // namespace Zembra::Widget
