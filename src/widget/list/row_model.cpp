/*
 * Carries out the arithmetic of RowModel and the SmoothScroller animation. Each RowModel setter
 * first cleans its input, then clamps the offset again, since a new count, height or viewport can
 * shrink MaxOffset below the old offset. Row index queries go through FloorIndex and CeilIndex, so
 * NaN or huge quotients never reach an int64 conversion. The SmoothScroller keeps a position and a
 * target; ApproachTo or Impulse sets the target, and the caller's frame clock calls Step to move
 * the position toward it.
 */
#include "widget/list/row_model.h"

#include <algorithm>
#include <cmath>

namespace Zembra::Widget::List {

namespace {

// Row indexes from positions: floor in double, then kept inside int64 whatever the input.
int64_t FloorIndex(double value) {
    if (std::isnan(value)) return 0;
    value = std::floor(value);
    // Doubles past about ±9e18 would overflow the int64 conversion, so they map to half of the
    // int64 limits instead.
    if (value <= -9.0e18) return INT64_MIN / 2;
    if (value >= 9.0e18) return INT64_MAX / 2;
    return int64_t(value);
}

// Has the same guards as FloorIndex but rounds up; VisibleRange uses it for the exclusive end of
// the range.
int64_t CeilIndex(double value) {
    if (std::isnan(value)) return 0;
    value = std::ceil(value);
    if (value <= -9.0e18) return INT64_MIN / 2;
    if (value >= 9.0e18) return INT64_MAX / 2;
    return int64_t(value);
}

} // namespace

void RowModel::SetCount(int64_t count) {
    count_ = std::max<int64_t>(0, count);
    offset_ = ClampOffset(offset_);
}

void RowModel::SetRowHeight(double height) {
    // Zero, negative, infinite or NaN heights fall back to 1, so no division by rowHeight_ can
    // divide by zero.
    rowHeight_ = height > 0 && std::isfinite(height) ? height : 1;
    offset_ = ClampOffset(offset_);
}

void RowModel::SetViewport(double viewport) {
    viewport_ = viewport > 0 && std::isfinite(viewport) ? viewport : 0;
    offset_ = ClampOffset(offset_);
}

void RowModel::SetOffset(double offset) {
    offset_ = ClampOffset(offset);
}

double RowModel::MaxOffset() const {
    // Example: 100 rows of 20 in a 300 viewport give 2000 - 300 = 1700; when the content fits, the
    // result is 0.
    return std::max(0.0, double(count_) * rowHeight_ - viewport_);
}

double RowModel::ClampOffset(double offset) const {
    // std::clamp passes NaN straight through, so NaN is turned into 0 before clamping.
    if (std::isnan(offset)) return 0;
    return std::clamp(offset, 0.0, MaxOffset());
}

int64_t RowModel::RowAt(double y) const {
    // Writing !(y >= 0) also rejects a NaN y.
    if (!(y >= 0) || y >= viewport_) return -1;
    int64_t row = FloorIndex((y + offset_) / rowHeight_);
    return row >= 0 && row < count_ ? row : -1;
}

int64_t RowModel::FirstVisibleRow() const {
    if (count_ == 0) return -1;
    // With a zero viewport, MaxOffset is count * height, so the quotient can equal count; min
    // pulls it back to the last row.
    return std::min(count_ - 1, FloorIndex(offset_ / rowHeight_));
}

int64_t RowModel::RowsPerPage() const {
    // The epsilon keeps a quotient that rounding leaves just under a whole number from losing a
    // row; the minimum of 1 makes page moves always move.
    return std::max<int64_t>(1, FloorIndex(viewport_ / rowHeight_ + 1e-9));
}

RowRange RowModel::VisibleRange() const {
    if (count_ == 0 || viewport_ <= 0) return {};
    // Partly shown rows count. Example: offset 30, height 20, viewport 100 give floor(1.5) = 1 and
    // ceil(6.5) = 7, so rows 1 to 6.
    int64_t first = std::clamp<int64_t>(FloorIndex(offset_ / rowHeight_), 0, count_);
    int64_t last = std::clamp<int64_t>(CeilIndex((viewport_ + offset_) / rowHeight_), 0, count_);
    return {first, std::max(first, last)};
}

RowRange RowModel::RealizedRange(int64_t overscan) const {
    RowRange visible = VisibleRange();
    if (visible.Empty()) return visible;
    overscan = std::max<int64_t>(0, overscan);
    // The overscan widens both ends, still within [0, count).
    return {std::max<int64_t>(0, visible.begin - overscan), std::min(count_, visible.end + overscan)};
}

double RowModel::ScrollTargetFor(int64_t row, ScrollAlign align) const {
    if (count_ == 0) return 0;
    row = std::clamp<int64_t>(row, 0, count_ - 1);
    const double top = double(row) * rowHeight_;
    double target = offset_;
    switch (align) {
    case ScrollAlign::Nearest:
        // Nearest leaves a fully visible row alone, otherwise it scrolls as little as possible.
        // Example: height 20, viewport 100, offset 0 and row 7: the row's bottom at 160 is past
        // 100, so the target is 60.
        if (offset_ > top)
            target = top;
        else if (top + rowHeight_ > offset_ + viewport_)
            target = top + rowHeight_ - viewport_;
        break;
    case ScrollAlign::Top:
        target = top;
        break;
    case ScrollAlign::Bottom:
        target = top + rowHeight_ - viewport_;
        break;
    case ScrollAlign::Center:
        target = top + rowHeight_ * 0.5 - viewport_ * 0.5;
        break;
    }
    // Top, Bottom and Center can ask for offsets outside the range near either end, so the result
    // is clamped.
    return ClampOffset(target);
}

double SmoothScroller::Clamp(double value) const {
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, maxPosition_);
}

void SmoothScroller::SetMaxPosition(double maxPosition) {
    maxPosition_ = maxPosition > 0 && std::isfinite(maxPosition) ? maxPosition : 0;
    position_ = Clamp(position_);
    // When idle, the target follows the position, so a later Impulse starts from where the view
    // is.
    target_ = mode_ == Mode::Idle ? position_ : Clamp(target_);
    // If clamping moves the target onto the position, the approach is over.
    if (mode_ == Mode::Approach && target_ == position_) mode_ = Mode::Idle;
}

void SmoothScroller::JumpTo(double position) {
    position_ = target_ = Clamp(position);
    mode_ = Mode::Idle;
}

bool SmoothScroller::ApproachTo(double target, double nowMs) {
    // An idle scroller restarts its clock, so the first Step does not count the idle gap as
    // elapsed time.
    if (mode_ == Mode::Idle) lastTimeMs_ = nowMs;
    target_ = Clamp(target);
    mode_ = target_ != position_ ? Mode::Approach : Mode::Idle;
    return Moving();
}

bool SmoothScroller::Impulse(double delta, double nowMs) {
    const double from = mode_ == Mode::Approach ? target_ : position_;
    return ApproachTo(from + delta, nowMs);
}

double SmoothScroller::Step(double nowMs) {
    if (mode_ == Mode::Idle) return position_;
    const double dt = std::max(0.0, nowMs - lastTimeMs_);
    // A clock that goes backward gives a dt of 0, and lastTimeMs_ never moves back.
    lastTimeMs_ = std::max(lastTimeMs_, nowMs);
    if (dt == 0) return position_;
    // The distance left shrinks by exp(-dt / 70). Example: from 0 toward 100 with dt 70, next is
    // 100 - 36.8 = 63.2.
    const double next = target_ - std::exp(-dt / ApproachMs) * (target_ - position_);
    // Within a quarter of a DIP it snaps to the target and goes idle, so the approach ends.
    if (std::abs(target_ - next) <= SnapDistance) {
        position_ = target_;
        mode_ = Mode::Idle;
    } else {
        position_ = next;
    }
    return position_;
}

} // namespace Zembra::Widget::List
