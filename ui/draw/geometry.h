// Points and rectangles of the interface: signed 32-bit pixel coordinates; a
// rectangle is left, top, right, bottom with the right and bottom edges exclusive, so
// a point is inside when left <= x < right and top <= y < bottom.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tandrel {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Saturated to the 32-bit range; negative for an inverted rectangle.
inline int32_t RectWidth(const Rect& r) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.right} - r.left, INT32_MIN, INT32_MAX));
}
inline int32_t RectHeight(const Rect& r) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.bottom} - r.top, INT32_MIN, INT32_MAX));
}
// Empty also when inverted.
inline bool RectIsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool RectContains(const Rect& r, Point p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
// The common part; an empty result may be inverted, test it with RectIsEmpty.
inline Rect RectIntersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
inline bool RectIntersects(const Rect& a, const Rect& b) { return !RectIsEmpty(RectIntersect(a, b)); }
// The smallest rectangle holding both; an empty rectangle adds nothing.
Rect RectUnion(const Rect& a, const Rect& b);
// Moved by (dx, dy), each coordinate saturated to the 32-bit range.
Rect RectOffset(const Rect& r, int32_t dx, int32_t dy);

}  // namespace tandrel
