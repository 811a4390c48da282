// The inside of a Bitmap, shared with the canvas that keeps its device copy.
#pragma once

#include "platform/com.h"
#include "widget/graphics/bitmap.h"

#include <d2d1_1.h>

namespace Zembra::Widget {

struct Bitmap::Impl {
    uint32_t width = 0;
    uint32_t height = 0;
    float dpi = 96;
    std::vector<uint8_t> pixels;
    // The device copy belongs to one render-resource set; another set replaces it.
    uint64_t resourceSetId = 0;
    ComPtr<ID2D1Bitmap> deviceCopy;
};

} // namespace Zembra::Widget
