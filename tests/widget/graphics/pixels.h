// Reading rendered pixels in tests.
#pragma once

#include "widget/graphics/bitmap.h"
#include "widget/graphics/canvas.h"
#include "widget/graphics/graphics_hub.h"
#include "widget/graphics/render_resources.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace GraphicsTest {

// Fields follow the byte order in memory, blue first. They are ints so that -1 can mark a pixel
// outside the image.
struct Pixel {
    int b = 0, g = 0, r = 0, a = 0;
};

inline Pixel At(const Zembra::Widget::BitmapData& data, uint32_t x, uint32_t y) {
    // Coordinates outside the image give -1 in every channel, which Blank reports as not blank.
    if (x >= data.width || y >= data.height) return {-1, -1, -1, -1};
    // Rows are packed with no padding, so pixel x, y starts at byte (y * width + x) * 4.
    const uint8_t* p = data.pixels.data() + (size_t(y) * data.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Premultiplied channels within tolerance of an expected colour given in 0..255.
inline bool Near(Pixel p, int r, int g, int b, int a = 255, int tolerance = 3) {
    // Alpha is compared too, so a pixel half covered by the expected colour fails a check that
    // expects full alpha.
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance && std::abs(p.a - a) <= tolerance;
}

inline bool Blank(Pixel p) {
    return p.a == 0;
}

// Counts pixels whose alpha is at least threshold inside [x0, x1) x [y0, y1).
inline int CountInked(const Zembra::Widget::BitmapData& data, int x0, int y0, int x1, int y1,
                      int threshold = 128) {
    int n = 0;
    // The bounds are clamped to the image, so a range partly outside counts only what lies inside,
    // and an empty or wholly outside range gives 0.
    for (int y = std::max(0, y0); y < std::min<int>(int(data.height), y1); ++y)
        for (int x = std::max(0, x0); x < std::min<int>(int(data.width), x1); ++x)
            if (At(data, uint32_t(x), uint32_t(y)).a >= threshold) ++n;
    return n;
}

inline Zembra::Widget::BitmapData Render(uint32_t width, uint32_t height,
                                         const std::function<void(Zembra::Widget::Canvas&)>& draw,
                                         float dpi = 96) {
    // Width and height are device pixels, while the lambda draws in DIPs at the given DPI. At 192
    // DPI a 20 by 20 fill covers 40 by 40 pixels.
    return Zembra::Widget::Detail::RenderOffscreen(width, height, dpi, draw);
}

// Whether the Direct2D underneath honours a feature at all, drawn on a bare device context so that
// a fault of our canvas cannot hide behind it. Some implementations ignore layers and dashes.
inline bool PlatformDraws(const std::function<void(ID2D1DeviceContext*, ID2D1SolidColorBrush*)>& draw,
                          const std::function<bool(const Zembra::Widget::BitmapData&)>& check) {
    auto& hub = Zembra::Widget::Detail::GraphicsHub::Instance();
    Zembra::ComPtr<ID2D1DeviceContext> context;
    Zembra::ComPtr<ID2D1Bitmap1> target, readable;
    Zembra::ComPtr<ID2D1SolidColorBrush> brush;
    D2D1_BITMAP_PROPERTIES1 p = {{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED},
                                 96,
                                 96,
                                 D2D1_BITMAP_OPTIONS_TARGET,
                                 nullptr};
    // The readable copy is CPU_READ with CANNOT_DRAW, since Direct2D maps only such bitmaps.
    // Drawing goes to target and is copied across after EndDraw.
    D2D1_BITMAP_PROPERTIES1 r = p;
    r.bitmapOptions = D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW;
    D2D1_MAPPED_RECT mapped = {};
    // Any failure to get the device, the context or either bitmap reports the feature as not
    // drawn.
    if (!hub.EnsureDevices() ||
        FAILED(hub.D2DDevice()->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, context.Put())) ||
        FAILED(context->CreateBitmap(D2D1_SIZE_U{40, 40}, nullptr, 0, &p, target.Put())) ||
        FAILED(context->CreateBitmap(D2D1_SIZE_U{40, 40}, nullptr, 0, &r, readable.Put())))
        return false;
    context->SetTarget(target.Get());
    context->BeginDraw();
    context->Clear(D2D1_COLOR_F{0, 0, 0, 0});
    if (FAILED(context->CreateSolidColorBrush(D2D1_COLOR_F{1, 0, 0, 1}, brush.Put()))) return false;
    draw(context.Get(), brush.Get());
    if (FAILED(context->EndDraw()) || FAILED(readable->CopyFromBitmap(nullptr, target.Get(), nullptr)) ||
        FAILED(readable->Map(D2D1_MAP_OPTIONS_READ, &mapped)))
        return false;
    Zembra::Widget::BitmapData data;
    data.width = data.height = 40;
    // Each row copies 160 bytes, 40 pixels of four, and steps by the mapped pitch to skip any
    // padding at the row's end.
    for (int y = 0; y < 40; ++y)
        data.pixels.insert(data.pixels.end(), mapped.bits + y * mapped.pitch,
                           mapped.bits + y * mapped.pitch + 160);
    readable->Unmap();
    return check(data);
}

inline bool PlatformDrawsOpacityLayers() {
    return PlatformDraws(
        [](ID2D1DeviceContext* c, ID2D1SolidColorBrush* brush) {
            // A layer with opacity 0.5, an identity transform and a content rectangle far larger
            // than the target. Where layers work, the red fill comes back with alpha near 128,
            // below the 200 the check needs.
            D2D1_LAYER_PARAMETERS1 layer = {
                {-1e6f, -1e6f, 1e6f, 1e6f}, nullptr, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE,
                {1, 0, 0, 1, 0, 0},         0.5f,    nullptr,
                D2D1_LAYER_OPTIONS1_NONE};
            c->PushLayer(&layer, nullptr);
            c->FillRectangle(D2D1_RECT_F{0, 0, 40, 40}, brush);
            c->PopLayer();
        },
        [](const Zembra::Widget::BitmapData& d) { return At(d, 5, 5).a < 200; });
}

inline bool PlatformDrawsDashes() {
    return PlatformDraws(
        [](ID2D1DeviceContext* c, ID2D1SolidColorBrush* brush) {
            // The stroke style is made from the context's own factory, since Direct2D resources
            // must share one factory.
            Zembra::ComPtr<ID2D1Factory> factory;
            Zembra::ComPtr<ID2D1StrokeStyle> style;
            c->GetFactory(factory.Put());
            D2D1_STROKE_STYLE_PROPERTIES p = {D2D1_CAP_STYLE_FLAT,
                                              D2D1_CAP_STYLE_FLAT,
                                              D2D1_CAP_STYLE_FLAT,
                                              D2D1_LINE_JOIN_MITER,
                                              10,
                                              D2D1_DASH_STYLE_DASH,
                                              0};
            // A solid line of width 2 across 40 pixels inks 80 pixels in rows 4 and 5. A count
            // under 70 means gaps appeared.
            if (SUCCEEDED(factory->CreateStrokeStyle(&p, nullptr, 0, style.Put())))
                c->DrawLine({0, 5}, {40, 5}, brush, 2, style.Get());
        },
        [](const Zembra::Widget::BitmapData& d) { return CountInked(d, 0, 4, 40, 6) < 70; });
}

} // namespace GraphicsTest
