/*
 * Draws in software into canvases of 32-bit pixels: rectangles, lines, polygons, tiles and copies.
 * A canvas comes from CanvasCreate or CanvasWrap, enters one live set through Register and leaves
 * it in CanvasDestroy; calls that take a canvas look it up there before reading its fields.
 * Drawing coordinates are widened to 64 bits, shifted by the canvas's origin into pixel
 * coordinates and cut to its clip before rows are written. The clip is kept in pixels and inside
 * the canvas, which lets the row writers work without bounds checks. Pen, origin and clip persist
 * from call to call.
 */
#include "ui/draw/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/error.h"
#include "base/live_set.h"
#include "base/memory.h"

namespace tandrel {

namespace {

// CanvasCreate rounds its pixel block up to a multiple of this: 100 by 100 pixels take 40000
// bytes, so 40960 are allocated.
constexpr size_t PageBytes = 4096;

// Every canvas made and not destroyed.
LiveSet<Canvas>& LiveCanvases() {
  // Never destroyed (see LiveSet).
  static LiveSet<Canvas>& live = *new LiveSet<Canvas>;
  return live;
}

// Shared by all canvases. While it is null, CanvasSetColourIndex sets the pen to 0.
CanvasColourSource colourSource = nullptr;

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A rectangle in 64-bit pixel coordinates, so that adding the origin never overflows.
struct Span64 {
  int64_t left, top, right, bottom;
};

Span64 ToPixels(const Canvas* canvas, const Rect& r) {
  return {int64_t{r.left} + canvas->origin.x, int64_t{r.top} + canvas->origin.y, int64_t{r.right} + canvas->origin.x,
          int64_t{r.bottom} + canvas->origin.y};
}

// The part of a pixel-coordinate rectangle inside the clip; empty when inverted.
Rect ClipPixels(const Canvas* canvas, const Span64& s) {
  const Rect& c = canvas->clip;
  // Clamping cannot turn an empty result into a visible one: a left edge beyond the 32-bit range
  // saturates at its end, still at or past the clip's right edge.
  Rect r{Clamp32(std::max<int64_t>(s.left, c.left)), Clamp32(std::max<int64_t>(s.top, c.top)),
         Clamp32(std::min<int64_t>(s.right, c.right)), Clamp32(std::min<int64_t>(s.bottom, c.bottom))};
  if (RectIsEmpty(r)) return {};
  return r;
}

uint32_t* RowOf(Canvas* canvas, int32_t y) {
  // rowBytes counts bytes, so the step is made on a byte pointer. The product is taken in size_t,
  // and y must already lie inside the canvas.
  return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(canvas->pixels) + size_t(y) * canvas->rowBytes);
}
const uint32_t* RowOf(const Canvas* canvas, int32_t y) {
  return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(canvas->pixels) +
                                           size_t(y) * canvas->rowBytes);
}

// Fills a clipped pixel rectangle.
void FillPixels(Canvas* canvas, const Rect& r, Colour colour) {
  // The rectangle must already be cut to the canvas. An empty or inverted one has to stop here,
  // since std::fill needs its start at or before its end.
  if (RectIsEmpty(r)) return;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint32_t* row = RowOf(canvas, y);
    std::fill(row + r.left, row + r.right, colour);
  }
}

// The edges are 64-bit so that callers can pass a coordinate plus 1 or plus a thickness even at
// the end of the 32-bit range.
void FillOrigin(Canvas* canvas, int64_t left, int64_t top, int64_t right, int64_t bottom, Colour colour) {
  Span64 s{left + canvas->origin.x, top + canvas->origin.y, right + canvas->origin.x, bottom + canvas->origin.y};
  FillPixels(canvas, ClipPixels(canvas, s), colour);
}

OwnedCanvas Register(Canvas* record) {
  OwnedCanvas owned(record);
  try {
    LiveCanvases().Insert(record);
  } catch (...) {
    // The record is not in the live set yet, so CanvasDestroy would skip it; pixels and record are
    // freed by hand, the pixels first because the record holds their address. Wrapped pixels stay
    // with the caller.
    if (record->ownsPixels) MemFree(record->pixels);
    owned.release();
    delete record;
    RaiseError(ErrMemFull);
  }
  return owned;
}

// Rows cut to a source area and a target area: the common size and both corners.
struct CopyPlan {
  int32_t sourceX, sourceY, targetX, targetY, width, height;
};

// sourceBounds and targetBounds in their own pixel coordinates; target given in
// 64 bits since it may carry an origin.
bool PlanCopy(const Rect& sourceRect, const Rect& sourceBounds, int64_t targetX, int64_t targetY,
              const Rect& targetBounds, CopyPlan* plan) {
  // Cutting the source first means the target position must move by the same amount, or the image
  // would shift when sourceRect starts outside the source.
  Rect source = RectIntersect(sourceRect, sourceBounds);
  if (RectIsEmpty(source)) return false;
  // Where the cut source lands.
  int64_t left = targetX + (int64_t{source.left} - sourceRect.left);
  int64_t top = targetY + (int64_t{source.top} - sourceRect.top);
  int64_t right = left + RectWidth(source);
  int64_t bottom = top + RectHeight(source);
  // Example: a sourceRect from x -5 to 10 is cut to 0 to 10 and, for targetX 0, lands at 5 to 15.
  // If the target begins at 8, cutLeft is 8, sourceX becomes 0 + (8 - 5) = 3 and the width is 7.
  int64_t cutLeft = std::max<int64_t>(left, targetBounds.left);
  int64_t cutTop = std::max<int64_t>(top, targetBounds.top);
  int64_t cutRight = std::min<int64_t>(right, targetBounds.right);
  int64_t cutBottom = std::min<int64_t>(bottom, targetBounds.bottom);
  if (cutRight <= cutLeft || cutBottom <= cutTop) return false;
  plan->sourceX = static_cast<int32_t>(source.left + (cutLeft - left));
  plan->sourceY = static_cast<int32_t>(source.top + (cutTop - top));
  plan->targetX = static_cast<int32_t>(cutLeft);
  plan->targetY = static_cast<int32_t>(cutTop);
  plan->width = static_cast<int32_t>(cutRight - cutLeft);
  plan->height = static_cast<int32_t>(cutBottom - cutTop);
  return true;
}

// Copies rows between two word buffers that may overlap (the same canvas).
void CopyRows(const uint8_t* source, size_t sourcePitch, uint8_t* target, size_t targetPitch, const CopyPlan& p) {
  // The plan has been cut to both buffers by PlanCopy, so no offset is checked here. Pitches are
  // in bytes, and a pixel takes 4.
  const uint8_t* from = source + size_t(p.sourceY) * sourcePitch + size_t(p.sourceX) * 4;
  uint8_t* to = target + size_t(p.targetY) * targetPitch + size_t(p.targetX) * 4;
  size_t bytes = size_t(p.width) * 4;
  // When the target lies later in the same memory, the last row goes first. Moving an area down by
  // one row from the top would overwrite row 1 with row 0 before row 1 had been read. Overlap
  // within a row is left to memmove.
  bool backwards = to > from;  // only matters when both are the same memory
  for (int32_t i = 0; i < p.height; ++i) {
    int32_t row = backwards ? p.height - 1 - i : i;
    std::memmove(to + size_t(row) * targetPitch, from + size_t(row) * sourcePitch, bytes);
  }
}

void CheckBuffer(const void* buffer, int32_t width, int32_t height, size_t pitchBytes) {
  // A width or height of 0 passes: PlanCopy then finds no common area and nothing is copied.
  if (!buffer || width < 0 || height < 0 || pitchBytes < size_t(width) * 4) RaiseError(ErrInvalidValue);
}

// Fills the pixels whose centres lie inside the polygon (pixel coordinates, as
// doubles), row by row, by the even-odd rule.
void FillPolygonPixels(Canvas* canvas, const std::vector<double>& xs, const std::vector<double>& ys, Colour colour) {
  // Needs at least one point, because the minimum and maximum below are dereferenced;
  // CanvasFillPolygon lets through no fewer than three.
  size_t count = xs.size();
  double minY = *std::min_element(ys.begin(), ys.end());
  double maxY = *std::max_element(ys.begin(), ys.end());
  const Rect& clip = canvas->clip;
  // Row y is sampled at y + 0.5.
  double firstRow = std::max<double>(clip.top, std::ceil(minY - 0.5));
  // A row is taken when its centre lies from minY up to but not including maxY. For y from 2 to 5,
  // ceil(1.5) = 2 and ceil(4.5) = 5, so rows 2, 3 and 4 are filled.
  double endRow = std::min<double>(clip.bottom, std::ceil(maxY - 0.5));
  std::vector<double> crossings;
  crossings.reserve(count);
  for (double rowValue = firstRow; rowValue < endRow; rowValue += 1) {
    int32_t y = static_cast<int32_t>(rowValue);
    double centre = rowValue + 0.5;
    crossings.clear();
    for (size_t i = 0; i < count; ++i) {
      // The last point joins the first, so callers need not repeat the starting point.
      size_t j = (i + 1) % count;
      double ya = ys[i], yb = ys[j];
      // Each edge includes its upper end and excludes its lower one, so a corner exactly on the
      // centre line is not counted twice where the outline passes through it. A horizontal edge
      // fails both tests, which also keeps yb - ya from being 0 in the division.
      if ((ya <= centre && centre < yb) || (yb <= centre && centre < ya)) {
        crossings.push_back(xs[i] + (centre - ya) * (xs[j] - xs[i]) / (yb - ya));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    uint32_t* row = RowOf(canvas, y);
    // By the even-odd rule the inside lies between crossings 0 and 1, 2 and 3, and so on; the gaps
    // between pairs stay unpainted.
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      // The same centre rule applies across the row: a crossing at 2.3 gives ceil(1.8) = 2 and
      // includes pixel 2, whose centre is 2.5, while one at 2.6 gives 3 and leaves it out.
      double from = std::max<double>(clip.left, std::ceil(crossings[k] - 0.5));
      double to = std::min<double>(clip.right, std::ceil(crossings[k + 1] - 0.5));
      if (to > from) std::fill(row + static_cast<int32_t>(from), row + static_cast<int32_t>(to), colour);
    }
  }
}

// Point i of the rounded straight line of the given steps from (x1, y1) along
// (dx, dy): every pixel along the longer axis, the nearest one across it, halves
// rounded away from the start the same way in both directions.
void LinePoint(int64_t x1, int64_t y1, int64_t dx, int64_t dy, int64_t steps, int64_t i, int64_t* x, int64_t* y) {
  // 128 bits: i * dx reaches 2^65 for a line across the whole coordinate range.
  using Wide = __int128;
  *x = x1 + static_cast<int64_t>((2 * Wide{i} * dx + (dx >= 0 ? steps : -steps)) / (2 * Wide{steps}));
  *y = y1 + static_cast<int64_t>((2 * Wide{i} * dy + (dy >= 0 ? steps : -steps)) / (2 * Wide{steps}));
}

}  // namespace

// Compares the pointer with the live set before anything is read through it. CanvasDestroy asks
// Contains instead, so that an unknown pointer is simply ignored there.
Canvas* CanvasChecked(Canvas* canvas) { return &LiveCanvases().Checked(canvas); }

const Canvas* CanvasChecked(const Canvas* canvas) {
  // The layer's own record: const only in the caller's view of it.
  return &LiveCanvases().Checked(const_cast<Canvas*>(canvas));
}

OwnedCanvas CanvasCreate(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) RaiseError(ErrInvalidValue);
  if (width > CanvasSizeMax || height > CanvasSizeMax) RaiseError(ErrLimitExceeded);
  // Rows are padded to a multiple of 8 bytes: 3 pixels need 12 bytes and get 16. Code that steps
  // from row to row must therefore use rowBytes, not width * 4.
  uint32_t rowBytes = (uint32_t(width) * 4 + 7) & ~uint32_t{7};
  size_t bytes = (size_t(rowBytes) * size_t(height) + PageBytes - 1) / PageBytes * PageBytes;
  auto pixels = static_cast<uint32_t*>(MemAllocateZero(bytes));
  Canvas* record = new (std::nothrow) Canvas;
  if (!record) {
    // Nothing owns the pixels until the record holds them, so they must be freed before raising.
    MemFree(pixels);
    RaiseError(ErrMemFull);
  }
  record->width = width;
  record->height = height;
  record->rowBytes = rowBytes;
  record->pixels = pixels;
  record->ownsPixels = true;
  // The clip starts as the whole canvas. Later changes to it keep it within these bounds.
  record->clip = {0, 0, width, height};
  return Register(record);
}

OwnedCanvas CanvasWrap(const PixelImage& image) {
  if (image.bitsPerPixel != 32) RaiseError(ErrOutOfRange);
  // rowBytes must be a multiple of 4 because rows are read and written as 32-bit words, and must
  // hold at least one full row.
  if (!image.pixels || image.width <= 0 || image.height <= 0 || image.width > CanvasSizeMax ||
      image.height > CanvasSizeMax || image.rowBytes % 4 != 0 || image.rowBytes < uint32_t(image.width) * 4) {
    RaiseError(ErrInvalidValue);
  }
  Canvas* record = new (std::nothrow) Canvas;
  if (!record) RaiseError(ErrMemFull);
  record->width = image.width;
  record->height = image.height;
  record->rowBytes = image.rowBytes;
  record->pixels = static_cast<uint32_t*>(image.pixels);
  // The pixels are used in place, not copied. The caller's memory has to outlive every use of this
  // canvas, and CanvasDestroy leaves it alone.
  record->ownsPixels = false;
  record->clip = {0, 0, image.width, image.height};
  return Register(record);
}

void CanvasDestroy(Canvas* canvas) {
  if (!LiveCanvases().Contains(canvas)) return;
  // Erased before the delete, so the live set does not keep the address of a freed record.
  LiveCanvases().Erase(canvas);
  if (canvas->ownsPixels) MemFree(canvas->pixels);
  delete canvas;
}

Point CanvasGetOrigin(const Canvas* canvas) { return CanvasChecked(canvas)->origin; }

// The clip stays on the same pixels when the origin moves, so its origin-relative value changes: a
// clip of 10 to 20 set at origin 0 reads back as 5 to 15 after the origin becomes 5.
void CanvasSetOrigin(Canvas* canvas, int32_t x, int32_t y) { CanvasChecked(canvas)->origin = {x, y}; }

void CanvasOffsetOrigin(Canvas* canvas, int32_t dx, int32_t dy) {
  CanvasChecked(canvas);
  // Saturates at the ends of the 32-bit range instead of wrapping.
  canvas->origin = {Clamp32(int64_t{canvas->origin.x} + dx), Clamp32(int64_t{canvas->origin.y} + dy)};
}

void CanvasSetClip(Canvas* canvas, const Rect& rect) {
  CanvasChecked(canvas);
  Span64 s = ToPixels(canvas, rect);
  // Replaces the old clip, so it may also widen it, but never past the canvas. Fills, lines and
  // copies into the canvas rely on this limit to stay within the pixel memory.
  Rect r{Clamp32(std::clamp<int64_t>(s.left, 0, canvas->width)), Clamp32(std::clamp<int64_t>(s.top, 0, canvas->height)),
         Clamp32(std::clamp<int64_t>(s.right, 0, canvas->width)),
         Clamp32(std::clamp<int64_t>(s.bottom, 0, canvas->height))};
  canvas->clip = RectIsEmpty(r) ? Rect{} : r;
}

Rect CanvasGetClip(const Canvas* canvas) {
  CanvasChecked(canvas);
  const Rect& c = canvas->clip;
  return {Clamp32(int64_t{c.left} - canvas->origin.x), Clamp32(int64_t{c.top} - canvas->origin.y),
          Clamp32(int64_t{c.right} - canvas->origin.x), Clamp32(int64_t{c.bottom} - canvas->origin.y)};
}

void CanvasIntersectClip(Canvas* canvas, const Rect& rect) {
  CanvasChecked(canvas);
  // Can only narrow the current clip; getting a larger one back takes CanvasSetClip.
  canvas->clip = ClipPixels(canvas, ToPixels(canvas, rect));
}

void CanvasSetColour(Canvas* canvas, Colour colour) { CanvasChecked(canvas)->pen = colour & 0xFFFFFF; }

Colour CanvasGetColour(const Canvas* canvas) { return CanvasChecked(canvas)->pen; }

void CanvasSetColourSource(CanvasColourSource source) { colourSource = source; }

void CanvasSetColourIndex(Canvas* canvas, uint32_t entry) {
  // The entry is resolved now and stored as a plain colour, so a source installed later does not
  // change a pen already set.
  CanvasChecked(canvas)->pen = colourSource ? colourSource(entry) & 0xFFFFFF : 0;
}

void CanvasSetColourFromElement(Canvas* canvas, uint32_t element) {
  CanvasChecked(canvas);
  // Numbers below 256 leave the pen unchanged. From 256 on the low 24 bits become the colour:
  // 0x010000FF gives 0x0000FF.
  if (element >= 256) canvas->pen = element & 0xFFFFFF;
}

void CanvasHLine(Canvas* canvas, int32_t x1, int32_t y, int32_t x2, Colour colour) {
  CanvasChecked(canvas);
  // The ends may come in either order and the larger one is not painted: 2 and 5 fill pixels 2, 3
  // and 4, and equal ends fill nothing. The colour passed is used; the pen is neither read nor
  // changed.
  FillOrigin(canvas, std::min(x1, x2), y, std::max(x1, x2), int64_t{y} + 1, colour);
}

void CanvasVLine(Canvas* canvas, int32_t x, int32_t y1, int32_t y2, Colour colour) {
  CanvasChecked(canvas);
  FillOrigin(canvas, x, std::min(y1, y2), int64_t{x} + 1, std::max(y1, y2), colour);
}

void CanvasPixel(Canvas* canvas, int32_t x, int32_t y, Colour colour) {
  CanvasChecked(canvas);
  FillOrigin(canvas, x, y, int64_t{x} + 1, int64_t{y} + 1, colour);
}

void CanvasFillRect(Canvas* canvas, const Rect& rect) {
  CanvasChecked(canvas);
  FillPixels(canvas, ClipPixels(canvas, ToPixels(canvas, rect)), canvas->pen);
}

void CanvasFrameRect(Canvas* canvas, const Rect& rect, int32_t thickness) {
  CanvasChecked(canvas);
  if (thickness <= 0 || RectIsEmpty(rect)) return;
  int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom, k = thickness;
  // Once opposite bands would touch or overlap, the whole rectangle is filled: at 10 by 8 with
  // thickness 4, 2 * 4 reaches the height of 8. Below that, the four bands do not overlap.
  if (2 * k >= r - l || 2 * k >= b - t) {
    FillOrigin(canvas, l, t, r, b, canvas->pen);
    return;
  }
  FillOrigin(canvas, l, t, r, t + k, canvas->pen);          // top band
  FillOrigin(canvas, l, b - k, r, b, canvas->pen);          // bottom band
  FillOrigin(canvas, l, t + k, l + k, b - k, canvas->pen);  // left band between them
  FillOrigin(canvas, r - k, t + k, r, b - k, canvas->pen);  // right band
}

void CanvasLine(Canvas* canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness) {
  CanvasChecked(canvas);
  // The end point itself is not drawn, so a line whose two ends are equal paints nothing.
  if (thickness <= 0 || (x1 == x2 && y1 == y2) || RectIsEmpty(canvas->clip)) return;
  int64_t ax = int64_t{x1} + canvas->origin.x, ay = int64_t{y1} + canvas->origin.y;
  int64_t dx = int64_t{x2} + canvas->origin.x - ax, dy = int64_t{y2} + canvas->origin.y - ay;
  int64_t steps = std::max(std::abs(dx), std::abs(dy));
  int64_t k = thickness;
  const Rect& clip = canvas->clip;
  // Walked along the longer ("major") axis one clip line at a time: the pen squares
  // that cover a line of the major axis come from consecutive points, whose minor
  // coordinates are monotonic and step by at most 1, so together they cover one span.
  // A line of any length or thickness costs at most the clip's area.
  bool alongX = std::abs(dx) >= std::abs(dy);
  int64_t start = alongX ? ax : ay;
  int64_t direction = (alongX ? dx : dy) >= 0 ? 1 : -1;
  int64_t low = alongX ? clip.left : clip.top, high = alongX ? clip.right : clip.bottom;
  int64_t minorLow = alongX ? clip.top : clip.left, minorHigh = alongX ? clip.bottom : clip.right;
  // The points run from 0 to steps - 1, and each paints a square reaching k pixels right and down
  // from it. Going backwards, the lowest coordinate is thus that of the last point, and k is added
  // at the high end in both directions.
  int64_t extentLow = direction > 0 ? start : start - (steps - 1);
  int64_t extentHigh = (direction > 0 ? start + (steps - 1) : start) + k;
  for (int64_t m = std::max(low, extentLow); m < std::min(high, extentHigh); ++m) {
    // Points i whose major coordinate lies in [m - k + 1, m].
    int64_t first = direction > 0 ? m - k + 1 - start : start - m;
    // Going backwards, a higher i means a lower coordinate, so the bounds are mirrored. From 10
    // down to 4 with thickness 2, line m = 8 gets i from 2 to 3: the points at 8 and 7, whose
    // squares both cover 8.
    int64_t last = direction > 0 ? m - start : start - m + k - 1;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, steps - 1);
    if (first > last) continue;
    int64_t fx, fy, lx, ly;
    // Only the two outermost points are needed for the span. For (0, 0) to (4, 2) the points have
    // y 0, 1, 1, 2; with thickness 2, column 1 takes i 0 and 1, giving rows 0 up to but not
    // including 3.
    LinePoint(ax, ay, dx, dy, steps, first, &fx, &fy);
    LinePoint(ax, ay, dx, dy, steps, last, &lx, &ly);
    int64_t a = alongX ? std::min(fy, ly) : std::min(fx, lx);
    int64_t b = (alongX ? std::max(fy, ly) : std::max(fx, lx)) + k;
    a = std::max(a, minorLow);
    b = std::min(b, minorHigh);
    if (alongX) {
      for (int64_t y = a; y < b; ++y) RowOf(canvas, int32_t(y))[m] = canvas->pen;
    } else if (a < b) {
      uint32_t* row = RowOf(canvas, int32_t(m));
      std::fill(row + a, row + b, canvas->pen);
    }
  }
}

void CanvasFillPolygon(Canvas* canvas, std::span<const Point> points) {
  CanvasChecked(canvas);
  if (points.size() < 3 || RectIsEmpty(canvas->clip)) return;
  std::vector<double> xs, ys;
  xs.reserve(points.size());
  ys.reserve(points.size());
  for (const Point& p : points) {
    xs.push_back(double(p.x) + canvas->origin.x);
    ys.push_back(double(p.y) + canvas->origin.y);
  }
  FillPolygonPixels(canvas, xs, ys, canvas->pen);
}

void CanvasTile(Canvas* canvas, const Rect& rect, const PixelImage& image) {
  CanvasChecked(canvas);
  if (image.bitsPerPixel != 32) RaiseError(ErrOutOfRange);
  if (!image.pixels || image.width <= 0 || image.height <= 0 || image.rowBytes < uint32_t(image.width) * 4) {
    RaiseError(ErrInvalidValue);
  }
  Rect r = ClipPixels(canvas, ToPixels(canvas, rect));
  if (RectIsEmpty(r)) return;
  auto imageRow = [&](int64_t row) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(image.pixels) + size_t(row) * image.rowBytes);
  };
  // The % operator keeps the sign of its left side, so coordinates left of or above the origin
  // need this: -1 with size 8 gives 7, not -1.
  auto floorMod = [](int64_t value, int64_t size) { return ((value % size) + size) % size; };
  for (int32_t y = r.top; y < r.bottom; ++y) {
    int64_t originY = int64_t{y} - canvas->origin.y;
    uint32_t* row = RowOf(canvas, y);
    if (image.width == 1) {
      // A one-pixel-wide image starts at the rectangle's own top, while wider ones are aligned to
      // the canvas origin. With origin 0, rect.top 20 and height 8, row 20 takes image row 0 here
      // but row 4 below. Neither start depends on the clip, so a partial redraw matches what is
      // already there.
      std::fill(row + r.left, row + r.right, imageRow(floorMod(originY - rect.top, image.height))[0] & 0xFFFFFF);
      continue;
    }
    const uint32_t* pattern = imageRow(floorMod(originY, image.height));
    int64_t column = floorMod(int64_t{r.left} - canvas->origin.x, image.width);
    for (int32_t x = r.left; x < r.right; ++x) {
      row[x] = pattern[column] & 0xFFFFFF;
      if (++column == image.width) column = 0;
    }
  }
}

void CanvasCopy(const Canvas* source, const Rect& sourceRect, Canvas* target, Point targetPoint) {
  CanvasChecked(source);
  CanvasChecked(target);
  CopyPlan plan;
  // sourceRect is in the source's own pixels, so the source's origin and clip play no part; the
  // target's origin and clip do. Source and target may be the same canvas.
  if (!PlanCopy(sourceRect, {0, 0, source->width, source->height}, int64_t{targetPoint.x} + target->origin.x,
                int64_t{targetPoint.y} + target->origin.y, target->clip, &plan)) {
    return;
  }
  CopyRows(reinterpret_cast<const uint8_t*>(source->pixels), source->rowBytes, reinterpret_cast<uint8_t*>(target->pixels),
           target->rowBytes, plan);
}

void CanvasCopyToBuffer(const Canvas* source, const Rect& sourceRect, uint32_t* buffer, int32_t bufferWidth,
                        int32_t bufferHeight, size_t pitchBytes, Point targetPoint) {
  CanvasChecked(source);
  CheckBuffer(buffer, bufferWidth, bufferHeight, pitchBytes);
  CopyPlan plan;
  // The buffer has neither origin nor clip: targetPoint counts from its first pixel, and only its
  // size limits the copy.
  if (!PlanCopy(sourceRect, {0, 0, source->width, source->height}, targetPoint.x, targetPoint.y,
                {0, 0, bufferWidth, bufferHeight}, &plan)) {
    return;
  }
  CopyRows(reinterpret_cast<const uint8_t*>(source->pixels), source->rowBytes, reinterpret_cast<uint8_t*>(buffer),
           pitchBytes, plan);
}

void CanvasCopyFromBuffer(const uint32_t* buffer, int32_t bufferWidth, int32_t bufferHeight, size_t pitchBytes,
                          const Rect& sourceRect, Canvas* target, Point targetPoint) {
  CanvasChecked(target);
  CheckBuffer(buffer, bufferWidth, bufferHeight, pitchBytes);
  CopyPlan plan;
  if (!PlanCopy(sourceRect, {0, 0, bufferWidth, bufferHeight}, int64_t{targetPoint.x} + target->origin.x,
                int64_t{targetPoint.y} + target->origin.y, target->clip, &plan)) {
    return;
  }
  CopyRows(reinterpret_cast<const uint8_t*>(buffer), pitchBytes, reinterpret_cast<uint8_t*>(target->pixels),
           target->rowBytes, plan);
}

Colour CanvasPixelAt(const Canvas* canvas, int32_t x, int32_t y) {
  CanvasChecked(canvas);
  // x and y are plain pixel coordinates here, without origin or clip, and a position outside
  // raises an error, whereas CanvasPixel drops it silently.
  if (x < 0 || y < 0 || x >= canvas->width || y >= canvas->height) RaiseError(ErrOutOfRange);
  return RowOf(canvas, y)[x];
}

uint32_t* CanvasRow(Canvas* canvas, int32_t y) {
  CanvasChecked(canvas);
  if (y < 0 || y >= canvas->height) RaiseError(ErrOutOfRange);
  // Writing through this pointer bypasses origin and clip. Just the first width words are pixels,
  // and the pointer must not be used once the pixel memory is freed.
  return RowOf(canvas, y);
}

const uint32_t* CanvasRow(const Canvas* canvas, int32_t y) {
  CanvasChecked(canvas);
  if (y < 0 || y >= canvas->height) RaiseError(ErrOutOfRange);
  return RowOf(canvas, y);
}

}  // namespace tandrel
