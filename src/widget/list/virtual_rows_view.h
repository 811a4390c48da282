// The base of every scrolling list: a numeric row model, smooth scrolling and one vertical scroll
// bar. Subclasses answer for rows by index; nothing exists per row, so a million rows cost what
// fifty do.
#pragma once

#include "widget/core/widget.h"
#include "widget/list/row_model.h"
#include "widget/list/scroll_bar.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Zembra::Widget::List {

class VirtualRowsView : public Widget {
public:
    VirtualRowsView();
    ~VirtualRowsView() override;

    // The row-specific operations, in slot order.
    // There was activity: the scroll bars show.
    virtual void RevealScrollBars();
    virtual int64_t RowAt(Point local) const;
    // Room above the rows (a header) and below them (a horizontal bar).
    virtual float ContentTop() const { return 0; }
    virtual float ContentBottom() const { return 0; }
    // After every change of the offset or the size.
    virtual void OnViewportChanged() {}
    virtual bool OnHorizontalWheel(float /*delta*/, bool /*precise*/) { return false; }
    virtual ItemId ItemForRow(int64_t row) const = 0;
    virtual int64_t RowForItem(ItemId item) const = 0;
    virtual bool GetRowInfo(int64_t row, AccessItemInfo& info) const = 0;
    virtual int64_t FocusedRow() const = 0;
    // Accessibility children that are not rows, such as header items.
    virtual size_t ExtraItemCount() const { return 0; }
    virtual ItemId ExtraItemAt(size_t) const { return 0; }
    virtual bool GetExtraItemInfo(ItemId, AccessItemInfo&) const { return false; }

    void SetRowCount(int64_t count);
    // NaN: the theme's control height.
    void SetRowHeight(float height);
    float RowHeight() const;
    int64_t RowCount() const { return rows.Count(); }
    double ScrollOffset() const { return rows.Offset(); }
    void ScrollTo(double offset, bool animate);
    void EnsureRowVisible(int64_t row, ScrollAlign align, bool animate);
    void SetHoverRow(int64_t row);
    void SetDropTargetRow(int64_t row);
    int64_t HoverRow() const { return hoverRow; }
    int64_t DropTargetRow() const { return dropTargetRow; }
    // The row's rectangle in the view, worked out in double and narrowed at the end.
    Rect RowRect(int64_t row) const;
    Rect RowsArea() const;
    // Scrolls when a drag hovers near the top or bottom edge; true when the offset moved.
    bool AutoScrollAt(Point local, double elapsedMs);
    // The edge speed (DIP per ms, negative upwards) of a point near the rows' top or bottom edge.
    double EdgeSpeedAt(Point local) const;

    void SetSmoothScrolling(bool on) { smoothScrolling = on; }
    void SetWheelRows(int32_t count) { wheelRows = count > 0 ? count : 1; }
    const RowModel& Rows() const { return rows; }
    const SmoothScroller& Scroller() const { return scroller; }
    ScrollBar* VerticalBar() const { return verticalBar; }
    bool ScrollAnimationRunning() const { return scrollAnimation != 0; }

    bool CanFocus() const override { return true; }
    int32_t Orientation() const override { return 2; }
    bool SupportsItemContainer() const override { return true; }
    void OnPointerEnter() override;
    void OnPointerLeave() override;
    bool OnPointerWheel(const WheelEvent& e) override;
    void OnArrange(Size finalSize) override;
    void OnAttached() override;
    void OnDetached() override;
    void OnDpiChanged() override;
    const char* TypeName() const override { return "VirtualRowsView"; }

    Zembra::Widget::ScrollInfo ScrollInfo() const override;
    bool Scroll(int32_t horizontal, int32_t vertical) override;
    bool SetScrollPercent(double horizontal, double vertical) override;
    size_t ItemCount(ItemId parent) const override;
    ItemId ItemAt(ItemId parent, size_t index) const override;
    int32_t ItemIndex(ItemId item) const override;
    bool GetItemInfo(ItemId item, AccessItemInfo& info) const override;
    ItemId FocusedItem() const override;
    ItemId ItemAtPoint(Point local) const override;
    bool RealizeItem(ItemId item) override;

protected:
    // Rows, bar and scroller agree with the current size and row height.
    void RefreshLayoutModel();
    // The common tail of every scroll.
    void ApplyOffset(double offset);
    void StopScrollAnimation();
    // Milliseconds of the host's animation clock.
    double AnimationNowMs() const;
    // A rubber band (view coordinates), tinted and outlined in the accent colour, cut to the rows.
    void PaintBand(Canvas& canvas, Rect band) const;

    RowModel rows;
    SmoothScroller scroller;
    float rowHeightOverride = std::numeric_limits<float>::quiet_NaN();
    bool smoothScrolling = true;
    int32_t wheelRows = 3;
    int64_t hoverRow = -1;
    int64_t dropTargetRow = -1;
    ScrollBar* verticalBar = nullptr; // a child

private:
    void StartScrollAnimation();
    void ScrollFrame();

    uint64_t scrollAnimation = 0;
    Animator* scrollAnimator = nullptr; // the host's, while scrollAnimation runs
};

} // namespace Zembra::Widget::List
