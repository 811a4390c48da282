// Accessibility events, raised to UI Automation only while a client listens: until then they cost
// no provider and no call into the platform.
#pragma once

#include "widget/access/host_link.h"

#include <cstdint>
#include <memory>

namespace Zembra::Widget {

class Widget;

namespace Access {

// Raises one AccessibilityEvent of a widget (null: the window's root element) of the window the
// link belongs to; argument is an ItemId, or null.
void RaiseEvent(const std::shared_ptr<HostLink>& link, Widget* widget, int32_t event, void* argument);

} // namespace Access
} // namespace Zembra::Widget
