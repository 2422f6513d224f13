/*
 * Builds small font files in memory, reads them with BitmapFontRead and checks the faces, strikes
 * and glyphs that come back. LayoutStrike supplies the expected numbers: glyph 0 advances 5,
 * lowercase letters 4 and 'W' 9, with an ascent of 8 and a descent of 2. Tests that need something
 * else change the strike before the file is made or patch single bytes afterwards, at positions
 * that MakeTestFont reports.
 */
#include "ui/draw/bitmap_font.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/byte_order.h"
#include "base/error.h"
#include "base/pstring.h"
#include "tests/support/raised_code.h"
#include "tests/ui/draw/test_font.h"

namespace tandrel {
namespace {

using testing::LayoutStrike;
using testing::MakeTestFont;
using testing::RaisedCode;
using testing::TestFontLayout;
using testing::TestStrike;

TEST(BitmapFont, ReadsStrikesAndSubstitutes) {
  TestStrike small = LayoutStrike(0x7A);  // up to 'z'
  small.glyphs[CharReturn] = {7, 2, 2, 0, 0};  // a return never draws, whatever it claims
  TestStrike large = LayoutStrike();
  large.size = 14;
  large.ascent = 12;
  // MakeTestFont writes the total size before the padding is added, which lets the reader tell the
  // font's end from the end of the buffer.
  std::vector<uint8_t> bytes = MakeTestFont({small, large});
  bytes.resize(bytes.size() + 10, 0xEE);  // bytes past the total size are not the font's
  OwnedBitmapFont font = BitmapFontRead(bytes);
  ASSERT_EQ(font->faces.size(), 1u);
  EXPECT_EQ(font->data.size(), bytes.size() - 10);
  EXPECT_EQ(PStringView(font->shortName.data()), "tst");
  const FontFace& face = BitmapFontFace(*font, nullptr);
  ASSERT_EQ(face.strikes.size(), 2u);
  const FontStrike& strike = face.strikes[0];
  EXPECT_EQ(strike.ascent, 8);
  EXPECT_EQ(strike.LineHeight(), 10);
  EXPECT_EQ(strike.Advance('a'), 4);
  EXPECT_EQ(strike.Advance('W'), 9);
  // Codes without a usable glyph fall back to glyph 0, hence the advance of 5. '{' is 0x7B, one
  // past this strike's last code 0x7A, while 'A' has a record that was left all zero.
  struct Substituted {
    uint8_t code;
    const char* why;
  } substituted[] = {{'{', "above the last code"}, {0xFF, "above the last code"}, {1, "no advance"},
                     {'A', "no advance"},          {0x7F, "no advance"}};
  for (const Substituted& s : substituted) {
    SCOPED_TRACE(s.why);
    EXPECT_EQ(strike.Advance(s.code), 5) << int(s.code);
    EXPECT_EQ(strike.Glyph(s.code).bitmapOffset, strike.Glyph(0).bitmapOffset);
  }
  EXPECT_EQ(strike.Advance(CharReturn), 0);
  EXPECT_EQ(strike.Glyph(CharReturn).height, 0) << "a return draws nothing";
}

TEST(BitmapFont, SizeLookupTakesTheFirstLargeEnough) {
  TestStrike twelve = LayoutStrike(), fifteen = LayoutStrike();
  twelve.size = 12;
  fifteen.size = 15;
  fifteen.ascent = 15;
  OwnedBitmapFont font = BitmapFontRead(MakeTestFont({twelve, fifteen}));
  const FontFace& face = font->faces[0];
  // The first strike at least as large as the request wins: 13 passes over 12 and gets 15. When
  // none is large enough the last one is used, so 20 also gets 15.
  struct Case {
    uint32_t asked, got;
  } cases[] = {{0, 12}, {12, 12}, {13, 15}, {15, 15}, {20, 15}};
  for (const Case& c : cases) EXPECT_EQ(FontFaceStrike(face, c.asked).size, c.got) << c.asked;
}

TEST(BitmapFont, FaceByNameFallsBackToTheFirst) {
  std::vector<uint8_t> bytes = MakeTestFont({LayoutStrike()});
  // The name is a count byte of 2 followed by its two letters. MakeTestFont leaves it empty, so it
  // is patched in before the font is read.
  bytes[FontFaceTableAt + FontFaceNameAt] = 2;
  bytes[FontFaceTableAt + FontFaceNameAt + 1] = 'h';
  bytes[FontFaceTableAt + FontFaceNameAt + 2] = 'i';
  OwnedBitmapFont font = BitmapFontRead(bytes);
  const uint8_t hi[] = {2, 'h', 'i'}, other[] = {2, 'h', 'o'};
  EXPECT_EQ(&BitmapFontFace(*font, hi), &font->faces[0]);
  EXPECT_EQ(&BitmapFontFace(*font, other), &font->faces[0]);
}

// Each case breaks one field of a good font; all are refused with their error and
// none is read past the end (the sanitizer build checks that).
TEST(BitmapFont, BadFilesAreRefused) {
  TestFontLayout layout;
  // With a last code of 0x85 the ellipsis is the last bitmap written: 5 pixels wide and 6 rows
  // high, so 6 bytes at the very end of the file. Taking one byte off the total size cuts into it.
  const std::vector<uint8_t> good = MakeTestFont({LayoutStrike(), [] {
                                                    TestStrike s = LayoutStrike(0x85);
                                                    s.size = 20;
                                                    return s;
                                                  }()},
                                                 &layout);
  // If the unbroken font were already refused as corrupt, most cases below would pass whatever
  // they changed.
  ASSERT_NE(RaisedCode([&] { BitmapFontRead(good); }), ErrDataCorrupt);
  const size_t strike = layout.strikeAt[0];
  // Start of the record of 'a' in the first strike: the bitmap offset in bytes 0 to 3, the width
  // in byte 4 and the height in byte 5. A glyph of 255 by 255 asks for 32 * 255 = 8160 bytes.
  const size_t record = strike + FontStrikeHeaderBytes + 'a' * FontGlyphRecordBytes;
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> breakIt;
    ErrorCode error;
  } cases[] = {
      {"other magic", [](auto& b) { b[0] = 'X'; }, ErrDataFormat},
      {"version 2", [](auto& b) { WriteU16BE(&b[4], 2); }, ErrDataVersion},
      {"shorter than a header", [](auto& b) { b.resize(40); }, ErrDataCorrupt},
      {"total size beyond the bytes", [](auto& b) { WriteU32BE(&b[FontTotalSizeAt], uint32_t(b.size() + 1)); },
       ErrDataCorrupt},
      {"cut short", [](auto& b) { b.resize(b.size() - 1); }, ErrDataCorrupt},
      {"total size cuts the last bitmap",
       [](auto& b) { WriteU32BE(&b[FontTotalSizeAt], uint32_t(b.size() - 1)); }, ErrDataCorrupt},
      {"no faces", [](auto& b) { b[FontFaceCountAt] = 0; }, ErrDataCorrupt},
      {"face table beyond the end", [](auto& b) { b[FontFaceCountAt] = 255; }, ErrDataCorrupt},
      {"short name too long", [](auto& b) { b[FontShortNameAt] = 32; }, ErrDataCorrupt},
      {"face name too long", [](auto& b) { b[FontFaceTableAt + FontFaceNameAt] = 200; }, ErrDataCorrupt},
      {"no sizes", [](auto& b) { b[FontFaceTableAt + 5] = 0; }, ErrDataCorrupt},
      {"size list beyond the end", [](auto& b) { WriteU32BE(&b[FontFaceTableAt], 0xFFFFFFF0); }, ErrDataCorrupt},
      {"sizes out of order", [&](auto& b) { b[layout.sizeListAt + 3] = 30; }, ErrDataCorrupt},
      {"strike beyond the end",
       [&](auto& b) { WriteU32BE(&b[layout.sizeListAt + 4], uint32_t(b.size() - 8)); }, ErrDataCorrupt},
      {"more glyph records than bytes", [&](auto& b) { WriteU16BE(&b[strike + FontStrikeLastCodeAt], 0xFFFF); },
       ErrDataCorrupt},
      {"bitmap beyond the end", [&](auto& b) { WriteU32BE(&b[record], uint32_t(b.size() - 2)); }, ErrDataCorrupt},
      {"bitmap offset wraps", [&](auto& b) { WriteU32BE(&b[record], 0xFFFFFFFF); }, ErrDataCorrupt},
      {"bitmap taller than the bytes", [&](auto& b) { b[record + 5] = 255; b[record + 4] = 255; }, ErrDataCorrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case edits its own copy, so breakages do not add up and the positions in layout stay
    // valid.
    std::vector<uint8_t> bytes = good;
    c.breakIt(bytes);
    // An exact-size copy, so reading one byte too far is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    EXPECT_EQ(RaisedCode([&] { BitmapFontRead({exact.get(), bytes.size()}); }), c.error);
  }
}

}  // namespace
}  // namespace tandrel
