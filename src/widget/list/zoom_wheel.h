// Ctrl+wheel zoom: wheel notches, whole or in fractions from precise wheels, add up to zoom steps.
#pragma once

namespace Zembra::Widget::List {

// Adds delta (notches) to remainder and returns the whole steps it now holds (towards zero), which
// leave the remainder.
inline int TakeZoomSteps(float& remainder, float delta) {
    remainder += delta;
    const int steps = int(remainder);
    remainder -= float(steps);
    return steps;
}

} // namespace Zembra::Widget::List
