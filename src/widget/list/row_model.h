// The numeric model behind every scrolling list: row count, uniform row height, viewport and scroll
// offset. Rows are never objects; painting, hit testing and accessibility work on index ranges.
#pragma once

#include <cstdint>

namespace Zembra::Widget::List {

enum class ScrollAlign : int32_t { Nearest = 0, Top = 1, Bottom = 2, Center = 3 };

struct RowRange {
    int64_t begin = 0;
    int64_t end = 0; // exclusive
    bool Empty() const { return end <= begin; }
    friend bool operator==(const RowRange&, const RowRange&) = default;
};

// Every setter keeps the offset within [0, MaxOffset()].
class RowModel {
public:
    void SetCount(int64_t count);
    void SetRowHeight(double height);
    void SetViewport(double viewport);
    void SetOffset(double offset);

    int64_t Count() const { return count_; }
    double RowHeight() const { return rowHeight_; }
    double Viewport() const { return viewport_; }
    double Offset() const { return offset_; }
    double MaxOffset() const;
    double ClampOffset(double offset) const;

    // y from the top of the rows area; -1 outside the viewport or past the last row.
    int64_t RowAt(double y) const;
    int64_t FirstVisibleRow() const;
    int64_t RowsPerPage() const;
    RowRange VisibleRange() const;
    RowRange RealizedRange(int64_t overscan) const;
    // The offset that shows row as asked, within [0, MaxOffset()].
    double ScrollTargetFor(int64_t row, ScrollAlign align) const;
    // The top of row relative to the rows area at the current offset. Worked out in double: a float
    // holds a million rows of 32 DIPs only to within a few DIPs.
    double RowTop(int64_t row) const { return double(row) * rowHeight_ - offset_; }

private:
    int64_t count_ = 0;
    double rowHeight_ = 1;
    double viewport_ = 0;
    double offset_ = 0;
};

// Exponential approach to a target, stepped by the frame clock. Jumps end an approach.
class SmoothScroller {
public:
    static constexpr double ApproachMs = 70;
    static constexpr double SnapDistance = 0.25;

    enum class Mode : int32_t { Idle = 0, Approach = 1 };

    void SetMaxPosition(double maxPosition);
    void JumpTo(double position);
    // Starts or retargets an approach at nowMs; true when it is now moving.
    bool ApproachTo(double target, double nowMs);
    // The wheel's impulse: the step adds to the target of a running approach, so quick notches
    // accumulate instead of restarting from the animated position.
    bool Impulse(double delta, double nowMs);
    double Step(double nowMs);

    double Position() const { return position_; }
    double Target() const { return target_; }
    double MaxPosition() const { return maxPosition_; }
    Mode CurrentMode() const { return mode_; }
    bool Moving() const { return mode_ == Mode::Approach; }

private:
    double Clamp(double value) const;

    double maxPosition_ = 0;
    double position_ = 0;
    double target_ = 0;
    double lastTimeMs_ = 0;
    Mode mode_ = Mode::Idle;
};

} // namespace Zembra::Widget::List
