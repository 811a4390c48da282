// Where the parts of a scroll bar lie, and the value a dragged thumb gives: pure arithmetic over
// the bar's size and range, in DIPs.
#pragma once

#include "widget/graphics/geometry.h"

#include <cstdint>

namespace Zembra::Widget::List {

enum class ScrollBarPart : int32_t {
    None = 0,
    DecreaseArrow = 1,
    IncreaseArrow = 2,
    DecreaseTrack = 3,
    IncreaseTrack = 4,
    Thumb = 5
};

struct ScrollBarGeometry {
    static constexpr float ArrowLength = 12;
    static constexpr float MinThumb = 20;

    bool vertical = true;
    double extent = 0;
    double viewport = 0;
    double value = 0;
    bool showArrows = false;
    float width = 0; // the bar's own size
    float height = 0;
    float expand = 0; // 0 collapsed .. 1 expanded

    bool Scrollable() const { return viewport > 0 && viewport < extent; }
    double MaxValue() const { return extent > viewport ? extent - viewport : 0; }
    float Arrow() const { return showArrows ? ArrowLength : 0; }
    float Length() const { return vertical ? height : width; }
    float TrackLength() const { return Length() - 2 * Arrow(); }
    // Thumb length and start along the track; false when there is no thumb.
    bool Thumb(float& start, float& length) const;
    Rect ThumbRect() const;
    ScrollBarPart PartAt(Point p) const;
    // The value for a pointer at `along` (on the bar's axis) that grabbed the thumb dragOffset
    // from its start.
    double ValueForDrag(float along, float dragOffset) const;
};

} // namespace Zembra::Widget::List
