/*
 * Carries out the Canvas calls on a Direct2D device context. The constructor makes the context
 * draw in DIPs through a scaling transform, and the destructor pops whatever is still pushed and
 * restores the context's transform and DPI. Clips, rounded clips and opacity layers share one
 * stack, pushed_, in which each entry remembers the transform it was pushed under; this lets Clear
 * lift and replay them. Transforms have a separate stack. Solid shapes share one brush that is
 * recoloured for each call. Text and icon glyphs go through the text atlas when it is enabled,
 * with plain DirectWrite drawing as the fallback.
 */
#include "widget/graphics/d2d_canvas.h"

#include "widget/graphics/bitmap_impl.h"
#include "widget/graphics/graphics_hub.h"
#include "widget/graphics/text_layout.h"
#include "widget/graphics/text_raster.h"

#include <dwrite.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>

namespace Zembra::Widget::Detail {

namespace {

D2D1_COLOR_F ToD2D(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// A shape in a colour without any alpha changes no pixel, and a frame draws dozens of them (buttons
// at rest): each costs a draw call all the same, and where the driver is slow that adds up.
bool Invisible(Color c) {
    return !(c.a > 0);
}

D2D1_RECT_F ToD2D(Rect r) {
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

D2D1_POINT_2F ToD2D(Point p) {
    return {p.x, p.y};
}

// The mask transform of the layers that Apply pushes.
D2D1_MATRIX_3X2_F Identity() {
    return {1, 0, 0, 1, 0, 0};
}

// a, then b.
D2D1_MATRIX_3X2_F Multiply(const D2D1_MATRIX_3X2_F& a, const D2D1_MATRIX_3X2_F& b) {
    // Row-vector order, where a point p becomes p * a * b. Scaling by 2 followed by a translation
    // of (10, 5) gives _11 = 2 and _31 = 10, so (3, 4) maps to (16, 13).
    return {a._11 * b._11 + a._12 * b._21,         a._11 * b._12 + a._12 * b._22,
            a._21 * b._11 + a._22 * b._21,         a._21 * b._12 + a._22 * b._22,
            a._31 * b._11 + a._32 * b._21 + b._31, a._31 * b._12 + a._32 * b._22 + b._32};
}

// Shrinks every side by the given amount, so the width and height lose twice that amount.
Rect Deflate(Rect r, float by) {
    return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by};
}

// Caps the radius at half the shorter side and raises negatives to 0: radius 12 on a 40 x 16
// rectangle becomes 8.
float LimitRadius(float radius, Rect r) {
    return std::clamp(radius, 0.0f, std::max(0.0f, std::min(r.width, r.height) / 2));
}

// A stroke drawn inside a shape fills it once it is as wide as the shape.
enum class StrokePlan { Nothing, Fill, Stroke };

// The negated comparison also sends a NaN width to Nothing. A width of 10 on a 30 x 8 shape is
// Fill, because it reaches the height.
StrokePlan PlanStroke(float width, float shapeWidth, float shapeHeight) {
    if (!(width > 0)) return StrokePlan::Nothing;
    if (width >= shapeWidth || width >= shapeHeight) return StrokePlan::Fill;
    return StrokePlan::Stroke;
}

// Solid, flat caps and miter joins are what Direct2D draws with a null stroke style, so such
// strokes never create a style object.
bool PlainStroke(const Stroke& s) {
    return s.dash == 0 && s.cap == 0 && s.join == 0;
}

} // namespace

D2DCanvas::D2DCanvas(ID2D1DeviceContext* context, float scale, uint64_t resourceSetId)
    : context_(context), scale_(scale), resourceSetId_(resourceSetId) {
    // On any failure before the last line, usable_ stays false; every drawing call then does
    // nothing and the destructor leaves the context alone.
    if (!context_) return;
    ComPtr<ID2D1Image> target;
    context_->GetTarget(target.Put());
    if (!target) return;
    context_->GetFactory(factory_.Put());
    if (!factory_ || FAILED(context_->CreateSolidColorBrush(D2D1_COLOR_F{0, 0, 0, 1}, brush_.Put()))) return;
    // Targets may be transparent, where ClearType's coloured fringes would show.
    context_->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    // DIPs become device pixels through the canvas's own transform on a context kept at 96 DPI,
    // not through the context's DPI: Wine's Direct2D places an axis-aligned clip under a
    // translation without that DPI (a clip 20 DIPs along lands at pixel 20 at 120 DPI, not 25), which
    // cut panes short and hid texts at every scale but 100%. Both ways mean the same on Windows.
    context_->GetDpi(&contextDpiX_, &contextDpiY_);
    context_->GetTransform(&original_);
    context_->SetDpi(96, 96);
    // A non-positive scale is treated as 1 for the transform, while Scale() still reports the
    // value as given.
    const float s = scale_ > 0 ? scale_ : 1;
    // The scale is applied before the original transform, so an original offset stays in device
    // pixels. At scale 1.5 with an original offset of (100, 0), the DIP point (10, 10) lands at
    // (115, 15).
    context_->SetTransform(Multiply({s, 0, 0, s, 0, 0}, original_));
    usable_ = true;
}

// Clips and layers are popped newest first, as Direct2D requires. The transform stack needs no
// unwinding, because original_ is restored directly.
D2DCanvas::~D2DCanvas() {
    if (!usable_) return;
    while (!pushed_.empty()) {
        Unapply(pushed_.back());
        pushed_.pop_back();
    }
    context_->SetTransform(original_);
    context_->SetDpi(contextDpiX_, contextDpiY_);
}

float D2DCanvas::Scale() {
    return scale_;
}

// The one brush shared by every solid draw, recoloured before each use.
ID2D1SolidColorBrush* D2DCanvas::Brush(Color color) {
    brush_->SetColor(ToD2D(color));
    return brush_.Get();
}

// A new brush is built on every call and nothing is cached. Positions are clamped to 0..1, and an
// empty stop list gives null, so the gradient draw does nothing.
ComPtr<ID2D1Brush> D2DCanvas::GradientBrush(const Gradient& gradient) {
    std::vector<D2D1_GRADIENT_STOP> stops;
    for (const GradientStop& s : gradient.stops)
        stops.push_back({std::clamp(s.position, 0.0f, 1.0f), ToD2D(s.color)});
    ComPtr<ID2D1GradientStopCollection> collection;
    if (stops.empty() ||
        FAILED(context_->CreateGradientStopCollection(stops.data(), UINT32(stops.size()), D2D1_GAMMA_2_2,
                                                      D2D1_EXTEND_MODE_CLAMP, collection.Put())))
        return nullptr;
    ComPtr<ID2D1Brush> brush;
    // The radial gradient's origin offset is zero, so its origin is its centre; endX and endY are
    // not used here.
    if (gradient.radial) {
        ComPtr<ID2D1RadialGradientBrush> radial;
        D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES p = {
            {gradient.startX, gradient.startY}, {0, 0}, gradient.radiusX, gradient.radiusY};
        if (FAILED(context_->CreateRadialGradientBrush(&p, nullptr, collection.Get(), radial.Put())) ||
            FAILED(radial.As(brush)))
            return nullptr;
    } else {
        ComPtr<ID2D1LinearGradientBrush> linear;
        D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES p = {{gradient.startX, gradient.startY},
                                                   {gradient.endX, gradient.endY}};
        if (FAILED(context_->CreateLinearGradientBrush(&p, nullptr, collection.Get(), linear.Put())) ||
            FAILED(linear.As(brush)))
            return nullptr;
    }
    return brush;
}

ComPtr<ID2D1StrokeStyle> D2DCanvas::StrokeStyle(const Stroke& stroke) {
    static const D2D1_CAP_STYLE caps[] = {D2D1_CAP_STYLE_FLAT, D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_SQUARE};
    static const D2D1_LINE_JOIN joins[] = {D2D1_LINE_JOIN_MITER, D2D1_LINE_JOIN_ROUND, D2D1_LINE_JOIN_BEVEL};
    // Direct2D scales custom dash lengths by the stroke width, so a dashed stroke of width 2 draws
    // 8 on and 4 off.
    static const float dash[] = {4, 2}, dot[] = {1, 1}, dashDot[] = {4, 2, 1, 2};
    // A cap or join outside 0..2 falls back to flat or miter. The same cap is used at the start,
    // at the end and on every dash.
    D2D1_CAP_STYLE cap = caps[stroke.cap >= 0 && stroke.cap < 3 ? stroke.cap : 0];
    D2D1_STROKE_STYLE_PROPERTIES p = {cap,
                                      cap,
                                      cap,
                                      joins[stroke.join >= 0 && stroke.join < 3 ? stroke.join : 0],
                                      10.0f,
                                      D2D1_DASH_STYLE_SOLID,
                                      stroke.dashOffset};
    // Any dash value other than 1, 2 or 3 leaves a solid stroke with no dash array.
    const float* dashes = nullptr;
    UINT32 count = 0;
    switch (stroke.dash) {
    case 1:
        dashes = dash, count = 2;
        break;
    case 2:
        dashes = dot, count = 2;
        break;
    case 3:
        dashes = dashDot, count = 4;
        break;
    default:
        break;
    }
    if (dashes) p.dashStyle = D2D1_DASH_STYLE_CUSTOM;
    ComPtr<ID2D1StrokeStyle> style;
    if (FAILED(factory_->CreateStrokeStyle(&p, dashes, count, style.Put()))) return nullptr;
    return style;
}

// Builds Path commands into a Direct2D geometry: filled figures for fills and hollow ones for
// strokes. An empty path, or a failure to create or open the geometry, gives null.
ComPtr<ID2D1PathGeometry> D2DCanvas::PathGeometry(const Path& path, bool filled) {
    ComPtr<ID2D1PathGeometry> geometry;
    ComPtr<ID2D1GeometrySink> sink;
    if (path.empty() || FAILED(factory_->CreatePathGeometry(geometry.Put())) ||
        FAILED(geometry->Open(sink.Put())))
        return nullptr;
    D2D1_FIGURE_BEGIN begin = filled ? D2D1_FIGURE_BEGIN_FILLED : D2D1_FIGURE_BEGIN_HOLLOW;
    bool open = false;
    // A segment that arrives with no figure open starts one at the origin. For example, a path of
    // only LineTo (10, 0) draws from (0, 0) to (10, 0).
    auto ensureFigure = [&](D2D1_POINT_2F at) {
        if (!open) sink->BeginFigure(at, begin);
        open = true;
    };
    for (const PathCommand& c : path) {
        D2D1_POINT_2F p0 = ToD2D(c.points[0]), p1 = ToD2D(c.points[1]), p2 = ToD2D(c.points[2]);
        switch (c.kind) {
        case PathCommand::MoveTo:
            // MoveTo leaves the previous figure open-ended, whereas Close joins the figure back to
            // its start.
            if (open) sink->EndFigure(D2D1_FIGURE_END_OPEN);
            open = false;
            ensureFigure(p0);
            break;
        case PathCommand::LineTo:
            ensureFigure({0, 0});
            sink->AddLine(p0);
            break;
        case PathCommand::QuadTo: {
            ensureFigure({0, 0});
            D2D1_QUADRATIC_BEZIER_SEGMENT q = {p0, p1};
            sink->AddQuadraticBezier(&q);
            break;
        }
        case PathCommand::CubicTo: {
            ensureFigure({0, 0});
            D2D1_BEZIER_SEGMENT b = {p0, p1, p2};
            sink->AddBezier(&b);
            break;
        }
        case PathCommand::Close:
            if (open) sink->EndFigure(D2D1_FIGURE_END_CLOSED);
            open = false;
            break;
        default:
            break;
        }
    }
    if (open) sink->EndFigure(D2D1_FIGURE_END_OPEN);
    if (FAILED(sink->Close())) return nullptr;
    return geometry;
}

void D2DCanvas::Clear(Color color) {
    if (!usable_) return;
    // Clipping applies to Clear too, so the pushed clips are lifted around it.
    D2D1_MATRIX_3X2_F current;
    // Apply sets each item's remembered transform, so the current transform is saved here and
    // restored once the stack has been replayed.
    context_->GetTransform(&current);
    for (auto it = pushed_.rbegin(); it != pushed_.rend(); ++it)
        Unapply(*it);
    context_->Clear(ToD2D(color));
    // The items are reapplied oldest first, each under the transform it was pushed with, which
    // rebuilds the same nesting as before.
    for (PushedItem& item : pushed_)
        Apply(item);
    context_->SetTransform(current);
}

// There is no transparency check here, because only the stops carry the colours.
void D2DCanvas::FillRectGradient(Rect rect, const Gradient& gradient) {
    if (!usable_) return;
    if (ComPtr<ID2D1Brush> brush = GradientBrush(gradient)) context_->FillRectangle(ToD2D(rect), brush.Get());
}

void D2DCanvas::FillRect(Rect rect, Color color) {
    if (!usable_ || Invisible(color)) return;
    context_->FillRectangle(ToD2D(rect), Brush(color));
}

// Falls back to a fill or to nothing according to PlanStroke. A custom style that cannot be
// created also leaves nothing drawn.
void D2DCanvas::StrokeRectStyled(Rect rect, Color color, const Stroke& stroke) {
    if (!usable_ || Invisible(color)) return;
    switch (PlanStroke(stroke.width, rect.width, rect.height)) {
    case StrokePlan::Nothing:
        return;
    case StrokePlan::Fill:
        FillRect(rect, color);
        return;
    case StrokePlan::Stroke:
        break;
    }
    ComPtr<ID2D1StrokeStyle> style;
    if (!PlainStroke(stroke) && !(style = StrokeStyle(stroke))) return;
    // Direct2D centres a stroke on its outline, so the outline is moved in by half the width. A 20
    // x 10 rectangle with width 2 strokes the rectangle (1, 1) to (19, 9), and the paint covers
    // 0..20 by 0..10.
    context_->DrawRectangle(ToD2D(Deflate(rect, stroke.width / 2)), Brush(color), stroke.width, style.Get());
}

// A plain solid stroke that goes through the same planning as StrokeRectStyled.
void D2DCanvas::StrokeRect(Rect rect, Color color, float width) {
    Stroke stroke;
    stroke.width = width;
    StrokeRectStyled(rect, color, stroke);
}

void D2DCanvas::FillRoundedRect(Rect rect, float radius, Color color) {
    if (!usable_ || Invisible(color)) return;
    float r = LimitRadius(radius, rect);
    context_->FillRoundedRectangle(D2D1_ROUNDED_RECT{ToD2D(rect), r, r}, Brush(color));
}

void D2DCanvas::StrokeRoundedRect(Rect rect, float radius, Color color, float width) {
    if (!usable_ || Invisible(color)) return;
    switch (PlanStroke(width, rect.width, rect.height)) {
    case StrokePlan::Nothing:
        return;
    case StrokePlan::Fill:
        FillRoundedRect(rect, radius, color);
        return;
    case StrokePlan::Stroke:
        break;
    }
    // The radius shrinks with the rectangle so that the stroke's outer edge keeps the asked
    // radius: radius 8 at width 2 strokes radius 7, and the outer edge lies at 8.
    Rect inner = Deflate(rect, width / 2);
    float r = LimitRadius(std::max(0.0f, radius - width / 2), inner);
    context_->DrawRoundedRectangle(D2D1_ROUNDED_RECT{ToD2D(inner), r, r}, Brush(color), width);
}

void D2DCanvas::FillEllipse(Point centre, float rx, float ry, Color color) {
    if (!usable_ || Invisible(color)) return;
    context_->FillEllipse(D2D1_ELLIPSE{ToD2D(centre), rx, ry}, Brush(color));
}

// The plan compares the width with the diameters, so a width of 20 or more on a circle of radius
// 10 fills it.
void D2DCanvas::StrokeEllipse(Point centre, float rx, float ry, Color color, float width) {
    if (!usable_ || Invisible(color)) return;
    switch (PlanStroke(width, 2 * rx, 2 * ry)) {
    case StrokePlan::Nothing:
        return;
    case StrokePlan::Fill:
        FillEllipse(centre, rx, ry, color);
        return;
    case StrokePlan::Stroke:
        break;
    }
    // With rx 10 and width 4, the path radius is 8, and the stroke covers 6..10 from the centre.
    D2D1_ELLIPSE e = {ToD2D(centre), std::max(0.0f, rx - width / 2), std::max(0.0f, ry - width / 2)};
    context_->DrawEllipse(e, Brush(color), width);
}

// Lines are not planned or moved inward: the stroke is centred on the segment, and a non-positive
// width goes straight to Direct2D.
void D2DCanvas::DrawLineStyled(Point from, Point to, Color color, const Stroke& stroke) {
    if (!usable_ || Invisible(color)) return;
    ComPtr<ID2D1StrokeStyle> style;
    if (!PlainStroke(stroke) && !(style = StrokeStyle(stroke))) return;
    context_->DrawLine(ToD2D(from), ToD2D(to), Brush(color), stroke.width, style.Get());
}

void D2DCanvas::DrawLine(Point from, Point to, Color color, float width) {
    if (!usable_ || Invisible(color)) return;
    context_->DrawLine(ToD2D(from), ToD2D(to), Brush(color), width);
}

void D2DCanvas::FillPathGradient(const Path& path, const Gradient& gradient) {
    if (!usable_) return;
    ComPtr<ID2D1PathGeometry> geometry = PathGeometry(path, true);
    ComPtr<ID2D1Brush> brush = geometry ? GradientBrush(gradient) : nullptr;
    if (brush) context_->FillGeometry(geometry.Get(), brush.Get());
}

void D2DCanvas::FillPath(const Path& path, Color color) {
    if (!usable_ || Invisible(color)) return;
    if (ComPtr<ID2D1PathGeometry> geometry = PathGeometry(path, true))
        context_->FillGeometry(geometry.Get(), Brush(color));
}

void D2DCanvas::StrokePath(const Path& path, Color color, const Stroke& stroke) {
    if (!usable_ || Invisible(color)) return;
    ComPtr<ID2D1PathGeometry> geometry = PathGeometry(path, false);
    ComPtr<ID2D1StrokeStyle> style;
    if (!geometry || (!PlainStroke(stroke) && !(style = StrokeStyle(stroke)))) return;
    context_->DrawGeometry(geometry.Get(), Brush(color), stroke.width, style.Get());
}

// An empty layout draws nothing. When the atlas is enabled but its Draw returns false, the layout
// is drawn through DirectWrite with the solid brush.
void D2DCanvas::DrawTextLayout(const TextLayout& layout, Point origin, Color color) {
    if (!usable_ || !layout) return;
    if (TextAtlas::Enabled() && TextAtlas::Instance().Draw(context_.Get(), layout.Native(), layout.RasterSlot(), origin, scale_, color))
        return;
    context_->DrawTextLayout(ToD2D(origin), layout.Native(), Brush(color), D2D1_DRAW_TEXT_OPTIONS_NONE);
}

namespace {

// Builds a one-glyph layout the size of rect, centred both ways and never wrapped, with negative
// sizes clamped to 0.
ComPtr<IDWriteTextLayout> IconGlyphLayout(uint32_t codePoint, Rect rect, float size) {
    wchar_t text[2];
    UINT32 length = 1;
    // Code points above the BMP become a surrogate pair: U+1F600 leaves 0xF600, which gives the
    // high unit D83D (0xD800 + 0x3D) and the low unit DE00 (0xDC00 + 0x200).
    if (codePoint > 0xFFFF) {
        codePoint -= 0x10000;
        text[0] = wchar_t(0xD800 + (codePoint >> 10));
        text[1] = wchar_t(0xDC00 + (codePoint & 0x3FF));
        length = 2;
    } else {
        text[0] = wchar_t(codePoint);
    }
    auto& hub = GraphicsHub::Instance();
    ComPtr<IDWriteTextFormat> format = hub.GetIconTextFormat(size);
    ComPtr<IDWriteFactory> factory = hub.DWriteFactory();
    ComPtr<IDWriteTextLayout> layout;
    if (!format || !factory ||
        FAILED(factory->CreateTextLayout(text, length, format.Get(), std::max(0.0f, rect.width),
                                         std::max(0.0f, rect.height), layout.Put())) ||
        FAILED(layout->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER)) ||
        FAILED(layout->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER)) ||
        FAILED(layout->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP)))
        return nullptr;
    return layout;
}

// Glyph layouts by code point, size, box and colour, so that their drawn pixels are kept with them:
// a window draws the same few dozen glyphs in every frame. A layout keeps its pixels in one colour,
// and one glyph is often drawn in several in a frame (a back button usable in one pane and not in
// the next), so each colour has a layout of its own.
TextLayout KeptIconGlyph(uint32_t codePoint, Rect rect, float size, Color color) {
    // Fields are compared exactly, so sizes of 16 and 16.01 make separate entries, as do different
    // colours.
    struct Key {
        uint32_t codePoint;
        float size, width, height;
        Color color;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            size_t h = HashMix(k.codePoint, std::hash<float>()(k.size));
            h = HashMix(h, std::hash<float>()(k.width));
            h = HashMix(h, std::hash<float>()(k.height));
            for (float channel : {k.color.r, k.color.g, k.color.b, k.color.a})
                h = HashMix(h, std::hash<float>()(channel));
            return h;
        }
    };
    // Created once on first use and never deleted.
    static auto* kept = new std::unordered_map<Key, TextLayout, KeyHash>();
    const Key key{codePoint, size, rect.width, rect.height, color};
    if (auto found = kept->find(key); found != kept->end()) return found->second;
    // When 1024 entries are reached, the whole map is dropped instead of evicting single entries,
    // and the new glyph starts the next set.
    if (kept->size() >= 1024) kept->clear();
    TextLayout layout = TextLayout::FromNative(IconGlyphLayout(codePoint, rect, size).Get());
    // A failed layout is not kept, so the next draw of that key tries again.
    if (layout) kept->emplace(key, layout);
    return layout;
}

} // namespace

// The atlas path needs a kept layout, so that the glyph's rasterised pixels are reused. The
// fallback builds a fresh layout on every call. Both draw at the rectangle's top-left corner, and
// the layout's alignment centres the glyph inside the rectangle.
void D2DCanvas::DrawIconGlyph(uint32_t codePoint, Rect rect, float size, Color color) {
    if (!usable_) return;
    if (TextAtlas::Enabled()) {
        TextLayout kept = KeptIconGlyph(codePoint, rect, size, color);
        if (kept && TextAtlas::Instance().Draw(context_.Get(), kept.Native(), kept.RasterSlot(), {rect.x, rect.y}, scale_,
                                                      color)) return;
    }
    // Reached when the atlas is disabled, when no kept layout could be made, or when the atlas
    // declined to draw.
    if (ComPtr<IDWriteTextLayout> layout = IconGlyphLayout(codePoint, rect, size))
        context_->DrawTextLayout({rect.x, rect.y}, layout.Get(), Brush(color), D2D1_DRAW_TEXT_OPTIONS_NONE);
}

// Impl is shared by every copy of the handle, so the uploaded copy is shared as well.
void D2DCanvas::DrawBitmap(const Bitmap& bitmap, Rect destination, Rect source, float opacity,
                           int32_t interpolation) {
    Bitmap::Impl* impl = bitmap.GetImpl();
    if (!usable_ || !impl) return;
    // The pixels are uploaded on first draw and again whenever the copy belongs to another
    // resource set. After a failed upload, deviceCopy stays null and nothing is drawn; the next
    // draw then retries.
    if (!impl->deviceCopy || impl->resourceSetId != resourceSetId_) {
        impl->deviceCopy = nullptr;
        D2D1_BITMAP_PROPERTIES p = {
            {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED}, impl->dpi, impl->dpi};
        if (FAILED(context_->CreateBitmap(D2D1_SIZE_U{impl->width, impl->height}, impl->pixels.data(),
                                          impl->width * 4, &p, impl->deviceCopy.Put())))
            return;
        impl->resourceSetId = resourceSetId_;
    }
    // An empty source means the whole bitmap in DIPs: 200 pixels at 192 DPI are 100 DIPs.
    if (!(source.width > 0 && source.height > 0))
        source = {0, 0, float(impl->width) * 96 / impl->dpi, float(impl->height) * 96 / impl->dpi};
    // An interpolation outside 0..2 falls back to nearest neighbour.
    static const D2D1_INTERPOLATION_MODE modes[] = {D2D1_INTERPOLATION_MODE_NEAREST_NEIGHBOR,
                                                    D2D1_INTERPOLATION_MODE_LINEAR,
                                                    D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC};
    D2D1_RECT_F dst = ToD2D(destination), src = ToD2D(source);
    context_->DrawBitmap(impl->deviceCopy.Get(), &dst, opacity,
                         modes[interpolation >= 0 && interpolation < 3 ? interpolation : 0], &src, nullptr);
}

void D2DCanvas::Apply(const PushedItem& item) {
    // The item's own transform is set first, so its rectangle is read in the coordinates it was
    // pushed with, even during a replay by Clear.
    context_->SetTransform(item.transform);
    // Unbounded layer content with no opacity brush, so a layer only masks through its geometry or
    // scales alpha through its opacity.
    D2D1_LAYER_PARAMETERS1 layer = {{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX},
                                    nullptr,
                                    D2D1_ANTIALIAS_MODE_PER_PRIMITIVE,
                                    Identity(),
                                    1.0f,
                                    nullptr,
                                    D2D1_LAYER_OPTIONS1_NONE};
    switch (item.kind) {
    case Pushed::Clip:
        context_->PushAxisAlignedClip(ToD2D(item.rect), D2D1_ANTIALIAS_MODE_ALIASED);
        break;
    case Pushed::RoundedClip: {
        ComPtr<ID2D1RoundedRectangleGeometry> mask;
        D2D1_ROUNDED_RECT shape = {ToD2D(item.rect), item.radius, item.radius};
        if (FAILED(factory_->CreateRoundedRectangleGeometry(&shape, mask.Put()))) {
            // Without the geometry a square clip keeps the content inside at least.
            context_->PushAxisAlignedClip(ToD2D(item.rect), D2D1_ANTIALIAS_MODE_ALIASED);
            break;
        }
        layer.geometricMask = mask.Get();
        context_->PushLayer(&layer, nullptr);
        break;
    }
    case Pushed::Opacity:
        layer.opacity = item.opacity;
        context_->PushLayer(&layer, nullptr);
        break;
    }
}

// Only the Clip kind was pushed as an axis-aligned clip; rounded clips and opacity are layers.
void D2DCanvas::Unapply(const PushedItem& item) {
    if (item.kind == Pushed::Clip) {
        context_->PopAxisAlignedClip();
    } else {
        context_->PopLayer();
    }
}

// The transform at the time of the push is recorded with the item; popping a transform later does
// not move an existing clip.
void D2DCanvas::PushClip(Rect rect) {
    if (!usable_) return;
    PushedItem item{Pushed::Clip, {}, rect};
    context_->GetTransform(&item.transform);
    Apply(item);
    pushed_.push_back(item);
}

void D2DCanvas::PushRoundedClip(Rect rect, float radius) {
    if (!usable_) return;
    PushedItem item{Pushed::RoundedClip, {}, rect, LimitRadius(radius, rect)};
    context_->GetTransform(&item.transform);
    ComPtr<ID2D1RoundedRectangleGeometry> probe;
    D2D1_ROUNDED_RECT shape = {ToD2D(rect), item.radius, item.radius};
    // Decided once, so that popping matches what was pushed.
    if (FAILED(factory_->CreateRoundedRectangleGeometry(&shape, probe.Put()))) item.kind = Pushed::Clip;
    Apply(item);
    pushed_.push_back(item);
}

void D2DCanvas::PopClip() {
    // A clip is not popped when an opacity layer is on top, so each Pop call removes only an item
    // of its own kind. An empty stack is ignored.
    if (!usable_ || pushed_.empty() || pushed_.back().kind == Pushed::Opacity) return;
    Unapply(pushed_.back());
    pushed_.pop_back();
}

void D2DCanvas::PushTransform(const Matrix& m) {
    if (!usable_) return;
    D2D1_MATRIX_3X2_F current;
    context_->GetTransform(&current);
    transforms_.push_back(current);
    // The new matrix applies before the current one: Translation(10, 0) under scale 2 moves
    // drawing by 20 device pixels.
    context_->SetTransform(Multiply({m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}, current));
}

void D2DCanvas::PopTransform() {
    if (!usable_ || transforms_.empty()) return;
    context_->SetTransform(transforms_.back());
    transforms_.pop_back();
}

// Everything drawn until the matching PopOpacity has its alpha multiplied by the given opacity.
void D2DCanvas::PushOpacity(float opacity) {
    if (!usable_) return;
    PushedItem item{Pushed::Opacity, {}, {}, 0, opacity};
    context_->GetTransform(&item.transform);
    Apply(item);
    pushed_.push_back(item);
}

void D2DCanvas::PopOpacity() {
    if (!usable_ || pushed_.empty() || pushed_.back().kind != Pushed::Opacity) return;
    Unapply(pushed_.back());
    pushed_.pop_back();
}

Rect D2DCanvas::SnapRect(Rect rect) {
    float s = scale_ > 0 ? scale_ : 1;
    // The accumulated translation in DIPs: the context's transform holds it in device pixels.
    float tx = 0, ty = 0;
    if (usable_) {
        D2D1_MATRIX_3X2_F current;
        context_->GetTransform(&current);
        // Only the translation is read, so rotation and scaling from PushTransform are ignored. An
        // unusable canvas treats the translation as 0.
        tx = (current._31 - original_._31) / s;
        ty = (current._32 - original_._32) / s;
    }
    // Each edge is moved to the nearest whole device pixel. At scale 1.5 with a translation of
    // 10.2 DIPs, x = 3 gives 13.2 * 1.5 = 19.8, which rounds to 20 and returns about 3.133.
    auto snap = [s](float t, float edge) { return std::round((t + edge) * s) / s - t; };
    float left = snap(tx, rect.x), top = snap(ty, rect.y);
    float right = snap(tx, rect.x + rect.width), bottom = snap(ty, rect.y + rect.height);
    return {left, top, right - left, bottom - top};
}

} // namespace Zembra::Widget::Detail
