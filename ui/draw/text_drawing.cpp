/*
 * Draws text one glyph at a time into a canvas's 32-bit pixels. The aligned, truncated and wrapped
 * forms measure the text, work out a left and a top, and pass through DrawGlyphRun, which adds the
 * canvas origin and hands visible glyphs to DrawGlyph for the exact clipping. Positions are
 * 64-bit, so a rectangle near the ends of the 32-bit range does not make the sums overflow. The
 * overloads with a font id look up the strike and forward to the ones that do the work.
 */
#include "ui/draw/text_drawing.h"

#include <algorithm>

#include "base/error.h"
#include "ui/draw/font_registry.h"

namespace tandrel {

namespace {

// Draws one glyph bitmap with its top-left at the pixel (x, y), cut by the clip.
void DrawGlyph(Canvas* canvas, const FontStrike& strike, const FontGlyph& glyph, int64_t x, int64_t y) {
  const Rect& clip = canvas->clip;
  // Rows and columns are cut before the loops, so the pixel writes need no test. With y 7, a glyph
  // 12 high and a clip from 10 to 15, rows 3 to 7 are left and land on pixel rows 10 to 14.
  int64_t firstRow = std::max<int64_t>(0, clip.top - y);
  int64_t endRow = std::min<int64_t>(glyph.height, clip.bottom - y);
  int64_t firstColumn = std::max<int64_t>(0, clip.left - x);
  int64_t endColumn = std::min<int64_t>(glyph.width, clip.right - x);
  if (firstRow >= endRow || firstColumn >= endColumn) return;
  const uint8_t* bits = FontGlyphBits(strike, glyph);
  // Each bitmap row is padded to whole bytes: a glyph 9 wide takes 2 bytes a row.
  size_t rowBytes = (glyph.width + 7) / 8;
  Colour pen = canvas->pen;
  for (int64_t row = firstRow; row < endRow; ++row) {
    const uint8_t* rowBits = bits + row * rowBytes;
    uint32_t* pixels = canvas->pixels + (y + row) * (canvas->rowBytes / 4);
    for (int64_t column = firstColumn; column < endColumn; ++column) {
      // The leftmost column is the highest bit: column 10 is tested in byte 1 with mask 0x20.
      // Clear bits leave the pixel as it was, so text has no background.
      if (rowBits[column >> 3] & (0x80 >> (column & 7))) pixels[x + column] = pen;
    }
  }
}

void CheckText(const uint8_t* text, size_t length) {
  if (!text && length) RaiseError(ErrInvalidValue);
}

// For a rectangle from 10 to 110 and a width of 40, right gives 70 and centred (10 + 110 - 40) / 2
// = 40. Text wider than the rectangle starts left of it in both cases.
int64_t AlignedLeft(const Rect& rect, int64_t width, uint32_t alignment) {
  if (alignment & TextAlignRight) return rect.right - width;
  if (alignment & TextAlignCentre) return (int64_t{rect.left} + rect.right - width) / 2;
  return rect.left;
}

// Only the ascent counts as the height, so with TextAlignBottom any glyph rows beyond the ascent
// fall below the rectangle.
int64_t AlignedTop(const Rect& rect, int64_t ascent, uint32_t alignment) {
  if (alignment & TextAlignBottom) return rect.bottom - ascent;
  if (alignment & TextAlignMiddle) return (int64_t{rect.top} + rect.bottom - ascent) / 2;
  return rect.top;
}

}  // namespace

int64_t DrawGlyphRun(Canvas* canvas, const FontStrike& strike, int64_t x, int64_t top, const uint8_t* text,
                     size_t length) {
  CanvasChecked(canvas);
  CheckText(text, length);
  // In pixel coordinates from here on.
  int64_t penX = x + canvas->origin.x;
  int64_t lineTop = top + canvas->origin.y;
  const Rect& clip = canvas->clip;
  // A coarse test for the whole line, allowing 255 of offset plus 255 of height below lineTop;
  // DrawGlyph does the exact cut.
  bool rowsVisible = lineTop < clip.bottom && lineTop + 255 + 255 > clip.top;
  // When this stops at the clip's right edge, the returned position is where the pen stopped, not
  // the end of the whole text.
  for (size_t i = 0; i < length && penX < clip.right; ++i) {
    const FontGlyph& glyph = strike.Glyph(text[i]);
    int64_t left = penX + glyph.xOffset;
    if (rowsVisible && left + glyph.width > clip.left) DrawGlyph(canvas, strike, glyph, left, lineTop + glyph.yOffset);
    // The pen moves on for skipped glyphs too, so later glyphs and the returned position stay
    // right.
    penX += glyph.advance;
  }
  return penX - canvas->origin.x;
}

void DrawText(Canvas* canvas, const FontStrike& strike, const Rect& rect, const uint8_t* text, size_t length,
              uint32_t alignment) {
  CanvasChecked(canvas);
  int32_t width = TextWidth(strike, text, length);
  DrawGlyphRun(canvas, strike, AlignedLeft(rect, width, alignment), AlignedTop(rect, strike.ascent, alignment), text,
               length);
}

void DrawTextTruncated(Canvas* canvas, const FontStrike& strike, const Rect& rect, const uint8_t* text,
                       size_t length, uint32_t alignment) {
  CanvasChecked(canvas);
  TextFitResult fit = TextFit(strike, text, length, RectWidth(rect));
  if (fit.count == length) {
    DrawText(canvas, strike, rect, text, length, alignment);
    return;
  }
  int32_t ellipsis = strike.Advance(CharEllipsis);
  // Gives up characters from the end until the ellipsis fits. With a width of 50 and every advance
  // 8, 6 characters fit (48) but leave only 2; dropping one leaves 10, and the ellipsis ends at
  // 48.
  while (fit.count > 0 && int64_t{RectWidth(rect)} - fit.width < ellipsis) {
    --fit.count;
    fit.width -= strike.Advance(text[fit.count]);
  }
  if (fit.count == 0) return;
  int64_t left = AlignedLeft(rect, int64_t{fit.width} + ellipsis, alignment);
  int64_t top = AlignedTop(rect, strike.ascent, alignment);
  // The ellipsis starts where this run's pen ended. If the run stopped at the clip's edge, the
  // ellipsis is outside the clip as well and is not drawn.
  int64_t after = DrawGlyphRun(canvas, strike, left, top, text, fit.count);
  DrawGlyphRun(canvas, strike, after, top, &CharEllipsis, 1);
}

void DrawTextWrapped(Canvas* canvas, const FontStrike& strike, const Rect& rect, const uint8_t* text,
                     size_t length, uint32_t alignment) {
  CanvasChecked(canvas);
  CheckText(text, length);
  // Line tops are in origin coordinates here, unlike the pixel coordinates that DrawGlyphRun
  // compares with canvas->clip.
  Rect clip = CanvasGetClip(canvas);
  int32_t lineHeight = strike.LineHeight();
  int64_t top = rect.top;
  // Lines above the clip are still broken, since each line's start depends on the one before.
  // TextLineBreak returns at least 1 here, so the loop ends.
  for (size_t at = 0; at < length && top < clip.bottom; top += lineHeight) {
    size_t line = TextLineBreak(strike, text + at, length - at, RectWidth(rect));
    if (top + lineHeight > clip.top) {
      // Trailing blanks are left out of the width but still passed to DrawGlyphRun, so
      // right-aligned words end at the rectangle's edge and their trailing spaces lie past it.
      int64_t shown = TextLineShownWidth(strike, text + at, line);
      int64_t left = rect.left;
      if (alignment & TextAlignRight) {
        left = rect.right - shown;
      } else if (alignment & TextAlignCentre) {
        left = rect.left + (int64_t{RectWidth(rect)} - shown) / 2;
      }
      DrawGlyphRun(canvas, strike, left, top, text + at, line);
    }
    at += line;
  }
}

void DrawText(Canvas* canvas, uint32_t fontId, const Rect& rect, const uint8_t* text, size_t length,
              uint32_t alignment) {
  DrawText(canvas, FontLookup(fontId), rect, text, length, alignment);
}
void DrawTextTruncated(Canvas* canvas, uint32_t fontId, const Rect& rect, const uint8_t* text, size_t length,
                       uint32_t alignment) {
  DrawTextTruncated(canvas, FontLookup(fontId), rect, text, length, alignment);
}
void DrawTextWrapped(Canvas* canvas, uint32_t fontId, const Rect& rect, const uint8_t* text, size_t length,
                     uint32_t alignment) {
  DrawTextWrapped(canvas, FontLookup(fontId), rect, text, length, alignment);
}

}  // namespace tandrel
