/*
 * Measures text by adding up glyph advances and decides where wrapped lines end. TextFit is the
 * base: TextIndexAt rounds its result to the nearer boundary, and TextLineBreak moves it to a
 * suitable break. MeasureWrapped walks the text with the same TextLineBreak that the wrapped
 * drawing uses, so both must keep to its rules for the measured height to match the drawn lines.
 */
#include "ui/draw/text_layout.h"

#include <algorithm>
#include <cstdint>

#include "base/error.h"
#include "ui/draw/font_registry.h"

namespace tandrel {

namespace {

void CheckText(const uint8_t* text, size_t length) {
  if (!text && length) RaiseError(ErrInvalidValue);
}

}  // namespace

int32_t TextWidth(const FontStrike& strike, const uint8_t* text, size_t length) {
  CheckText(text, length);
  // At most 255 per byte: a text of 8 million bytes would be needed to overflow.
  int64_t width = 0;
  for (size_t i = 0; i < length; ++i) width += strike.Advance(text[i]);
  return static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
}

TextFitResult TextFit(const FontStrike& strike, const uint8_t* text, size_t length, int32_t width) {
  CheckText(text, length);
  TextFitResult fit;
  for (; fit.count < length; ++fit.count) {
    int32_t advance = strike.Advance(text[fit.count]);
    // An exact fit counts. The sum is compared in 64 bits, so fit.width never exceeds the given
    // width and cannot overflow.
    if (int64_t{fit.width} + advance > width) break;
    fit.width += advance;
  }
  return fit;
}

size_t TextIndexAt(const FontStrike& strike, const uint8_t* text, size_t length, int32_t x) {
  TextFitResult fit = TextFit(strike, text, length, x);
  // Doubling avoids rounding a half. With advances of 8, x = 20 fits 2 characters (16), and 2 * 4
  // is not above 8, so the result is 2; x = 21 gives 10 and the result 3.
  if (fit.count < length && 2 * (int64_t{x} - fit.width) > strike.Advance(text[fit.count])) return fit.count + 1;
  return fit.count;
}

size_t TextLineBreak(const FontStrike& strike, const uint8_t* text, size_t length, int32_t width) {
  CheckText(text, length);
  if (length == 0) return 0;
  size_t fitted = TextFit(strike, text, length, width).count;
  if (fitted == 0) return 1;  // always make progress
  // A return takes no width, so the fitting part can run past one. This search comes before the
  // whole-text test because a return ends the line even when everything fits.
  for (size_t i = 0; i < fitted; ++i) {
    if (text[i] == CharReturn) return i + 1;
  }
  if (fitted == length) return length;
  // A space just past the fitting part ends this line too: the next line does not
  // begin with a blank.
  if (text[fitted] == ' ') return fitted + 1;
  // Searching backwards finds the last break, and the space or "/" stays on this line: if "and/o"
  // fits of "and/or not", the result is 4 and the next line starts at "or".
  for (size_t i = fitted; i > 0; --i) {
    if (text[i - 1] == ' ' || text[i - 1] == '/') return i;
  }
  // No place to break: the word itself is split at the width.
  return fitted;
}

int32_t TextLineShownWidth(const FontStrike& strike, const uint8_t* line, size_t length) {
  CheckText(line, length);
  while (length > 0 && (line[length - 1] == CharReturn || line[length - 1] == ' ')) --length;
  return TextWidth(strike, line, length);
}

int32_t MeasureWrapped(const FontStrike& strike, const Rect& rect, const uint8_t* text, size_t length) {
  CheckText(text, length);
  int64_t lines = 0;
  // Empty text has no lines, and a return at the very end adds no blank line after it.
  for (size_t at = 0; at < length; ++lines) at += TextLineBreak(strike, text + at, length - at, RectWidth(rect));
  return static_cast<int32_t>(std::min<int64_t>(lines * strike.LineHeight(), INT32_MAX));
}

int32_t TextWidth(uint32_t fontId, const uint8_t* text, size_t length) {
  return TextWidth(FontLookup(fontId), text, length);
}
TextFitResult TextFit(uint32_t fontId, const uint8_t* text, size_t length, int32_t width) {
  return TextFit(FontLookup(fontId), text, length, width);
}
size_t TextIndexAt(uint32_t fontId, const uint8_t* text, size_t length, int32_t x) {
  return TextIndexAt(FontLookup(fontId), text, length, x);
}
size_t TextLineBreak(uint32_t fontId, const uint8_t* text, size_t length, int32_t width) {
  return TextLineBreak(FontLookup(fontId), text, length, width);
}
int32_t MeasureWrapped(uint32_t fontId, const Rect& rect, const uint8_t* text, size_t length) {
  return MeasureWrapped(FontLookup(fontId), rect, text, length);
}

}  // namespace tandrel
