// Text drawn from coverage masks kept in one device texture.
//
// A layout is rasterised once per scale and colour from cached glyph coverage, the pixels go into a
// shelf of a shared atlas texture, and every later frame draws the layout as one bitmap copy from
// that shelf. Where the platform's own text drawing makes a texture for every glyph run (Wine's Direct2D),
// this is what keeps a screen of list cells cheap; elsewhere the platform's text drawing is used.
#pragma once

#include "platform/com.h"
#include "widget/graphics/color.h"
#include "widget/graphics/geometry.h"
#include "widget/graphics/text_raster_slot.h"

#include <d2d1_1.h>

#include <cstdint>
#include <memory>
#include <vector>

struct IDWriteTextLayout;

namespace Zembra::Widget::Detail {

// Rasterises every glyph run, underline and strikethrough of the layout at the given device pixels
// per DIP, with the origin on a whole pixel. False when DirectWrite cannot rasterise the layout.
bool RasterizeLayout(IDWriteTextLayout* layout, float scale, TextMask& out);

// The number of glyph masks kept before the cache starts again empty; 0 puts back the default. The
// cache is emptied either way, so that the next layout rasterises every glyph afresh.
void SetGlyphCacheLimitForTesting(size_t limit);

class TextAtlas {
public:
    static constexpr uint32_t Size = 2048;

    // The process's atlas; it belongs to the Direct2D device of the context it is used with.
    static TextAtlas& Instance();

    // Draws the layout at the origin (DIPs, under the context's current transform and DPI, which
    // together must be a translation at scale device pixels per DIP) in the colour. False when the
    // caller must draw it another way.
    bool Draw(ID2D1DeviceContext* context, IDWriteTextLayout* layout, TextRasterSlot* slot, Point origin,
              float scale, Color color);

    // Whether the canvas draws text through the atlas; on by default where the platform's text
    // drawing is known to be slow. Benchmarks and tests switch it.
    static bool Enabled();
    static void SetEnabled(bool enabled);

    uint64_t Generation() const { return generation_; }
    // Layouts rasterised so far: a frame that changed nothing adds none.
    uint64_t Rasterized() const { return rasterized_; }

private:
    TextAtlas() = default;
    bool Ensure(ID2D1DeviceContext* context);
    bool Place(int32_t width, int32_t height, int32_t& x, int32_t& y);
    void Reset(ID2D1DeviceContext* context);

    struct Shelf {
        int32_t y = 0;
        int32_t height = 0;
        int32_t used = 0;
    };

    ComPtr<ID2D1Bitmap> bitmap_;
    ComPtr<ID2D1Device> device_;
    uint64_t generation_ = 1;
    uint64_t rasterized_ = 0;
    std::vector<Shelf> shelves_;
    int32_t bottom_ = 0;
};

// Mixes v into a hash h (for the caches' composite keys).
inline size_t HashMix(size_t h, size_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

} // namespace Zembra::Widget::Detail
