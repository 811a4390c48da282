// Shaped text: a DirectWrite layout with its options, measured and hit-tested in DIPs.
#pragma once

#include "widget/graphics/font.h"
#include "widget/graphics/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct IDWriteTextLayout;

namespace Zembra::Widget {

namespace Detail {
struct TextRasterSlot;
}

struct TextOptions {
    int32_t alignment = 0;         // 0 leading, 1 center, 2 trailing, 3 justified
    int32_t verticalAlignment = 0; // 0 top, 1 center, 2 bottom
    int32_t wrapping = 0;          // 0 no wrap, 1 at words, 2 with emergency breaks
    int32_t trimming = 0;          // 0 none, 1 clip at a character, 2 character ellipsis, 3 word ellipsis
};

struct TextHit {
    uint32_t index = 0;
    bool trailing = false;
    bool inside = false;
};

// A shared handle; an empty one (creation failed) measures (0, 0) and draws nothing.
class TextLayout {
public:
    struct Impl;

    static TextLayout Create(const std::wstring& text, const FontSpec& font, Zembra::Widget::Size maximum,
                             const TextOptions& options);

    explicit operator bool() const { return impl_ != nullptr; }

    Zembra::Widget::Size Size() const;
    int32_t LineCount() const;
    // The caret before (or after, when trailing) the character at index: width 0, the line's height.
    Rect CaretRect(uint32_t index, bool trailing) const;
    TextHit HitTest(Point point) const;
    // One rectangle per line the range touches.
    std::vector<Rect> RangeRects(uint32_t start, uint32_t length) const;
    void SetMaxSize(Zembra::Widget::Size maximum);
    void SetUnderline(uint32_t start, uint32_t length, bool underline);

    // The width the text would take untrimmed.
    float NaturalWidth() const;
    IDWriteTextLayout* Native() const;
    // A handle on a layout made elsewhere, with default options and no maximum of its own.
    static TextLayout FromNative(IDWriteTextLayout* layout);
    // Where the canvas keeps this layout's drawn pixels between frames; reset when the layout changes.
    Detail::TextRasterSlot* RasterSlot() const;

    // DirectWrite's own hit tests are not available everywhere; the metric-based answers they fall
    // back to can be forced so that both are tested where the native ones work.
    static void ForceMetricHitTestsForTesting(bool force);

private:
    std::shared_ptr<Impl> impl_;
};

Size MeasureText(const std::wstring& text, const FontSpec& font, float maxWidth, const TextOptions& options);

} // namespace Zembra::Widget
