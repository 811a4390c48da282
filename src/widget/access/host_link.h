// What the providers of one window share: the window they belong to, refreshed each time a client
// asks for the window's provider and cleared when the window goes, so that a provider a client
// keeps never reaches a window that is gone.
#pragma once

#include <windows.h>

namespace Zembra::Widget {

class Host;
class Window;

namespace Access {

struct HostLink {
    Host* host = nullptr;
    Window* window = nullptr;
    HWND hwnd = nullptr;
};

} // namespace Access
} // namespace Zembra::Widget
