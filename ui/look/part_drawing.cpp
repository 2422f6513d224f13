/*
 * Puts two kinds of image on a canvas: part images, which carry their own colours and alpha, and
 * role images, whose coverage layers take their colours from the current colour table when drawn.
 * Image pixels go through PixelWriter, which first cuts the target to the clip; the loops then
 * walk the visible destination pixels and work back to the source pixel for each. FillElement and
 * DrawIcon choose between the appearance's images and the built-in look before using the same
 * routines.
 */
#include "ui/look/part_drawing.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/look/appearance.h"

namespace tandrel {

namespace {

// Writes pixels in origin coordinates, cut to the canvas's clip and to a bound.
class PixelWriter {
 public:
  // The clip is in canvas pixels and the bound in origin coordinates, so the bound is shifted
  // before the two are intersected. The limit is taken once: a clip changed later does not affect
  // an existing writer.
  PixelWriter(Canvas& canvas, const Rect& bound) : canvas_(*CanvasChecked(&canvas)) {
    Rect moved = RectOffset(bound, canvas_.origin.x, canvas_.origin.y);
    limit_ = RectIntersect(moved, canvas_.clip);
  }
  bool Empty() const { return RectIsEmpty(limit_); }
  // The part that can be touched, in origin coordinates: loops stay inside it, so a
  // huge image or rectangle costs only what is seen.
  Rect Visible() const { return RectOffset(limit_, -canvas_.origin.x, -canvas_.origin.y); }
  // The pixel at a visible point (origin coordinates).
  uint32_t* At(int32_t x, int32_t y) const {
    // Makes no range check, so the point must lie inside Visible(). The row length is in bytes and
    // a pixel is 32 bits, hence the division by 4.
    return canvas_.pixels + static_cast<size_t>(int64_t{y} + canvas_.origin.y) * (canvas_.rowBytes / 4) +
           static_cast<size_t>(int64_t{x} + canvas_.origin.x);
  }
  // For pixels already known to be visible. Alpha 0 leaves the pixel alone, and 255 stores the
  // colour without reading what was there.
  static void Write(uint32_t* pixel, uint32_t colour, uint32_t alpha) {
    if (alpha == 0) return;
    *pixel = alpha >= 255 ? (colour & 0xFFFFFF) : BlendColour(*pixel, colour, alpha);
  }
  void Put(int32_t x, int32_t y, uint32_t colour, uint32_t alpha) {
    if (alpha == 0) return;
    int64_t px = int64_t{x} + canvas_.origin.x, py = int64_t{y} + canvas_.origin.y;
    // Unlike At, any point may be passed; those outside the limit are dropped.
    if (px < limit_.left || px >= limit_.right || py < limit_.top || py >= limit_.bottom) return;
    uint32_t* pixel = canvas_.pixels + static_cast<size_t>(py) * (canvas_.rowBytes / 4) + static_cast<size_t>(px);
    *pixel = alpha >= 255 ? (colour & 0xFFFFFF) : BlendColour(*pixel, colour, alpha);
  }

 private:
  Canvas& canvas_;
  Rect limit_;
};

void PutImagePixel(PixelWriter& writer, int32_t x, int32_t y, const PartImage& image, uint32_t sx, uint32_t sy) {
  writer.Put(x, y, image.ColourAt(sx, sy), image.AlphaAt(sx, sy));
}

}  // namespace

uint32_t BlendColour(uint32_t under, uint32_t over, uint32_t alpha) {
  if (alpha >= 255) return over & 0xFFFFFF;
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
    // Adding 127 rounds to the nearest value instead of down: 200 under 100 at alpha 64 gives
    // 44727 / 255 = 175, where plain division would give 174. The top byte of the result stays 0.
    result |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
  }
  return result;
}

// Corners keep their size and the space between repeats a single column or row, so nothing is
// scaled. With an image 10 wide, insets 3 and 4 and a target 50 wide, columns 0 to 2 map to
// themselves, 3 to 45 to column 3, and 46 to 49 to columns 6 to 9.
void DrawPart(Canvas& canvas, const Rect& rect, const PartImage& image) {
  if (!image || RectIsEmpty(rect)) return;
  PixelWriter writer(canvas, rect);
  if (writer.Empty()) return;
  int32_t width = RectWidth(rect), height = RectHeight(rect);
  int32_t w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
  int32_t left = image.insetLeft, top = image.insetTop, right = image.insetRight, bottom = image.insetBottom;
  // The column and row the bands repeat; with an inset as wide as the image they are
  // its last column or row.
  uint32_t bandX = static_cast<uint32_t>(std::min(left, w - 1));
  uint32_t bandY = static_cast<uint32_t>(std::min(top, h - 1));
  // Each destination pixel takes one image pixel: a corner's own, or a band's.
  auto sourceX = [&](int32_t dx) -> uint32_t {
    // The left corner is tested first, so it wins where a narrow target makes the corners overlap.
    if (dx < left) return static_cast<uint32_t>(dx);
    // A right inset wider than the image gives a negative number here, which turns into a huge
    // unsigned one and is skipped by the width check in the loop.
    if (dx >= width - right) return static_cast<uint32_t>(w - (width - dx));
    return bandX;
  };
  auto sourceY = [&](int32_t dy) -> uint32_t {
    if (dy < top) return static_cast<uint32_t>(dy);
    if (dy >= height - bottom) return static_cast<uint32_t>(h - (height - dy));
    return bandY;
  };
  Rect visible = writer.Visible();
  // The image row in use, decoded once: most destination rows repeat one source row.
  std::vector<uint32_t> colours(image.width);
  std::vector<uint8_t> alphas(image.width);
  // No real row has this number, so the first row is always decoded.
  uint32_t decodedRow = UINT32_MAX;
  for (int32_t dy = visible.top - rect.top; dy < visible.bottom - rect.top; ++dy) {
    uint32_t sy = sourceY(dy);
    if (sy >= image.height) continue;  // a rectangle shorter than the corners
    if (sy != decodedRow) {
      for (uint32_t x = 0; x < image.width; ++x) colours[x] = image.ColourAt(x, sy), alphas[x] = image.AlphaAt(x, sy);
      decodedRow = sy;
    }
    // The unchecked pointer is valid because both loops stay inside the visible rectangle; it
    // advances in step with dx.
    uint32_t* pixel = writer.At(visible.left, rect.top + dy);
    for (int32_t dx = visible.left - rect.left; dx < visible.right - rect.left; ++dx, ++pixel) {
      uint32_t sx = sourceX(dx);
      if (sx < image.width) PixelWriter::Write(pixel, colours[sx], alphas[sx]);
    }
  }
}

// Draws at the image's own size and ignores its insets.
void DrawPartImage(Canvas& canvas, int32_t x, int32_t y, const PartImage& image) {
  if (!image) return;
  // The far edges are added in 64 bits and capped, since a position near the top of the range plus
  // the size would overflow 32 bits.
  Rect bound{x, y, static_cast<int32_t>(std::min<int64_t>(int64_t{x} + image.width, INT32_MAX)),
             static_cast<int32_t>(std::min<int64_t>(int64_t{y} + image.height, INT32_MAX))};
  PixelWriter writer(canvas, bound);
  if (writer.Empty()) return;
  Rect visible = writer.Visible();
  for (int32_t py = visible.top; py < visible.bottom; ++py)
    for (int32_t px = visible.left; px < visible.right; ++px)
      PutImagePixel(writer, px, py, image, static_cast<uint32_t>(px - x), static_cast<uint32_t>(py - y));
}

uint32_t RoleShift::Apply(uint32_t role) const {
  for (int i = 0; i < moveCount; ++i)
    if (role >= moves[i].from && role < uint32_t{moves[i].from} + moves[i].count) return moves[i].to + (role - moves[i].from);
  return role;
}

void DrawRoleImage(Canvas& canvas, int32_t x, int32_t y, const RoleImage& image, const RoleShift& shift) {
  PixelWriter writer(canvas, Rect{x, y, x + image.width, y + image.height});
  if (writer.Empty()) return;
  // Layers are blended in order, so later ones lie over earlier ones. Each has one coverage byte
  // per pixel, row by row, used as the alpha.
  for (uint32_t k = 0; k < image.layerCount; ++k) {
    const RoleLayer& layer = image.layers[k];
    uint32_t role = shift.Apply(layer.role);
    // Roles past 203 are not drawn, which lets a shift hide a layer by moving it to 255.
    if (role > 203) continue;
    uint32_t colour = ColourOf(role);
    Rect visible = writer.Visible();
    for (int32_t py = visible.top; py < visible.bottom; ++py)
      for (int32_t px = visible.left; px < visible.right; ++px)
        writer.Put(px, py, colour, layer.coverage[(py - y) * image.width + (px - x)]);
  }
}

void FillElement(Canvas& canvas, const Rect& rect, uint32_t entry) {
  // Must come before the test below, so that an entry out of range also gets the tile.
  if (entry > 203) entry = 2;
  if (entry == 2) {
    PartImage tile = AppearancePart(1);
    if (tile) {
      // Repeated at multiples of its size in origin coordinates, so neighbouring
      // fills meet seamlessly; only the visible pixels are looked up.
      PixelWriter writer(canvas, rect);
      Rect visible = writer.Visible();
      int64_t w = tile.width, h = tile.height;
      for (int32_t y = visible.top; y < visible.bottom; ++y) {
        // The remainder of a negative number is negative in C++, so the height is added and the
        // remainder taken again: y = -3 with 8 rows gives -3, then 5. Without this, tiles left of
        // or above the origin would read outside the image.
        uint32_t sy = static_cast<uint32_t>(((int64_t{y} % h) + h) % h);
        for (int32_t x = visible.left; x < visible.right; ++x)
          writer.Put(x, y, tile.ColourAt(static_cast<uint32_t>(((int64_t{x} % w) + w) % w), sy), 255);
      }
      return;
    }
  }
  // The fill needs the canvas's colour, so the caller's is put back afterwards; the tile path
  // never touches it.
  Colour pen = CanvasGetColour(&canvas);
  CanvasSetColour(&canvas, ColourOf(entry) & 0xFFFFFF);
  CanvasFillRect(&canvas, rect);
  CanvasSetColour(&canvas, pen);
}

// Both sides must reach 24: a 40 x 20 rectangle still takes the small image.
bool IconUsesLargeImage(const Rect& rect) { return RectWidth(rect) >= 24 && RectHeight(rect) >= 24; }

void DrawIcon(uint32_t number, Canvas& canvas, const Rect& rect) {
  if (number > 191 || RectIsEmpty(rect)) return;
  bool large = IconUsesLargeImage(rect);
  PartImage image = AppearanceIcon(number, large);
  const RoleImage* role = nullptr;
  if (!image) {
    // This number's built-in picture is a role image, so it follows the colour table; an
    // appearance's own icon still comes first.
    if (number == 91) {
      role = &BuiltinRoleImages[large ? RoleEmblemLarge : RoleEmblemSmall];
    } else {
      image = BuiltinIcon(number, large);
      // A missing large icon falls back to the small one, which is centred at its own size and not
      // enlarged.
      if (!image && large) image = BuiltinIcon(number, false);
    }
  }
  int32_t width = role ? role->width : static_cast<int32_t>(image.width);
  int32_t height = role ? role->height : static_cast<int32_t>(image.height);
  if (!role && !image) return;
  // A 16-pixel icon in a 32-pixel rectangle starts 8 pixels in. For an icon larger than the
  // rectangle the offset is negative, and the clip set below cuts the overhang.
  int32_t x = rect.left + (RectWidth(rect) - width) / 2;
  int32_t y = rect.top + (RectHeight(rect) - height) / 2;
  Rect saved = CanvasGetClip(&canvas);
  CanvasIntersectClip(&canvas, rect);
  if (role)
    DrawRoleImage(canvas, x, y, *role);
  else
    DrawPartImage(canvas, x, y, image);
  CanvasSetClip(&canvas, saved);
}

}  // namespace tandrel
