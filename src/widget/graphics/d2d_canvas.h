// The canvas on a Direct2D device context. The context must have a target: drawing without one
// crashes some Direct2D implementations, so a canvas on a target-less context draws nothing.
#pragma once

#include "platform/com.h"
#include "widget/graphics/canvas.h"

#include <d2d1_1.h>

#include <cstdint>
#include <vector>

namespace Zembra::Widget::Detail {

class D2DCanvas final : public Canvas {
public:
    // scale = device pixels per DIP; resourceSetId names the render-resource set whose device
    // the context belongs to (bitmaps keep one device copy per set). While the canvas lives the
    // context runs at 96 DPI under the canvas's scale; its DPI and transform are put back after.
    D2DCanvas(ID2D1DeviceContext* context, float scale, uint64_t resourceSetId);
    // Pops whatever the painter left pushed, so the context's EndDraw succeeds.
    ~D2DCanvas() override;

    float Scale() override;
    void Clear(Color color) override;
    void FillRectGradient(Rect rect, const Gradient& gradient) override;
    void FillRect(Rect rect, Color color) override;
    void StrokeRectStyled(Rect rect, Color color, const Stroke& stroke) override;
    void StrokeRect(Rect rect, Color color, float width) override;
    void FillRoundedRect(Rect rect, float radius, Color color) override;
    void StrokeRoundedRect(Rect rect, float radius, Color color, float width) override;
    void FillEllipse(Point centre, float rx, float ry, Color color) override;
    void StrokeEllipse(Point centre, float rx, float ry, Color color, float width) override;
    void DrawLineStyled(Point from, Point to, Color color, const Stroke& stroke) override;
    void DrawLine(Point from, Point to, Color color, float width) override;
    void FillPathGradient(const Path& path, const Gradient& gradient) override;
    void FillPath(const Path& path, Color color) override;
    void StrokePath(const Path& path, Color color, const Stroke& stroke) override;
    void DrawTextLayout(const TextLayout& layout, Point origin, Color color) override;
    void DrawIconGlyph(uint32_t codePoint, Rect rect, float size, Color color) override;
    void DrawBitmap(const Bitmap& bitmap, Rect destination, Rect source, float opacity,
                    int32_t interpolation) override;
    void PushClip(Rect rect) override;
    void PushRoundedClip(Rect rect, float radius) override;
    void PopClip() override;
    void PushTransform(const Matrix& matrix) override;
    void PopTransform() override;
    void PushOpacity(float opacity) override;
    void PopOpacity() override;
    Rect SnapRect(Rect rect) override;

private:
    enum class Pushed { Clip, RoundedClip, Opacity };
    struct PushedItem {
        Pushed kind;
        D2D1_MATRIX_3X2_F transform; // the world transform when it was pushed
        Rect rect;
        float radius = 0;
        float opacity = 1;
    };

    ID2D1SolidColorBrush* Brush(Color color);
    ComPtr<ID2D1Brush> GradientBrush(const Gradient& gradient);
    ComPtr<ID2D1StrokeStyle> StrokeStyle(const Stroke& stroke);
    ComPtr<ID2D1PathGeometry> PathGeometry(const Path& path, bool filled);
    void Apply(const PushedItem& item);
    void Unapply(const PushedItem& item);

    ComPtr<ID2D1DeviceContext> context_;
    ComPtr<ID2D1Factory> factory_;
    ComPtr<ID2D1SolidColorBrush> brush_;
    float scale_;
    uint64_t resourceSetId_;
    bool usable_ = false;
    std::vector<PushedItem> pushed_;
    std::vector<D2D1_MATRIX_3X2_F> transforms_;
    D2D1_MATRIX_3X2_F original_ = {1, 0, 0, 1, 0, 0}; // the context's, in device pixels
    float contextDpiX_ = 96, contextDpiY_ = 96;
};

} // namespace Zembra::Widget::Detail
