// Any bytes as a %FNT font: the reader must raise only its own errors and read
// nothing outside the bytes given; a font it accepts must measure and draw every
// code without reading outside its data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/byte_order.h"
#include "base/error.h"
#include "ui/draw/bitmap_font.h"
#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/draw/text_layout.h"

namespace {

using namespace tandrel;

void Check(bool condition) {
  if (!condition) std::abort();
}

void Exercise(const BitmapFont& font) {
  static const OwnedCanvas canvas = CanvasCreate(64, 24);
  uint8_t codes[256];
  for (int i = 0; i < 256; ++i) codes[i] = uint8_t(i);
  for (const FontFace& face : font.faces) {
    for (const FontStrike& strike : face.strikes) {
      Check(strike.Advance(CharReturn) == 0);
      for (int i = 0; i < 256; ++i) {
        const FontGlyph& glyph = strike.Glyph(uint8_t(i));
        size_t bytes = size_t(glyph.height) * ((glyph.width + 7) / 8);
        Check(glyph.bitmapOffset <= font.data.size() && bytes <= font.data.size() - glyph.bitmapOffset);
      }
      TextFit(strike, codes, 256, 300);
      TextLineBreak(strike, codes, 256, 40);
      for (int x = -8; x < 64; x += 8) DrawGlyphRun(canvas.get(), strike, x, -4, codes + (x + 8) * 3, 40);
      DrawTextWrapped(canvas.get(), strike, {0, 0, 30, 24}, codes, 256, TextAlignCentre);
    }
  }
  FontFaceStrike(BitmapFontFace(font, nullptr), 13);
}

}  // namespace

// The first input byte may put a valid magic and version in front of the rest and
// make the total size field claim exactly the bytes at hand, so that short runs get
// past the header at once. The font is copied into a block of its exact size, so the
// sanitizer sees any read past it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t mode = data[0];
  size_t length = size - 1;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[length ? length : 1]);
  std::memcpy(bytes.get(), data + 1, length);
  if ((mode & 1) && length >= 6) {
    WriteU32BE(bytes.get(), FontMagic);
    WriteU16BE(bytes.get() + 4, FontVersion);
  }
  if ((mode & 2) && length >= FontTotalSizeAt + 4) WriteU32BE(bytes.get() + FontTotalSizeAt, uint32_t(length));
  try {
    OwnedBitmapFont font = BitmapFontRead({bytes.get(), length});
    Check(font->data.size() <= length && !font->faces.empty());
    Exercise(*font);
  } catch (const SError& error) {
    Check(error.code == ErrDataCorrupt || error.code == ErrDataFormat || error.code == ErrDataVersion ||
          error.code == ErrMemFull);
  }
  return 0;
}
