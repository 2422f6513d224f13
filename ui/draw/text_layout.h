// Measuring text in a bitmap font: widths, fitting to a width, the character under
// a position, and where a line of wrapped text ends. Pure functions of the font's
// data. Text is bytes of Windows-1252; a carriage return separates lines and has no
// width. Each operation comes for a strike and for a font id.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/draw/bitmap_font.h"
#include "ui/draw/geometry.h"

namespace tandrel {

// Alignment flags of the drawing operations; without them text starts at the left
// and the top. Right wins over centred, bottom over middle.
constexpr uint32_t TextAlignRight = 0x04;
constexpr uint32_t TextAlignBottom = 0x08;
constexpr uint32_t TextAlignCentre = 0x10;
constexpr uint32_t TextAlignMiddle = 0x20;

struct TextFitResult {
  size_t count = 0;   // characters from the start
  int32_t width = 0;  // the sum of their advances
};

// Every text operation raises ErrInvalidValue for a null text with a length.

int32_t TextWidth(const FontStrike& strike, const uint8_t* text, size_t length);
int32_t TextWidth(uint32_t fontId, const uint8_t* text, size_t length);

// The longest start whose advances add up to at most the width.
TextFitResult TextFit(const FontStrike& strike, const uint8_t* text, size_t length, int32_t width);
TextFitResult TextFit(uint32_t fontId, const uint8_t* text, size_t length, int32_t width);

// The character boundary nearest to x: the fitted count, plus one when x reaches
// past half of the next character's advance.
size_t TextIndexAt(const FontStrike& strike, const uint8_t* text, size_t length, int32_t x);
size_t TextIndexAt(uint32_t fontId, const uint8_t* text, size_t length, int32_t x);

// The length of the first line of wrapped text: at least one character, ending just
// after the first carriage return, else after the last space or "/" that fits (or
// after the space that follows the fitting part), else at the widest fitting point.
size_t TextLineBreak(const FontStrike& strike, const uint8_t* text, size_t length, int32_t width);
size_t TextLineBreak(uint32_t fontId, const uint8_t* text, size_t length, int32_t width);

// The width a wrapped line shows: without the carriage return and spaces it ends in.
int32_t TextLineShownWidth(const FontStrike& strike, const uint8_t* line, size_t length);

// The height text wrapped to the rectangle's width needs: its lines times the line
// height.
int32_t MeasureWrapped(const FontStrike& strike, const Rect& rect, const uint8_t* text, size_t length);
int32_t MeasureWrapped(uint32_t fontId, const Rect& rect, const uint8_t* text, size_t length);

}  // namespace tandrel
