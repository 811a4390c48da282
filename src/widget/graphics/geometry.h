// Geometry of the widget tree, in device-independent pixels (1/96 inch).
#pragma once

#include <cmath>
#include <limits>

namespace Zembra::Widget {

struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    float width = 0;
    float height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Thickness {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    friend bool operator==(const Thickness&, const Thickness&) = default;
};

inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// The layout clamp: v raised to lo, then capped at max(lo, hi), so a minimum wins over a smaller
// maximum. An unusable v (NaN) becomes lo.
inline float ClampSize(float v, float lo, float hi) {
    float top = hi > lo ? hi : lo;
    if (!(v >= lo)) v = lo;
    if (v > top) v = top;
    return v;
}

// max(0, v) that also turns NaN into 0.
inline float NonNegative(float v) {
    return v > 0 ? v : 0;
}

} // namespace Zembra::Widget
