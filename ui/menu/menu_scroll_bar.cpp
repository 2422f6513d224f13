/*
 * Lays out the scroll bar and converts both ways between scroll offset and thumb position.
 * LayOutMenuScrollBar fixes the track and thumb, and PartAt and OffsetForThumbAt read that result.
 */
#include "ui/menu/menu_scroll_bar.h"

#include <algorithm>

namespace tandrel {

MenuScrollPart MenuScrollBar::PartAt(Point p) const {
  if (!hasParts || !RectContains(bar, p)) return MenuScrollNone;
  // Neighbouring parts share a pixel row, so the order decides: arrows win over the thumb, and the
  // thumb over the page parts.
  if (RectContains(UpArrow(), p)) return MenuScrollUp;
  if (RectContains(DownArrow(), p)) return MenuScrollDown;
  if (secondPair) {
    if (RectContains(SecondDownArrow(), p)) return MenuScrollDown;
    if (RectContains(SecondUpArrow(), p)) return MenuScrollUp;
  }
  if (hasThumb && RectContains(Thumb(), p)) return MenuScrollThumb;
  if (RectContains(PageUp(), p)) return MenuScrollPageUp;
  if (RectContains(PageDown(), p)) return MenuScrollPageDown;
  return MenuScrollNone;
}

int32_t MenuScrollBar::OffsetForThumbAt(int32_t place, int32_t largestOffset) const {
  int32_t travel = Track() - ThumbLength();
  if (!hasThumb || travel <= 0 || largestOffset <= 0) return 0;
  int32_t p = std::clamp(place, trackTop, trackBottom - ThumbLength());
  // Adding 0.5 rounds to the nearest offset: 37 pixels down a travel of 75, with a largest offset
  // of 480, give 237.
  return static_cast<int32_t>(double(largestOffset) * double(p - trackTop) / double(travel) + 0.5);
}

MenuScrollBar LayOutMenuScrollBar(const Rect& bar, int32_t visible, int32_t content, int32_t offset) {
  MenuScrollBar s;
  s.bar = bar;
  offset = std::max(0, offset);
  int32_t length = RectHeight(bar);
  if (length < 31) return s;
  s.hasParts = true;
  s.secondPair = length >= 129;
  s.trackTop = bar.top + (s.secondPair ? 30 : 15);
  s.trackBottom = bar.bottom - (s.secondPair ? 30 : 15);
  int32_t track = s.Track();
  if (track < 34) return s;
  s.hasThumb = true;
  // A track of 100 showing 160 of 640 gives a thumb of 25.
  int32_t thumb = visible < content && content > 0 ? static_cast<int32_t>(int64_t(track) * visible / content) : track;
  thumb = std::clamp(thumb, 17, track);
  int32_t largest = std::max(0, content - visible);
  // At the largest offset the thumb sits exactly at the bottom; this branch also avoids dividing
  // by zero when nothing can scroll.
  int32_t top = offset < largest ? s.trackTop + static_cast<int32_t>(int64_t(track - thumb) * offset / largest)
                                 : s.trackBottom - thumb;
  s.thumbTop = top;
  s.thumbBottom = top + thumb;
  return s;
}

}  // namespace tandrel
