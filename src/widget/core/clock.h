#pragma once

namespace Zembra::Widget {

// The toolkit clock in seconds: monotonic, sub-millisecond. Timers and animations share it.
double Now();

} // namespace Zembra::Widget
