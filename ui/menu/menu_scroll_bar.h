// The upright scroll bar of a menu too tall for its work area: arrow buttons at both
// ends (a second pair on bars from 129 pixels), the track, and a thumb whose length
// and place follow the visible part of the rows, with the page parts on either side.
// The same geometry as the scroll bars of lists; a pure function of its numbers.
#pragma once

#include <cstdint>

#include "ui/draw/geometry.h"

namespace tandrel {

enum MenuScrollPart : int {
  MenuScrollNone,
  MenuScrollUp,        // an arrow scrolling towards the first row
  MenuScrollDown,      // an arrow scrolling towards the last row
  MenuScrollPageUp,
  MenuScrollPageDown,
  MenuScrollThumb,
};

struct MenuScrollBar {
  Rect bar;
  bool hasParts = false;    // a bar shorter than 31 pixels has none
  bool secondPair = false;  // from 129 pixels on
  int32_t trackTop = 0, trackBottom = 0;
  bool hasThumb = false;    // a track under 34 pixels is a single page part
  int32_t thumbTop = 0, thumbBottom = 0;

  Rect Span(int32_t top, int32_t bottom) const { return {bar.left, top, bar.right, bottom}; }
  Rect UpArrow() const { return Span(bar.top, bar.top + 16); }
  Rect DownArrow() const { return Span(bar.bottom - 16, bar.bottom); }
  Rect SecondDownArrow() const { return Span(bar.top + 15, bar.top + 31); }
  Rect SecondUpArrow() const { return Span(bar.bottom - 31, bar.bottom - 15); }
  Rect Thumb() const { return Span(thumbTop, thumbBottom); }
  Rect PageUp() const { return hasThumb ? Span(trackTop, thumbTop + 1) : Span(trackTop, trackBottom); }
  Rect PageDown() const { return hasThumb ? Span(thumbBottom - 1, trackBottom) : Rect{}; }
  int32_t Track() const { return trackBottom - trackTop; }
  int32_t ThumbLength() const { return thumbBottom - thumbTop; }

  MenuScrollPart PartAt(Point point) const;
  // The scroll offset that puts the thumb's top at place (clamped to the track).
  int32_t OffsetForThumbAt(int32_t place, int32_t largestOffset) const;
};

// visible: the rows' visible height; content: all rows; offset: the scroll offset.
MenuScrollBar LayOutMenuScrollBar(const Rect& bar, int32_t visible, int32_t content, int32_t offset);

}  // namespace tandrel
