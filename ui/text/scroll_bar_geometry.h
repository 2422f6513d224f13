// The parts of a scroll bar drawn without the appearance's scroll-bar images: arrow
// buttons at both ends (two pairs on long bars), the track, the thumb whose length
// and place follow the visible part of the content, and the two page parts beside
// it. A pure function of the bar's rectangle and the scroll numbers.
#pragma once

#include <cstdint>

#include "ui/draw/geometry.h"

namespace tandrel {

enum ScrollPart : int {
  ScrollPartNone,
  ScrollPartBackArrow,
  ScrollPartForwardArrow,
  ScrollPartPageBack,
  ScrollPartPageForward,
  ScrollPartThumb,
};

constexpr int32_t ScrollBarThickness = 15;

struct ScrollBarParts {
  bool vertical = false;
  bool hasParts = false;   // bars shorter than 31 pixels have none
  bool secondPair = false; // from 129 pixels on
  // Along the bar, in the owner's coordinates of that axis.
  int32_t start = 0, end = 0;
  int32_t trackStart = 0, trackEnd = 0;
  bool hasThumb = false;   // a track under 34 pixels is one page part
  int32_t thumbStart = 0, thumbEnd = 0;
  Rect bar;

  int32_t Track() const { return trackEnd - trackStart; }
  int32_t Thumb() const { return thumbEnd - thumbStart; }
  // A rectangle of the bar between two places along it.
  Rect Span(int32_t from, int32_t to) const;
  Rect BackArrow() const { return Span(start, start + 16); }
  Rect ForwardArrow() const { return Span(end - 16, end); }
  Rect SecondForwardArrow() const { return Span(start + 15, start + 31); }
  Rect SecondBackArrow() const { return Span(end - 31, end - 15); }
  Rect ThumbRect() const { return Span(thumbStart, thumbEnd); }
  Rect PageBack() const { return hasThumb ? Span(trackStart, thumbStart + 1) : Span(trackStart, trackEnd); }
  Rect PageForward() const { return Span(thumbEnd - 1, trackEnd); }
  ScrollPart PartAt(Point point) const;
  // The offset that puts the thumb's start at a place along the track.
  int32_t OffsetForThumbAt(int32_t place, int32_t largestOffset) const;
};

// visible: the visible size along the bar; content: the content size; offset the
// scroll offset, largest = content - visible (at least 0).
ScrollBarParts ScrollBarGeometry(const Rect& bar, int32_t visible, int32_t content, int32_t offset);

}  // namespace tandrel
