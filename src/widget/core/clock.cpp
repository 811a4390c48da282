/*
 * Converts the performance counter to seconds, dividing by its frequency, which is read once on
 * the first call.
 */
#include "widget/core/clock.h"

#include <windows.h>

namespace Zembra::Widget {

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency;
}

} // namespace Zembra::Widget
