/*
 * Scrolls a virtually sized list of equal-height rows. The RowModel rows holds count, height,
 * viewport and offset, while scroller animates toward target offsets. A child vertical scroll bar
 * both drives and mirrors that offset. Every offset change ends in ApplyOffset, which clamps it,
 * updates the bar, tells the subclass through OnViewportChanged and repaints. Accessibility sees
 * the subclass's extra items followed by only the realized rows plus a small overscan. Rows are
 * mapped to items through the subclass's ItemForRow and RowForItem.
 */
#include "widget/list/virtual_rows_view.h"

#include "widget/core/host.h"
#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"

#include <algorithm>

namespace Zembra::Widget::List {

namespace {

// This many rows beyond each end of the visible ones are also exposed to accessibility.
constexpr int64_t AccessibilityOverscan = 4;
// Drag auto-scroll works within this many DIP of the top or bottom edge. Its speed ramps up to
// EdgeMaxSpeed at the very edge.
constexpr double EdgeZone = 24;
constexpr double EdgeMaxSpeed = 1.5; // DIP per ms

} // namespace

VirtualRowsView::VirtualRowsView() {
    verticalBar = AddChild(std::make_unique<ScrollBar>(1));
    // Dragging the bar moves straight to its value and cancels any smooth scroll, so the animation
    // cannot pull the view back.
    verticalBar->valueChanged = [this](double v) {
        scroller.JumpTo(v);
        StopScrollAnimation();
        ApplyOffset(v);
    };
    verticalBar->SetAutoHide(true);
}

VirtualRowsView::~VirtualRowsView() {
    // The animation callback captures this, so it must be cancelled before the view goes away.
    StopScrollAnimation();
}

void VirtualRowsView::RevealScrollBars() {
    verticalBar->ReportActivity();
}

int64_t VirtualRowsView::RowAt(Point local) const {
    // Writing the test as !(x >= 0) also rejects a NaN x. A point left or right of the view hits
    // no row.
    if (!(local.x >= 0) || local.x >= Bounds().width) return -1;
    return rows.RowAt(double(local.y) - ContentTop());
}

void VirtualRowsView::SetRowCount(int64_t count) {
    rows.SetCount(count);
    RefreshLayoutModel();
    // Hover and drop-target rows past the new count are cleared, so they never point at rows that
    // are gone.
    if (hoverRow >= rows.Count()) hoverRow = -1;
    if (dropTargetRow >= rows.Count()) dropTargetRow = -1;
    Invalidate();
}

void VirtualRowsView::SetRowHeight(float height) {
    rowHeightOverride = height;
    RefreshLayoutModel();
    Invalidate();
}

float VirtualRowsView::RowHeight() const {
    // A NaN override means no override, so the theme's control height is used.
    return std::isnan(rowHeightOverride) ? GetTheme().controlHeight : rowHeightOverride;
}

double VirtualRowsView::AnimationNowMs() const {
    Host* host = GetHost();
    return host ? host->Animator().Now() * 1000.0 : 0.0;
}

void VirtualRowsView::RefreshLayoutModel() {
    rows.SetRowHeight(RowHeight());
    // The height and viewport are set first, so the bar range and the scroller's maximum below use
    // the new values.
    rows.SetViewport(std::max(0.0, double(Bounds().height) - ContentTop()));
    verticalBar->SetRange(double(rows.Count()) * rows.RowHeight(), rows.Viewport());
    verticalBar->SetLineStep(rows.RowHeight());
    scroller.SetMaxPosition(rows.MaxOffset());
    // A running animation keeps its own position. Only an idle scroller is snapped to the model's
    // offset.
    if (!scroller.Moving()) scroller.JumpTo(rows.Offset());
    verticalBar->SetValue(rows.Offset());
}

void VirtualRowsView::ApplyOffset(double offset) {
    const double before = rows.Offset();
    rows.SetOffset(offset);
    verticalBar->SetValue(rows.Offset());
    // A reload that leaves the view where it was is no scrolling: showing the bars then would
    // animate frames for nothing while a folder loads or results stream in.
    if (rows.Offset() != before) RevealScrollBars();
    OnViewportChanged();
    Invalidate();
}

void VirtualRowsView::ScrollTo(double offset, bool animate) {
    offset = rows.ClampOffset(offset);
    // Animation needs smooth scrolling and a host, whose animator drives the frames. In any other
    // case the view jumps.
    if (animate && smoothScrolling && GetHost()) {
        if (scroller.ApproachTo(offset, AnimationNowMs())) {
            StartScrollAnimation();
            return;
        }
    }
    StopScrollAnimation();
    scroller.JumpTo(offset);
    ApplyOffset(offset);
}

void VirtualRowsView::EnsureRowVisible(int64_t row, ScrollAlign align, bool animate) {
    if (row < 0 || row >= rows.Count() || rows.Viewport() <= 0) return;
    // While an animation runs, the target is worked out from where the scroll is heading. Repeated
    // keys then chain from that point instead of from the half-way position.
    RowModel from = rows;
    if (scroller.Moving()) from.SetOffset(scroller.Target());
    const double target = from.ScrollTargetFor(row, align);
    if (!scroller.Moving() && target == rows.Offset()) return;
    ScrollTo(target, animate);
}

void VirtualRowsView::StartScrollAnimation() {
    if (scrollAnimation) return;
    Host* host = GetHost();
    if (!host) return;
    // The animator is kept so the entry can later be cancelled on the same animator.
    scrollAnimator = &host->Animator();
    // One callback per frame while the scroller moves: a repeating entry that ends itself.
    scrollAnimation = scrollAnimator->Animate(
        0, 1, 1.0, Easing::Linear, [this](float) { ScrollFrame(); }, {}, true);
    if (!scrollAnimation) scrollAnimator = nullptr;
}

void VirtualRowsView::StopScrollAnimation() {
    if (scrollAnimation && scrollAnimator) scrollAnimator->Cancel(scrollAnimation);
    scrollAnimation = 0;
    scrollAnimator = nullptr;
}

void VirtualRowsView::ScrollFrame() {
    const double offset = scroller.Step(AnimationNowMs());
    const bool idle = !scroller.Moving();
    // The animation is stopped before the last offset is applied, so OnViewportChanged already
    // sees an idle scroller.
    if (idle) StopScrollAnimation();
    ApplyOffset(offset);
}

void VirtualRowsView::PaintBand(Canvas& canvas, Rect band) const {
    const Color accent = GetTheme().accent;
    canvas.PushClip(RowsArea());
    canvas.FillRect(band, Faded(accent, 0.18f));
    // A stroke of 1 divided by the scale is one device pixel wide. The max keeps a zero scale from
    // dividing by zero.
    canvas.StrokeRect(band, Faded(accent, 0.8f), 1.0f / std::max(canvas.Scale(), 0.01f));
    canvas.PopClip();
}

void VirtualRowsView::SetHoverRow(int64_t row) {
    if (row == hoverRow) return;
    hoverRow = row;
    Invalidate();
}

void VirtualRowsView::SetDropTargetRow(int64_t row) {
    // Any row outside the model counts as no drop target.
    if (row < 0 || row >= rows.Count()) row = -1;
    if (row == dropTargetRow) return;
    dropTargetRow = row;
    Invalidate();
}

Rect VirtualRowsView::RowRect(int64_t row) const {
    return {0, float(double(ContentTop()) + rows.RowTop(row)), Bounds().width, float(rows.RowHeight())};
}

Rect VirtualRowsView::RowsArea() const {
    return {0, ContentTop(), Bounds().width, std::max(0.0f, Bounds().height - ContentTop())};
}

double VirtualRowsView::EdgeSpeedAt(Point local) const {
    const double y = double(local.y) - ContentTop();
    const double h = rows.Viewport();
    if (h <= 0) return 0;
    // The speed grows linearly toward the edge. Example: y = 6 gives (24 - 6) / 24 = 0.75, which
    // is -1.125 DIP per ms, scrolling up.
    if (y < EdgeZone) return -std::min(1.0, (EdgeZone - y) / EdgeZone) * EdgeMaxSpeed;
    if (y > h - EdgeZone) return std::min(1.0, (y - (h - EdgeZone)) / EdgeZone) * EdgeMaxSpeed;
    return 0;
}

bool VirtualRowsView::AutoScrollAt(Point local, double elapsedMs) {
    const double speed = EdgeSpeedAt(local);
    if (speed == 0) return false;
    const double before = rows.Offset();
    // Elapsed time is capped at 100 ms, so a stalled frame cannot jump far. For example, 250 ms at
    // 1.5 DIP per ms moves 150 DIP, not 375.
    const double offset = rows.ClampOffset(before + speed * std::clamp(elapsedMs, 0.0, 100.0));
    StopScrollAnimation();
    scroller.JumpTo(offset);
    ApplyOffset(offset);
    // The result reports whether the view actually moved, which is false once it is pinned at
    // either end.
    return rows.Offset() != before;
}

void VirtualRowsView::OnPointerEnter() {
    RevealScrollBars();
}

void VirtualRowsView::OnPointerLeave() {
    hoverRow = -1;
    Invalidate();
}

bool VirtualRowsView::OnPointerWheel(const WheelEvent& e) {
    const bool shift = (e.modifiers & Modifiers::Shift) != 0;
    // Horizontal deltas, and Shift with a vertical wheel, go to the subclass first. Only if it
    // declines does the event scroll vertically.
    if (e.deltaX != 0 || shift) {
        const float delta = e.deltaX != 0 ? e.deltaX : e.deltaY;
        if (OnHorizontalWheel(delta, e.precise)) return true;
    }
    if (e.deltaY == 0 || !verticalBar->Scrollable()) return false;
    const double step = double(wheelRows) * RowHeight();
    // Notched wheels add an impulse to the smooth scroller. Precise deltas and hosts without
    // animation move straight away.
    if (!e.precise && smoothScrolling && GetHost()) {
        if (scroller.Impulse(-double(e.deltaY) * step, AnimationNowMs())) StartScrollAnimation();
        return true;
    }
    // The step starts from the scroller's position rather than the model's, so a precise scroll
    // during an animation continues from where the view is shown.
    const double offset = rows.ClampOffset(scroller.Position() - step * e.deltaY);
    StopScrollAnimation();
    scroller.JumpTo(offset);
    ApplyOffset(offset);
    return true;
}

void VirtualRowsView::OnArrange(Size finalSize) {
    const float top = ContentTop();
    // The bar sits on the right edge and spans from ContentTop down to ContentBottom.
    verticalBar->Arrange({finalSize.width - ScrollBar::Thickness, top, ScrollBar::Thickness,
                          std::max(0.0f, finalSize.height - top - ContentBottom())});
    RefreshLayoutModel();
    OnViewportChanged();
}

void VirtualRowsView::OnAttached() {
    RefreshLayoutModel();
}

void VirtualRowsView::OnDetached() {
    StopScrollAnimation();
    // With the host gone no frames will come, so the scroller is snapped to the current offset.
    scroller.JumpTo(rows.Offset());
}

void VirtualRowsView::OnDpiChanged() {
    Invalidate();
}

Zembra::Widget::ScrollInfo VirtualRowsView::ScrollInfo() const {
    Zembra::Widget::ScrollInfo info;
    info.supported = true;
    // A list that cannot scroll reports only that scrolling is supported, with the other fields
    // left at their defaults.
    if (!verticalBar->Scrollable()) return info;
    const double max = rows.MaxOffset();
    const double content = double(rows.Count()) * rows.RowHeight();
    info.verticalPercent = max > 0 ? rows.Offset() / max * 100 : 0;
    info.verticalViewSize = content > 0 ? rows.Viewport() / content * 100 : 100;
    return info;
}

// Only the vertical code is used: 0 and 1 move up a page or a line, and 3 and 4 move down. Any
// other code is accepted and does nothing.
bool VirtualRowsView::Scroll(int32_t, int32_t vertical) {
    double delta = 0;
    switch (vertical) {
    case 0:
        delta = -rows.Viewport();
        break;
    case 1:
        delta = -rows.RowHeight();
        break;
    case 3:
        delta = rows.Viewport();
        break;
    case 4:
        delta = rows.RowHeight();
        break;
    default:
        return true;
    }
    ScrollTo(rows.Offset() + delta, false);
    return true;
}

bool VirtualRowsView::SetScrollPercent(double, double vertical) {
    // A negative vertical value is refused. Values above 100 are clamped.
    if (vertical < 0) return false;
    if (verticalBar->Scrollable()) ScrollTo(rows.MaxOffset() * std::clamp(vertical, 0.0, 100.0) / 100, false);
    return true;
}

size_t VirtualRowsView::ItemCount(ItemId parent) const {
    // The items form a flat list under the root. Any other parent has no children.
    if (parent != 0) return 0;
    const RowRange r = rows.RealizedRange(AccessibilityOverscan);
    return ExtraItemCount() + size_t(r.end - r.begin);
}

ItemId VirtualRowsView::ItemAt(ItemId parent, size_t index) const {
    if (parent != 0) return 0;
    const size_t extras = ExtraItemCount();
    if (index < extras) return ExtraItemAt(index);
    const RowRange r = rows.RealizedRange(AccessibilityOverscan);
    // Indices after the extra items map to realized rows in order. An index past them yields 0.
    const int64_t row = r.begin + int64_t(index - extras);
    return row < r.end ? ItemForRow(row) : 0;
}

int32_t VirtualRowsView::ItemIndex(ItemId item) const {
    const size_t extras = ExtraItemCount();
    for (size_t i = 0; i < extras; ++i)
        if (ExtraItemAt(i) == item) return int32_t(i);
    const int64_t row = RowForItem(item);
    const RowRange r = rows.RealizedRange(AccessibilityOverscan);
    if (row < r.begin || row >= r.end) return -1;
    return int32_t(extras + size_t(row - r.begin));
}

bool VirtualRowsView::GetItemInfo(ItemId item, AccessItemInfo& info) const {
    if (GetExtraItemInfo(item, info)) return true;
    const int64_t row = RowForItem(item);
    if (row < 0 || row >= rows.Count() || !GetRowInfo(row, info)) return false;
    const Rect r = RowRect(row);
    const Rect area = RowsArea();
    // Bounds are clipped to the rows area. A row scrolled fully out of view gets an empty
    // rectangle.
    const float top = std::max(r.y, area.y), bottom = std::min(r.y + r.height, area.y + area.height);
    const float right = std::min(r.width, Bounds().width);
    info.bounds = bottom > top && right > 0 ? Rect{0, top, right, bottom - top} : Rect{};
    return true;
}

ItemId VirtualRowsView::FocusedItem() const {
    const int64_t row = FocusedRow();
    return row >= 0 ? ItemForRow(row) : 0;
}

ItemId VirtualRowsView::ItemAtPoint(Point local) const {
    const int64_t row = RowAt(local);
    return row >= 0 ? ItemForRow(row) : 0;
}

bool VirtualRowsView::RealizeItem(ItemId item) {
    const int64_t row = RowForItem(item);
    if (row < 0 || row >= rows.Count()) return false;
    // There is no animation here, so the item is in place as soon as the call returns.
    EnsureRowVisible(row, ScrollAlign::Nearest, false);
    return true;
}

} // namespace Zembra::Widget::List
