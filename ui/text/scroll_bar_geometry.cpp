/*
 * Works out where the arrows, track and thumb of a scroll bar lie, and goes the other way from a
 * point to a part and from a thumb place to an offset. Positions run along the bar's longer side;
 * ScrollBarGeometry fills in the values that the other methods read.
 */
#include "ui/text/scroll_bar_geometry.h"

#include <algorithm>

namespace tandrel {

Rect ScrollBarParts::Span(int32_t from, int32_t to) const {
  if (vertical) return {bar.left, from, bar.right, to};
  return {from, bar.top, to, bar.bottom};
}

ScrollPart ScrollBarParts::PartAt(Point point) const {
  if (!hasParts || !RectContains(bar, point)) return ScrollPartNone;
  int32_t at = vertical ? point.y : point.x;
  if (at < start + 16) return ScrollPartBackArrow;
  if (at >= end - 16) return ScrollPartForwardArrow;
  // In a long bar each inner arrow is the opposite of its neighbour: from a start of 0, 16 to 30
  // is the forward arrow.
  if (secondPair) {
    if (at < start + 31) return ScrollPartForwardArrow;
    if (at >= end - 31) return ScrollPartBackArrow;
  }
  if (!hasThumb) return at < trackStart ? ScrollPartPageBack : ScrollPartPageForward;
  if (at >= thumbStart && at < thumbEnd) return ScrollPartThumb;
  return at < thumbStart ? ScrollPartPageBack : ScrollPartPageForward;
}

int32_t ScrollBarParts::OffsetForThumbAt(int32_t place, int32_t largestOffset) const {
  int32_t travel = Track() - Thumb();
  if (travel <= 0 || largestOffset <= 0) return 0;
  int32_t p = std::clamp(place, trackStart, trackEnd - Thumb());
  // With largestOffset 400, a travel of 100 and a place 25 past trackStart, the offset is 100.
  return static_cast<int32_t>(double(largestOffset) * double(p - trackStart) / double(travel) + 0.5);
}

ScrollBarParts ScrollBarGeometry(const Rect& bar, int32_t visible, int32_t content, int32_t offset) {
  ScrollBarParts parts;
  parts.bar = bar;
  parts.vertical = !(RectWidth(bar) > RectHeight(bar));
  parts.start = parts.vertical ? bar.top : bar.left;
  parts.end = parts.vertical ? bar.bottom : bar.right;
  int32_t length = parts.end - parts.start;
  if (length < 31) return parts;
  parts.hasParts = true;
  parts.secondPair = length >= 129;
  int32_t inset = parts.secondPair ? 30 : 15;
  parts.trackStart = parts.start + inset;
  parts.trackEnd = parts.end - inset;
  int32_t track = parts.Track();
  if (track < 34) return parts;
  parts.hasThumb = true;
  // A bar from 0 to 200 with 100 of 400 visible has a track of 140 and a thumb of 35; offset 150
  // puts the thumb at 30 + 105 * 150 / 300 = 82.
  int64_t thumb = (visible < content && content > 0) ? int64_t{track} * std::max(visible, 0) / content : track;
  // The track is at least 34 here, so the clamp's bounds stay in order.
  thumb = std::clamp<int64_t>(thumb, 17, track);
  int32_t largest = std::max(content - visible, 0);
  if (offset < largest)
    parts.thumbStart = parts.trackStart +
                       static_cast<int32_t>(int64_t{track - static_cast<int32_t>(thumb)} * std::max(offset, 0) / largest);
  else
    parts.thumbStart = parts.trackEnd - static_cast<int32_t>(thumb);
  parts.thumbEnd = parts.thumbStart + static_cast<int32_t>(thumb);
  return parts;
}

}  // namespace tandrel
