// Fixed-size widgets with observable hooks and a canvas that records calls, for testing the tree
// without a window.
#pragma once

#include "widget/core/host.h"
#include "widget/core/widget.h"
#include "widget/graphics/canvas.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TestWidgets {

using namespace Zembra::Widget;

// Reports a fixed content size and counts its layout calls; every hook can be replaced.
class Probe : public Widget {
public:
    // With no arguments, the probe measures as zero by zero and cannot take focus.
    explicit Probe(float w = 0, float h = 0, bool focusable = false) : content{w, h}, focusable(focusable) {}

    // This size is returned unchanged from every measure, whatever space is offered.
    Size content;
    bool focusable;
    wchar_t accessKey = 0;
    // Each counter counts calls of the matching override and only ever grows.
    int measures = 0;
    int arranges = 0;
    int accessKeyPresses = 0;
    int enters = 0;
    int leaves = 0;
    // Holds the flag that each OnFocusChanged call received, in call order.
    std::vector<bool> focusChanges;
    // An unset hook makes the matching override return false, meaning not handled.
    std::function<bool()> onPointerDown;
    std::function<bool()> onKeyDown;
    std::function<void(bool)> onFocusChanged;

    Size OnMeasure(Size available) override {
        ++measures;
        // The base version still runs; afterwards, content replaces its result.
        Widget::OnMeasure(available);
        return content;
    }
    void OnArrange(Size finalSize) override {
        ++arranges;
        Widget::OnArrange(finalSize);
    }
    void OnPointerEnter() override { ++enters; }
    void OnPointerLeave() override { ++leaves; }
    bool CanFocus() const override { return focusable; }
    wchar_t AccessKey() const override { return accessKey; }
    void OnAccessKey() override { ++accessKeyPresses; }
    bool OnPointerDown(const PointerEvent&) override { return onPointerDown && onPointerDown(); }
    bool OnKeyDown(const KeyEvent&) override { return onKeyDown && onKeyDown(); }
    void OnFocusChanged(bool f) override {
        focusChanges.push_back(f);
        if (onFocusChanged) onFocusChanged(f);
    }
};

// Builds a T from the given arguments and hands ownership to parent. It returns the pointer
// AddChild gives back, so a test keeps a handle to a child it no longer owns.
template <class T = Probe, class... Args> T* Add(Widget& parent, Args&&... args) {
    return parent.AddChild(std::make_unique<T>(std::forward<Args>(args)...));
}

// Records each call as one line of text; fill and transform calls carry their numbers.
class RecordingCanvas : public Canvas {
public:
    explicit RecordingCanvas(float scale = 1) : scale(scale) {}
    float scale;
    std::vector<std::string> calls;
    // Only FillRect and StrokeRect append here, one colour per call in call order; the rounded,
    // ellipse and path calls do not.
    std::vector<Color> colors; // of the rectangle fills and strokes

    // Each coordinate is multiplied by 100 and truncated, keeping two decimals as integers: {1.5,
    // 2.25, 10, 0.333} logs as 150,225,1000,33.
    static std::string R(Rect r) {
        return std::to_string(int(r.x * 100)) + "," + std::to_string(int(r.y * 100)) + "," +
               std::to_string(int(r.width * 100)) + "," + std::to_string(int(r.height * 100));
    }
    void Log(std::string s) { calls.push_back(std::move(s)); }

    float Scale() override { return scale; }
    void Clear(Color) override { Log("Clear"); }
    void FillRectGradient(Rect, const Gradient&) override { Log("FillRectGradient"); }
    void FillRect(Rect r, Color c) override {
        colors.push_back(c);
        Log("FillRect " + R(r));
    }
    void StrokeRectStyled(Rect, Color, const Stroke&) override { Log("StrokeRectStyled"); }
    void StrokeRect(Rect r, Color c, float w) override {
        colors.push_back(c);
        Log("StrokeRect " + R(r) + " w" + std::to_string(int(w * 100)));
    }
    void FillRoundedRect(Rect r, float radius, Color) override {
        Log("FillRoundedRect " + R(r) + " r" + std::to_string(int(radius)));
    }
    void StrokeRoundedRect(Rect, float, Color, float) override { Log("StrokeRoundedRect"); }
    void FillEllipse(Point, float, float, Color) override { Log("FillEllipse"); }
    void StrokeEllipse(Point, float, float, Color, float) override { Log("StrokeEllipse"); }
    void DrawLineStyled(Point, Point, Color, const Stroke&) override { Log("DrawLineStyled"); }
    void DrawLine(Point, Point, Color, float) override { Log("DrawLine"); }
    void FillPathGradient(const Path&, const Gradient&) override { Log("FillPathGradient"); }
    void FillPath(const Path&, Color) override { Log("FillPath"); }
    void StrokePath(const Path&, Color, const Stroke&) override { Log("StrokePath"); }
    void DrawTextLayout(const TextLayout&, Point, Color) override { Log("DrawTextLayout"); }
    void DrawIconGlyph(uint32_t, Rect, float, Color) override { Log("DrawIconGlyph"); }
    void DrawBitmap(const Bitmap&, Rect, Rect, float, int32_t) override { Log("DrawBitmap"); }
    void PushClip(Rect r) override { Log("PushClip " + R(r)); }
    void PushRoundedClip(Rect, float) override { Log("PushRoundedClip"); }
    void PopClip() override { Log("PopClip"); }
    // Only the translation is logged, reusing R with a zero size, so dx 4 and dy 2.5 log as
    // "PushTransform 400,250,0,0".
    void PushTransform(const Matrix& m) override { Log("PushTransform " + R({m.dx, m.dy, 0, 0})); }
    void PopTransform() override { Log("PopTransform"); }
    // Truncated to a whole percent, so an opacity of 0.5 logs as "PushOpacity 50".
    void PushOpacity(float o) override { Log("PushOpacity " + std::to_string(int(o * 100))); }
    void PopOpacity() override { Log("PopOpacity"); }
    // Whole device pixels, ignoring the translation: enough for the widgets under test.
    Rect SnapRect(Rect r) override {
        // Converts to device pixels, rounds, and converts back: at scale 1.5, a value of 0.4
        // becomes round(0.6) = 1 device pixel, which is 0.667.
        auto snap = [this](float v) { return std::round(v * scale) / scale; };
        float left = snap(r.x), top = snap(r.y);
        // Sizes are taken between snapped edges, so both edges land on device pixels. For example,
        // x 0.4 with width 1 at scale 1.5 gives left 0.667, right round(2.1)/1.5 = 1.333, and
        // width 0.667.
        return {left, top, snap(r.x + r.width) - left, snap(r.y + r.height) - top};
    }
};

} // namespace TestWidgets
