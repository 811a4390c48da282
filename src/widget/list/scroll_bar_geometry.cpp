/*
 * Computes the thumb's size and position from the bar's range and size, finds which part lies
 * under a point, and turns a thumb drag back into a value. Thumb is the shared core: ThumbRect,
 * PartAt and ValueForDrag each call it and return an empty rect, None or 0 when it reports no
 * thumb.
 */
#include "widget/list/scroll_bar_geometry.h"

#include <algorithm>

namespace Zembra::Widget::List {

bool ScrollBarGeometry::Thumb(float& start, float& length) const {
    const float track = TrackLength();
    if (extent <= viewport || viewport <= 0 || track <= 0) return false;
    // The thumb is proportional to viewport/extent but at least MinThumb unless the track is
    // shorter. Example: extent 1000, viewport 100, track 100 gives 10, raised to 20; value 450 of
    // max 900 then starts it at (100-20)*0.5 = 40.
    length = std::clamp(float(viewport * track / extent), std::min(track, MinThumb), track);
    start = (track - length) * float(std::clamp(value / (extent - viewport), 0.0, 1.0));
    return true;
}

Rect ScrollBarGeometry::ThumbRect() const {
    float start = 0, length = 0;
    if (!Thumb(start, length)) return {};
    // Thickness grows from 2 to 6 as expand goes from 0 to 1, and the thumb sits 2 in from the far
    // edge.
    const float thickness = expand * 4 + 2;
    const float cross = (vertical ? width : height) - 2 - thickness;
    if (vertical) return {cross, start + Arrow(), thickness, length};
    return {start + Arrow(), cross, length, thickness};
}

ScrollBarPart ScrollBarGeometry::PartAt(Point p) const {
    if (!Scrollable()) return ScrollBarPart::None;
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return ScrollBarPart::None;
    const float along = vertical ? p.y : p.x;
    if (showArrows) {
        if (along < ArrowLength) return ScrollBarPart::DecreaseArrow;
        if (along >= Length() - ArrowLength) return ScrollBarPart::IncreaseArrow;
    }
    float start = 0, length = 0;
    if (!Thumb(start, length)) return ScrollBarPart::None;
    // Track coordinates exclude the decrease arrow, matching the start that Thumb returns.
    const float onTrack = along - Arrow();
    if (onTrack < start) return ScrollBarPart::DecreaseTrack;
    if (onTrack >= start + length) return ScrollBarPart::IncreaseTrack;
    return ScrollBarPart::Thumb;
}

double ScrollBarGeometry::ValueForDrag(float along, float dragOffset) const {
    float start = 0, length = 0;
    if (!Thumb(start, length)) return 0;
    const float track = TrackLength();
    // A thumb that fills the track has no room to move, and this also keeps the division below
    // from dividing by zero.
    if (track <= length) return 0;
    const float p = along - dragOffset - Arrow();
    return (extent - viewport) * std::clamp(double(p) / double(track - length), 0.0, 1.0);
}

} // namespace Zembra::Widget::List
