/*
 * Draws the same five lines of text in each listed font, dark on light and then light on dark, and
 * saves the canvas as a binary PPM. The canvas is sized up front from the number of fonts, and the
 * loop walks down it band by band with a running top. Only then is the output opened and the
 * pixels copied out row by row.
 */
#include "tools/make-builtin-fonts/font_sample.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ui/draw/canvas.h"
#include "ui/draw/font_registry.h"
#include "ui/draw/text_drawing.h"

namespace tandrel {

namespace {

// Windows-1252 text written in the source as UTF-8 would not be; bytes are spelled.
const char* const Lines[] = {
    "The quick brown fox jumps over the lazy dog. 0123456789",
    "SPHINX OF BLACK QUARTZ, JUDGE MY VOW! (a+b)*c = {x} [y] <z> @#$%&",
    "Call 192.168.0.12:10200 - Latency 120 ms, volume 100 %, \"guest\" 'login'",
    "\xC4\xD6\xDC \xE4\xF6\xFC \xDF \xE9\xE8\xEA \xE7 \xF1 \xE5 \xF8 \x80 \x85 \x93quotes\x94 \x96 \x97 \xA9 \xB0 \xB5",
    "Specials: \x10 emblem \x11 house \x12 check \x13 diamond \x19 \x1A \x1B \x1C \x1D \x1E \x1F | tab[\x09] | \x01\x7F\xFF",
};

constexpr uint32_t FontIds[] = {FontIdRegular, FontIdSecond, FontIdFixedLarge, FontIdFixedSmall, FontIdSmallFixed};

}  // namespace

bool WriteFontSample(const char* ppmPath) {
  // Two bands of 5 * 16 + 6 = 86 pixels make a block of 172. The 5 is the number of entries in
  // Lines and recurs in the fill and the step below, so they change together.
  const int32_t width = 640, blockHeight = 2 * 5 * 16 + 12;
  const int32_t height = blockHeight * int32_t(std::size(FontIds));
  OwnedCanvas canvas = CanvasCreate(width, height);
  int32_t top = 0;
  for (uint32_t id : FontIds) {
    // Dark text on light, then light text on the dark window background.
    for (int scheme = 0; scheme < 2; ++scheme) {
      int32_t lineHeight = FontLineHeight(id);
      int32_t blockTop = top;
      CanvasSetColour(canvas.get(), scheme == 0 ? 0xF4F4F4 : 0x333333);
      CanvasFillRect(canvas.get(), {0, blockTop, width, blockTop + 5 * 16 + 6});
      CanvasSetColour(canvas.get(), scheme == 0 ? 0x202020 : 0xE8E8E8);
      // At a line height of 16 the text ends at 3 + 80 = 83, inside the band's 86.
      int32_t y = blockTop + 3;
      for (const char* line : Lines) {
        DrawText(canvas.get(), id, {6, y, width, y + lineHeight}, reinterpret_cast<const uint8_t*>(line),
                 std::strlen(line), 0);
        y += lineHeight;
      }
      top += 5 * 16 + 6;
    }
  }
  FILE* file = std::fopen(ppmPath, "wb");
  if (!file) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      Colour c = CanvasPixelAt(canvas.get(), x, y);
      unsigned char rgb[3] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
      std::fwrite(rgb, 1, 3, file);
    }
  }
  // fclose flushes what is still buffered, so a write failing at that point also returns false.
  return std::fclose(file) == 0;
}

}  // namespace tandrel
