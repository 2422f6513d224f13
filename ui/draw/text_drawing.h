// Drawing text of a bitmap font into a canvas in its pen colour, cut by its clip:
// one line aligned in a rectangle, one line shortened with an ellipsis to fit, and
// wrapped lines. Coordinates are the canvas's origin coordinates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/draw/bitmap_font.h"
#include "ui/draw/canvas.h"
#include "ui/draw/geometry.h"
#include "ui/draw/text_layout.h"

namespace tandrel {

// Draws the glyphs from the pen position (x, top of the line) on, stopping once the
// pen reaches the clip's right edge; returns the pen position after the last glyph.
int64_t DrawGlyphRun(Canvas* canvas, const FontStrike& strike, int64_t x, int64_t top, const uint8_t* text,
                     size_t length);

// One line, not shortened, placed by the alignment flags (TextAlign...).
void DrawText(Canvas* canvas, const FontStrike& strike, const Rect& rect, const uint8_t* text, size_t length,
              uint32_t alignment);
void DrawText(Canvas* canvas, uint32_t fontId, const Rect& rect, const uint8_t* text, size_t length,
              uint32_t alignment);

// One line; when it is wider than the rectangle, as many characters as leave room
// for the ellipsis after them; nothing when not one character does.
void DrawTextTruncated(Canvas* canvas, const FontStrike& strike, const Rect& rect, const uint8_t* text,
                       size_t length, uint32_t alignment);
void DrawTextTruncated(Canvas* canvas, uint32_t fontId, const Rect& rect, const uint8_t* text, size_t length,
                       uint32_t alignment);

// Lines broken to the rectangle's width, stacked from its top, each aligned right
// (TextAlignRight), centred (TextAlignCentre) or left; only lines that meet the clip
// are drawn.
void DrawTextWrapped(Canvas* canvas, const FontStrike& strike, const Rect& rect, const uint8_t* text,
                     size_t length, uint32_t alignment);
void DrawTextWrapped(Canvas* canvas, uint32_t fontId, const Rect& rect, const uint8_t* text, size_t length,
                     uint32_t alignment);

}  // namespace tandrel
