// The thin overlay scroll bar of the lists: a thumb that widens under the pointer, optional arrows,
// and, with auto-hide, a bar that fades in on activity and out a second after it.
#pragma once

#include "widget/core/animated_value.h"
#include "widget/core/widget.h"
#include "widget/list/scroll_bar_geometry.h"

#include <functional>

namespace Zembra::Widget::List {

class ScrollBar : public Widget {
public:
    using Part = ScrollBarPart;
    static constexpr float Thickness = 12;

    // orientation: 1 vertical, 0 horizontal.
    explicit ScrollBar(int32_t orientation = 1);
    ~ScrollBar() override;

    // Negative lengths count as 0; the value is kept in range. Does not notify.
    void SetRange(double extent, double viewport);
    // Silent: what the owner scrolled itself. Shows an auto-hiding bar.
    void SetValue(double value);
    void SetLineStep(double step) { lineStep = step; }
    void SetPageStep(double step) { pageStep = step; }
    void SetShowArrows(bool show);
    void SetAutoHide(bool autoHide);
    // Something scrolled or moved over the owner: an auto-hiding bar shows and starts its countdown.
    void ReportActivity();

    bool Scrollable() const { return viewport > 0 && viewport < extent; }
    bool Vertical() const { return orientation == 1; }
    double CurrentValue() const { return value; }
    double Extent() const { return extent; }
    double ViewportLength() const { return viewport; }
    double MaxValue() const { return extent > viewport ? extent - viewport : 0; }
    double LineStep() const { return lineStep; }
    double PageStep() const { return pageStep > 0 ? pageStep : viewport; }
    bool AutoHide() const { return autoHide; }
    bool Dragging() const { return dragging; }
    float ExpandAmount() const { return expand.Value(); }
    float VisibilityAmount() const { return visibility.Value(); }
    ScrollBarGeometry Geometry() const;

    // Raised for changes the user made on the bar itself.
    std::function<void(double)> valueChanged;

    Widget* HitTest(Point local) override;
    // A press focuses the bar, so that its keys reach it; Tab passes it by.
    bool CanFocus() const override { return Scrollable(); }
    bool IsTabStop() const override { return false; }
    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::ScrollBar; }
    // A bar with nothing to scroll is drawn for no one: a screen reader would name two idle bars
    // in every short list.
    bool IsAccessibleElement() const override { return Scrollable(); }
    std::wstring AccessibleName() const override;
    Zembra::Widget::RangeInfo RangeInfo() const override;
    bool SetRangeValue(double v) override;
    int32_t Orientation() const override { return Vertical() ? 2 : 1; }
    const char* TypeName() const override { return "ScrollBar"; }
    bool OnPointerDown(const PointerEvent& e) override;
    bool OnPointerUp(const PointerEvent& e) override;
    bool OnPointerMove(const PointerEvent& e) override;
    void OnPointerEnter() override;
    void OnPointerLeave() override;
    void OnCaptureLost() override;
    bool OnPointerWheel(const WheelEvent& e) override;
    bool OnKeyDown(const KeyEvent& e) override;
    Size OnMeasure(Size available) override;
    void OnPaint(Canvas& canvas) override;
    void OnThemeChanged() override;
    void OnDetached() override;

private:
    void SetValueFromUser(double v);
    void StepPart(Part part);
    void StartRepeat(Part part);
    void CancelRepeat();
    void ArmHideTimer();
    void RetargetExpand();
    void EndPress();
    float Along(Point p) const { return Vertical() ? p.y : p.x; }

    int32_t orientation;
    double extent = 0;
    double viewport = 0;
    double value = 0;
    double lineStep = 16;
    double pageStep = 0;
    bool showArrows = false;
    bool autoHide = false;
    AnimatedValue expand{this, 0};
    AnimatedValue visibility{this, 1};
    uint64_t hideTimer = 0;
    uint64_t repeatTimer = 0;
    int repeatTicks = 0;
    bool hovered = false;
    bool dragging = false;
    Part pressedPart = Part::None;
    Part hoverPart = Part::None;
    float dragOffset = 0;
    Point lastPointer;
};

} // namespace Zembra::Widget::List
