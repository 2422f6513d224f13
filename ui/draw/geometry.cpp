/*
 * Joins and moves rectangles without letting any coordinate wrap.
 */
#include "ui/draw/geometry.h"

#include <limits>

namespace tandrel {

namespace {

// The sum is taken in 64 bits and then clamped: 2147483647 + 1 stays 2147483647.
int32_t SaturatedAdd(int32_t a, int32_t b) {
  int64_t sum = int64_t{a} + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

Rect RectUnion(const Rect& a, const Rect& b) {
  // When both are empty, b comes back unchanged, even if it is inverted.
  if (RectIsEmpty(a)) return b;
  if (RectIsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

Rect RectOffset(const Rect& r, int32_t dx, int32_t dy) {
  return {SaturatedAdd(r.left, dx), SaturatedAdd(r.top, dy), SaturatedAdd(r.right, dx), SaturatedAdd(r.bottom, dy)};
}

}  // namespace tandrel
