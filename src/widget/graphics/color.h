#pragma once

namespace Zembra::Widget {

// Straight (not premultiplied) alpha; every channel in 0 .. 1.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// The colour with its alpha scaled.
inline Color Faded(Color c, float factor) {
    return {c.r, c.g, c.b, c.a * factor};
}

} // namespace Zembra::Widget
