// The drawing surface every widget paints on. The window's implementation draws with Direct2D;
// tests record the calls instead.
#pragma once

#include "widget/graphics/color.h"
#include "widget/graphics/geometry.h"

#include <cstdint>
#include <vector>

namespace Zembra::Widget {

class TextLayout;
class Bitmap;

// A 3x2 affine matrix in Direct2D order.
struct Matrix {
    float m11 = 1, m12 = 0;
    float m21 = 0, m22 = 1;
    float dx = 0, dy = 0;

    static Matrix Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
};

struct GradientStop {
    float position = 0; // clamped to 0 .. 1 when used
    Color color;
};

struct Gradient {
    bool radial = false;
    float startX = 0, startY = 0; // the centre of a radial gradient
    float endX = 0, endY = 0;
    float radiusX = 0, radiusY = 0;
    std::vector<GradientStop> stops;
};

struct PathCommand {
    enum Kind : int32_t { MoveTo = 0, LineTo = 1, QuadTo = 2, CubicTo = 3, Close = 4 };
    int32_t kind = MoveTo;
    Point points[3];
};
using Path = std::vector<PathCommand>;

struct Stroke {
    float width = 1;
    int32_t dash = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot
    float dashOffset = 0;
    int32_t cap = 0;  // 0 flat, 1 round, 2 square
    int32_t join = 0; // 0 miter, 1 round, 2 bevel
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // Device pixels per DIP.
    virtual float Scale() = 0;
    // Fills the whole target, ignoring transforms and clips.
    virtual void Clear(Color color) = 0;
    virtual void FillRectGradient(Rect rect, const Gradient& gradient) = 0;
    virtual void FillRect(Rect rect, Color color) = 0;
    // Strokes are drawn inside their shape; a stroke at least as wide as the shape fills it.
    virtual void StrokeRectStyled(Rect rect, Color color, const Stroke& stroke) = 0;
    virtual void StrokeRect(Rect rect, Color color, float width) = 0;
    virtual void FillRoundedRect(Rect rect, float radius, Color color) = 0;
    virtual void StrokeRoundedRect(Rect rect, float radius, Color color, float width) = 0;
    virtual void FillEllipse(Point centre, float rx, float ry, Color color) = 0;
    virtual void StrokeEllipse(Point centre, float rx, float ry, Color color, float width) = 0;
    virtual void DrawLineStyled(Point from, Point to, Color color, const Stroke& stroke) = 0;
    virtual void DrawLine(Point from, Point to, Color color, float width) = 0;
    virtual void FillPathGradient(const Path& path, const Gradient& gradient) = 0;
    virtual void FillPath(const Path& path, Color color) = 0;
    virtual void StrokePath(const Path& path, Color color, const Stroke& stroke) = 0;
    virtual void DrawTextLayout(const TextLayout& layout, Point origin, Color color) = 0;
    virtual void DrawIconGlyph(uint32_t codePoint, Rect rect, float size, Color color) = 0;
    // source is in the bitmap's DIPs; an empty source means the whole bitmap. interpolation:
    // 0 nearest, 1 linear, 2 high-quality cubic.
    virtual void DrawBitmap(const Bitmap& bitmap, Rect destination, Rect source, float opacity,
                            int32_t interpolation) = 0;
    virtual void PushClip(Rect rect) = 0;
    virtual void PushRoundedClip(Rect rect, float radius) = 0;
    virtual void PopClip() = 0;
    // The matrix applies before the current transform.
    virtual void PushTransform(const Matrix& matrix) = 0;
    virtual void PopTransform() = 0;
    virtual void PushOpacity(float opacity) = 0;
    virtual void PopOpacity() = 0;
    // The rectangle with its edges rounded to whole device pixels under the current translation.
    virtual Rect SnapRect(Rect rect) = 0;
};

} // namespace Zembra::Widget
