// Weak links: shared records that outlive a widget and tell their holders it is gone.
#pragma once

#include <cstdint>

namespace Zembra::Widget {

class Widget;

namespace Detail {

struct WidgetLink {
    Widget* widget = nullptr; // cleared by the widget's destructor
    int32_t serial = 0;       // unique in the process, never reused
};

// The next serial of the process-wide counter (starts at 1; thread-safe).
int32_t NextWidgetLinkSerial();

} // namespace Detail
} // namespace Zembra::Widget
