/*
 * Turns a wanted content rectangle into the rectangle of the whole window. PlaceWindow adds the
 * borders, limits position and size, pulls the window back to the work area, then lets the style's
 * placement bits and last the stagger bit move it. The steps build on each other: width and height
 * must match r throughout, since the later steps compute positions from them.
 */
#include <algorithm>

#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

constexpr int32_t CoordinateLimit = 16384;
constexpr int32_t Inset = 10;
constexpr int32_t MinInside = 10;

Rect InsetRect(const Rect& r, int32_t by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

Rect MoveTo(const Rect& r, int32_t left, int32_t top) { return {left, top, left + RectWidth(r), top + RectHeight(r)}; }

}  // namespace

Rect PlaceWindow(const PlacementInput& input) {
  const FrameBorders& b = input.borders;
  Rect c = input.content;
  auto clampCoordinate = [](int32_t v) { return std::clamp(v, -CoordinateLimit, CoordinateLimit); };
  Rect r{clampCoordinate(c.left - b.left), clampCoordinate(c.top - b.top), clampCoordinate(c.right + b.right),
         clampCoordinate(c.bottom + b.bottom)};
  // The limits count the borders, so at least 32 by 16 of content remains. A changed size moves
  // the right and bottom edges; the top-left corner holds.
  int32_t width = std::clamp(RectWidth(r), b.left + b.right + 32, 4096);
  int32_t height = std::clamp(RectHeight(r), b.top + b.bottom + 16, 4096);
  r.right = r.left + width;
  r.bottom = r.top + height;

  const Rect& work = input.workArea;
  // At least a little of the window stays reachable on every side.
  if (r.right < work.left + MinInside) r = MoveTo(r, work.left + MinInside - width, r.top);
  // With work.right 1920, a window starting at 2000 moves to 1910, leaving 10 inside.
  if (r.left > work.right - MinInside) r = MoveTo(r, work.right - MinInside, r.top);
  if (r.bottom < work.top + MinInside) r = MoveTo(r, r.left, work.top + MinInside - height);
  if (r.top > work.bottom - MinInside) r = MoveTo(r, r.left, work.bottom - MinInside);

  Rect inset = InsetRect(work, Inset);
  // Negative when the window is larger than the inset area; centring then lets it stick out on
  // both sides. For an inset of 10 to 1910 and width 900, 1000 is free and centredLeft is 510.
  int32_t freeWidth = RectWidth(inset) - width;
  int32_t freeHeight = RectHeight(inset) - height;
  int32_t centredLeft = inset.left + freeWidth / 2;
  int32_t centredTop = inset.top + freeHeight / 2;
  switch (input.style & WindowPlacementMask) {
    case PlaceInside: {
      if (input.style & WindowResizable) {
        width = std::max(std::min(width, RectWidth(inset)), b.left + b.right + 32);
        height = std::max(std::min(height, RectHeight(inset)), b.top + b.bottom + 16);
        r.right = r.left + width;
        r.bottom = r.top + height;
      }
      // The max comes last, so a window too large for the area keeps its top-left corner inside
      // and overhangs at right and bottom.
      int32_t left = std::max(std::min(r.left, inset.right - width), inset.left);
      int32_t top = std::max(std::min(r.top, inset.bottom - height), inset.top);
      r = MoveTo(r, left, top);
      break;
    }
    case PlaceCentred: r = MoveTo(r, centredLeft, centredTop); break;
    case PlaceCentredHorizontally: r = MoveTo(r, centredLeft, r.top); break;
    case PlaceCentredVertically: r = MoveTo(r, r.left, centredTop); break;
    case PlaceUpperThird: r = MoveTo(r, centredLeft, inset.top + freeHeight / 3); break;
    case PlaceTopLeft: r = MoveTo(r, inset.left, inset.top); break;
    case PlaceTopRight: r = MoveTo(r, inset.right - width, inset.top); break;
    case PlaceBottomLeft: r = MoveTo(r, inset.left, inset.bottom - height); break;
    case PlaceBottomRight: r = MoveTo(r, inset.right - width, inset.bottom - height); break;
    default: break;
  }

  if (input.style & WindowStaggered) {
    int32_t keepWidth = std::min(200, width), keepHeight = std::min(200, height);
    auto taken = [&](Point p) {
      return std::any_of(input.occupied, input.occupied + input.occupiedCount, [&](Point q) { return q == p; });
    };
    // Bounded by the number of windows: each shift moves off one taken corner.
    for (size_t step = 0; step <= input.occupiedCount && taken({r.left, r.top}); ++step) {
      Rect next = RectOffset(r, b.left, b.top);
      // Rather than leave less than 200 by 200 (or the whole smaller window) inside the inset, the
      // window stays on a taken corner.
      if (next.left + keepWidth > inset.right || next.top + keepHeight > inset.bottom) break;
      r = next;
    }
  }
  return r;
}

}  // namespace tandrel
