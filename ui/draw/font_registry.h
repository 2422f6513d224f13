// The four built-in fonts and the font ids every text operation takes: a small
// number that names a font and a size. Ids without a meaning of their own give the
// default font, the regular font at its smallest size.
#pragma once

#include <cstdint>

#include "ui/draw/bitmap_font.h"

namespace tandrel {

enum FontId : uint32_t {
  FontIdTitle = 2,          // window titles: the default font
  FontIdRightAligned = 3,   // the default font, wrapped text aligned right
  FontIdFixedLarge = 5,     // also 102
  FontIdFixedSmall = 6,     // also 103
  FontIdRegular = 100,
  FontIdSecond = 101,
  FontIdFixedLargeToo = 102,
  FontIdFixedSmallToo = 103,
  FontIdSmallFixed = 104,
};

enum BuiltinFont : uint32_t {
  BuiltinFontRegular = 0,
  BuiltinFontFixed = 1,
  BuiltinFontSecond = 2,
  BuiltinFontSmallFixed = 3,
  BuiltinFontCount = 4,
};

// A built-in font, read and checked on first use. Raises ErrInvalidValue for another
// number.
const BitmapFont& BuiltinFontData(uint32_t font);

// The strike a font id names.
const FontStrike& FontLookup(uint32_t fontId);
int32_t FontAscent(uint32_t fontId);
// Ascent plus descent.
int32_t FontLineHeight(uint32_t fontId);
// The alignment wrapped text of this id takes by default (TextAlignRight for id 3).
uint32_t FontDefaultAlignment(uint32_t fontId);

}  // namespace tandrel
