// How tooltips look: a small popup next to the pointer that never takes activation or clicks and
// hides itself after a time that grows with the text. When they show is the host's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zembra::Widget {
class Window;
}

namespace Zembra::Widget::Input {

struct TooltipOptions {
    float maxWidth = 320;        // DIPs; longer texts wrap
    double displaySeconds = 4.0; // the base time a tip stays up
    int32_t offsetX = 12;        // DIPs right of the pointer
    int32_t offsetY = 20;        // DIPs below the pointer
};

// Tooltips for the window's widgets, until the window is destroyed or tooltips are installed on it
// again.
void InstallTooltips(Window& window, const TooltipOptions& options);

// How long a tip of the text stays up: the base time and a twentieth of a second per character, at
// most 30 seconds.
double TooltipDisplaySeconds(const TooltipOptions& options, const std::wstring& text);

// Presenters alive in the process.
size_t LiveTooltipPresenters();

} // namespace Zembra::Widget::Input
