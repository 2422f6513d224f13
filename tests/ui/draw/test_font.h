// Small %FNT files written by the tests: one face, strikes of solid-box glyphs whose
// sizes and offsets the test chooses, so layout and drawing can be checked against
// simple numbers and every field can be broken on purpose.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "ui/draw/bitmap_font.h"

namespace tandrel::testing {

struct TestGlyph {
  uint8_t advance = 0;
  uint8_t width = 0, height = 0, xOffset = 0, yOffset = 0;
};

struct TestStrike {
  uint8_t size = 10;
  uint8_t ascent = 8, descent = 2;
  uint16_t lastCode = 127;
  std::map<int, TestGlyph> glyphs;  // codes not given have advance 0 and no bitmap
};

// The byte positions of what the tests break.
struct TestFontLayout {
  size_t sizeListAt = 0;
  std::vector<size_t> strikeAt;
  std::vector<size_t> bitmapsAt;  // of the first strike, by code
};

inline std::vector<uint8_t> MakeTestFont(const std::vector<TestStrike>& strikes, TestFontLayout* layout = nullptr) {
  TestFontLayout where;
  std::vector<uint8_t> file(FontFaceTableAt + FontFaceEntryBytes, 0);
  WriteU32BE(&file[0], FontMagic);
  WriteU16BE(&file[4], FontVersion);
  file[FontShortNameAt] = 3;
  file[FontShortNameAt + 1] = 't';
  file[FontShortNameAt + 2] = 's';
  file[FontShortNameAt + 3] = 't';
  file[FontFaceCountAt] = 1;
  where.sizeListAt = file.size();
  WriteU32BE(&file[FontFaceTableAt], uint32_t(where.sizeListAt));
  file[FontFaceTableAt + 5] = uint8_t(strikes.size());
  file.resize(file.size() + strikes.size() * FontSizeEntryBytes, 0);
  for (size_t s = 0; s < strikes.size(); ++s) {
    const TestStrike& strike = strikes[s];
    size_t strikeAt = file.size();
    where.strikeAt.push_back(strikeAt);
    file[where.sizeListAt + s * FontSizeEntryBytes + 3] = strike.size;
    WriteU32BE(&file[where.sizeListAt + s * FontSizeEntryBytes + 4], uint32_t(strikeAt));
    file.resize(strikeAt + FontStrikeHeaderBytes + (size_t(strike.lastCode) + 1) * FontGlyphRecordBytes, 0);
    file[strikeAt] = strike.ascent;
    file[strikeAt + 1] = strike.descent;
    WriteU16BE(&file[strikeAt + FontStrikeLastCodeAt], strike.lastCode);
    for (const auto& [code, glyph] : strike.glyphs) {
      size_t bitmapAt = file.size();
      size_t rowBytes = (glyph.width + 7) / 8;
      file.resize(bitmapAt + rowBytes * glyph.height, 0);
      for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x) file[bitmapAt + y * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
      size_t record = strikeAt + FontStrikeHeaderBytes + size_t(code) * FontGlyphRecordBytes;
      WriteU32BE(&file[record], uint32_t(bitmapAt));
      file[record + 4] = glyph.width;
      file[record + 5] = glyph.height;
      file[record + 6] = glyph.xOffset;
      file[record + 7] = glyph.yOffset;
      file[record + 8] = glyph.advance;
      if (s == 0) {
        if (where.bitmapsAt.size() <= size_t(code)) where.bitmapsAt.resize(code + 1, 0);
        where.bitmapsAt[code] = bitmapAt;
      }
    }
  }
  WriteU32BE(&file[FontTotalSizeAt], uint32_t(file.size()));
  if (layout) *layout = where;
  return file;
}

// A strike for layout: glyph 0 advance 5; 'a'..'z' advance 4, ' ' 2, '/' 3, 'W' 9,
// the ellipsis 6 (only with lastCode at least 0x85); each glyph a box one pixel in
// from its left, from row 1 to its baseline at row 7.
inline TestStrike LayoutStrike(uint16_t lastCode = 255) {
  TestStrike strike;
  strike.lastCode = lastCode;
  auto box = [](uint8_t advance) {
    return TestGlyph{advance, uint8_t(advance > 1 ? advance - 1 : 1), 6, uint8_t(advance > 1 ? 1 : 0), 1};
  };
  strike.glyphs[0] = box(5);
  for (int c = 'a'; c <= 'z'; ++c) strike.glyphs[c] = box(4);
  strike.glyphs[' '] = TestGlyph{2, 0, 0, 0, 0};
  strike.glyphs['/'] = box(3);
  strike.glyphs['W'] = box(9);
  if (lastCode >= CharEllipsis) strike.glyphs[CharEllipsis] = box(6);
  return strike;
}

}  // namespace tandrel::testing
