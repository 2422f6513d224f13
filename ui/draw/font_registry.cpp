/*
 * Reads the built-in fonts once, on first use, and maps font ids to fixed strikes of them. The
 * metric functions go through FontLookup, which in turn draws on one shared registry that is not
 * changed after it is built.
 */
#include "ui/draw/font_registry.h"

#include "base/error.h"
#include "ui/draw/builtin_fonts_data.h"
#include "ui/draw/text_layout.h"

namespace tandrel {

namespace {

struct Registry {
  // Kept beside the strike pointers, which are resolved from these fonts.
  OwnedBitmapFont fonts[BuiltinFontCount];
  // Resolved once: the ids name only these.
  const FontStrike* regular;
  const FontStrike* second;
  const FontStrike* fixedSmall;
  const FontStrike* fixedLarge;
  const FontStrike* smallFixed;
};

const Registry& TheRegistry() {
  // The language runs this initialiser once even with concurrent callers; if an exception leaves
  // it, the next call tries again.
  static const Registry registry = [] {
    Registry r;
    // The order must match the BuiltinFont numbers, which index this array and the fonts.
    const std::span<const uint8_t> data[BuiltinFontCount] = {
        {BuiltinRegularFontData, BuiltinRegularFontDataLength},
        {BuiltinFixedFontData, BuiltinFixedFontDataLength},
        {BuiltinSecondFontData, BuiltinSecondFontDataLength},
        {BuiltinSmallFixedFontData, BuiltinSmallFixedFontDataLength},
    };
    for (uint32_t i = 0; i < BuiltinFontCount; ++i) r.fonts[i] = BitmapFontRead(data[i]);
    auto strike = [&](uint32_t font, uint32_t size) {
      return &FontFaceStrike(BitmapFontFace(*r.fonts[font], nullptr), size);
    };
    r.regular = strike(BuiltinFontRegular, 0);
    r.second = strike(BuiltinFontSecond, 0);
    r.fixedSmall = strike(BuiltinFontFixed, 12);
    r.fixedLarge = strike(BuiltinFontFixed, 15);
    r.smallFixed = strike(BuiltinFontSmallFixed, 12);
    return r;
  }();
  return registry;
}

}  // namespace

const BitmapFont& BuiltinFontData(uint32_t font) {
  // Rejected before the registry is touched, so a bad number loads nothing.
  if (font >= BuiltinFontCount) RaiseError(ErrInvalidValue);
  return *TheRegistry().fonts[font];
}

const FontStrike& FontLookup(uint32_t fontId) {
  const Registry& r = TheRegistry();
  switch (fontId) {
    case FontIdFixedLarge:
    case FontIdFixedLargeToo:
      return *r.fixedLarge;
    case FontIdFixedSmall:
    case FontIdFixedSmallToo:
      return *r.fixedSmall;
    case FontIdSecond:
      return *r.second;
    case FontIdSmallFixed:
      return *r.smallFixed;
    default:
      // Unlike BuiltinFontData, an unknown id is no error here.
      return *r.regular;
  }
}

int32_t FontAscent(uint32_t fontId) { return FontLookup(fontId).ascent; }

int32_t FontLineHeight(uint32_t fontId) { return FontLookup(fontId).LineHeight(); }

uint32_t FontDefaultAlignment(uint32_t fontId) { return fontId == FontIdRightAligned ? TextAlignRight : 0; }

}  // namespace tandrel
