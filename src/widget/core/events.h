// Input event records. Positions are in the receiving widget's coordinates.
#pragma once

#include "widget/graphics/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zembra::Widget {

// Bit flags of the modifiers field.
namespace Modifiers {
inline constexpr uint8_t Shift = 1;
inline constexpr uint8_t Ctrl = 2;
inline constexpr uint8_t Alt = 4;
inline constexpr uint8_t Win = 8; // either Windows key
} // namespace Modifiers

struct PointerEvent {
    Point position;
    uint8_t button = 0; // 0 none, 1 left, 2 right, 3 middle
    uint8_t modifiers = 0;
    int32_t clickCount = 0;  // 1 single, 2 double; 0 on moves and releases
    uint8_t pointerType = 0; // 0 mouse, 1 pen, 2 touch
};

struct WheelEvent {
    Point position;
    float deltaX = 0; // notches; positive is away from the user or to the right
    float deltaY = 0;
    bool precise = false; // the magnitude is below one notch
    uint8_t modifiers = 0;
};

struct KeyEvent {
    uint32_t key = 0; // virtual-key code
    uint32_t scanCode = 0;
    uint8_t modifiers = 0;
    bool repeat = false;
    bool extended = false;
    bool system = false; // came with Alt as a system key
};

struct CharEvent {
    uint32_t codePoint = 0; // a whole scalar value; surrogate pairs are combined before delivery
    uint8_t modifiers = 0;
    bool system = false; // Alt was held
};

struct ImeEvent {
    enum Kind : uint8_t { Start = 0, Composition = 1, Result = 2, End = 3 };
    uint8_t kind = Start;
    std::wstring text;
    int32_t caret = 0;
    std::vector<uint8_t> attributes; // one per composition character
};

} // namespace Zembra::Widget
