// Drawing the appearance's pictures into a canvas: part images stretched by the
// nine-slice rule or placed as they are, the built-in role images in the current
// colours, icons and background elements. Masks of kind 1 leave the transparent
// index undrawn; kinds 2, 4 and 8 blend by their coverage. Every drawing is cut by the
// canvas's clip and by the rectangle it is given.
#pragma once

#include <cstdint>

#include "ui/draw/canvas.h"
#include "ui/draw/geometry.h"
#include "ui/look/builtin_appearance_data.h"
#include "ui/look/part_image.h"

namespace tandrel {

// The corners copied as they are, the bands between them filled row by row (top and
// bottom) or column by column (left and right) with the image's pixel in column L or
// row T, the middle with the pixel (L, T).
void DrawPart(Canvas& canvas, const Rect& rect, const PartImage& image);

// The image unscaled with its top-left at (x, y), cut to the clip.
void DrawPartImage(Canvas& canvas, int32_t x, int32_t y, const PartImage& image);

// Moves colour-table entries of a role image to those of another state: entries
// from..from+count-1 become to..to+count-1. Up to four moves.
struct RoleShift {
  struct Move {
    uint8_t from, to, count;
  } moves[4] = {};
  int moveCount = 0;

  RoleShift& Add(uint8_t from, uint8_t to, uint8_t count = 1) {
    if (moveCount < 4) moves[moveCount++] = {from, to, count};
    return *this;
  }
  uint32_t Apply(uint32_t role) const;
};

// The image's layers in order, each in the current colour of its (shifted) entry;
// a layer whose entry shifts to 255 is left out.
void DrawRoleImage(Canvas& canvas, int32_t x, int32_t y, const RoleImage& image, const RoleShift& shift = {});

// Entries above 203 become 2; entry 2 is the tiled image of slot 1 when the parts
// section has one; otherwise the entry's colour.
void FillElement(Canvas& canvas, const Rect& rect, uint32_t entry);

// Icon numbers above 191, or an empty rectangle, draw nothing. Under 24 pixels wide
// or high the small image is used, else the large one (in the built-in set, the small
// one when there is no large one). The current appearance's icon comes first, then the
// built-in set; the image is centred in the rectangle.
void DrawIcon(uint32_t number, Canvas& canvas, const Rect& rect);

// Which image DrawIcon takes, for tests and layout: true for the large one.
bool IconUsesLargeImage(const Rect& rect);

// c over the canvas pixel at coverage alpha (0 to 255).
uint32_t BlendColour(uint32_t under, uint32_t over, uint32_t alpha);

}  // namespace tandrel
