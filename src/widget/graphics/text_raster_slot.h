// What a text layout keeps of its drawn pixels between frames: where its coverage mask sits in the
// text atlas. A header of its own so that layouts and the atlas both know it without knowing each
// other.
#pragma once

#include "widget/graphics/color.h"

#include <cstdint>
#include <vector>

namespace Zembra::Widget::Detail {

// A layout's coverage in device pixels: left and top are the mask's offset from the layout's origin.
struct TextMask {
    bool Empty() const { return width == 0 || height == 0; } // spaces only
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> coverage; // width × height, row by row
};

// Where a layout's mask sits in the atlas; kept by the layout between frames.
struct TextRasterSlot {
    uint64_t atlasGeneration = 0;
    float scale = 0;
    int32_t x = 0, y = 0;  // in the atlas
    TextMask mask;         // only its placement: the coverage is dropped once uploaded
    Color color;           // the pixels are premultiplied in it
    bool tooLarge = false; // drawn by the platform instead
};

} // namespace Zembra::Widget::Detail
