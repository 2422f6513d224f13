/*
 * Checks the built-in fonts by font id: it measures text, inspects glyph records and draws single
 * glyphs on a Paper canvas. The expected sizes are fixed per id, and several ids give the same
 * numbers. The last test runs the generator tool and compares its output with the font data in the
 * source tree, so it depends on a built tool and on the fonts which that tool reads.
 */
#include "ui/draw/font_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "tests/sound/sound_test_tools.h"
#include "tests/support/raised_code.h"
#include "tests/ui/draw/canvas_picture.h"
#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/draw/text_layout.h"

namespace tandrel {
namespace {

using testing::Ink;
using testing::PaperCanvas;
using testing::RaisedCode;

int32_t Width(uint32_t id, std::string_view text) {
  return TextWidth(id, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(BuiltinFonts, MetricsPerFontId) {
  // Ids 0, 2, 3 and 999 measure like 100, 5 like 102 and 6 like 103. In every row a tab is four
  // spaces wide, such as 4 * 4 = 16 or 4 * 7 = 28.
  struct Case {
    uint32_t id;
    int32_t a, lowerA, space, digit, ascent, lineHeight, tab;
  } cases[] = {
      {100, 10, 9, 4, 9, 15, 16, 16}, {0, 10, 9, 4, 9, 15, 16, 16},   {2, 10, 9, 4, 9, 15, 16, 16},
      {3, 10, 9, 4, 9, 15, 16, 16},   {999, 10, 9, 4, 9, 15, 16, 16}, {101, 10, 8, 4, 8, 15, 16, 16},
      {5, 8, 8, 8, 8, 15, 16, 32},    {102, 8, 8, 8, 8, 15, 16, 32},  {6, 7, 7, 7, 7, 12, 13, 28},
      {103, 7, 7, 7, 7, 12, 13, 28},  {104, 6, 6, 6, 6, 12, 13, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Width(c.id, "A"), c.a);
    EXPECT_EQ(Width(c.id, "a"), c.lowerA);
    EXPECT_EQ(Width(c.id, " "), c.space);
    // The ten digits share one advance even in the proportional fonts, so a number keeps its width
    // when its digits change.
    for (char digit = '0'; digit <= '9'; ++digit) EXPECT_EQ(Width(c.id, std::string(1, digit)), c.digit) << digit;
    EXPECT_EQ(FontAscent(c.id), c.ascent);
    EXPECT_EQ(FontLineHeight(c.id), c.lineHeight);
    EXPECT_EQ(Width(c.id, "\t"), c.tab);
    EXPECT_EQ(Width(c.id, "\r"), 0);
  }
}

TEST(BuiltinFonts, FixedWidthFontsHaveOneAdvance) {
  for (uint32_t id : {5u, 6u, 104u}) {
    const FontStrike& strike = FontLookup(id);
    int32_t cell = strike.Advance('M');
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int code = 0; code < 256; ++code) {
      if (code == CharTab || code == CharReturn) continue;
      EXPECT_EQ(strike.Advance(uint8_t(code)), cell) << id << " code " << code;
    }
  }
}

TEST(BuiltinFonts, SpecialCodes) {
  for (uint32_t id : {100u, 101u, 5u, 6u, 104u}) {
    SCOPED_TRACE(id);
    const FontStrike& strike = FontLookup(id);
    const FontGlyph& substitute = strike.Glyph(0);
    // Pictures of their own: not the substitute, and with ink.
    for (int code : {0x10, 0x11, 0x12, 0x13, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x85}) {
      const FontGlyph& glyph = strike.Glyph(uint8_t(code));
      EXPECT_GT(glyph.height, 0) << code;
      // 0x10 may look like the substitute; fonts 100 and 101 are held to exactly that further
      // down.
      if (code != 0x10) {
        EXPECT_NE(glyph.bitmapOffset, substitute.bitmapOffset) << code;
      }
    }
    // Every other control code and 0x7F stand for the substitute glyph.
    for (int code : {0x01, 0x08, 0x0A, 0x0E, 0x14, 0x18, 0x7F, 0x81, 0x8D}) {
      EXPECT_EQ(strike.Glyph(uint8_t(code)).bitmapOffset, substitute.bitmapOffset) << code;
      EXPECT_EQ(strike.Advance(uint8_t(code)), substitute.advance) << code;
    }
    EXPECT_EQ(strike.Glyph(CharTab).height, 0) << "a tab is blank";
    if (id == 100 || id == 101) {
      const FontGlyph& emblem = strike.Glyph(0x10);
      // Glyph rows hold one bit per pixel and are padded to whole bytes, so a width of 9 takes 2
      // bytes a row. The bits themselves are compared because the two records may point at
      // separate copies.
      size_t bytes = size_t(emblem.height) * ((emblem.width + 7) / 8);
      EXPECT_TRUE(emblem.width == substitute.width && emblem.height == substitute.height &&
                  emblem.xOffset == substitute.xOffset && emblem.yOffset == substitute.yOffset &&
                  emblem.advance == substitute.advance &&
                  std::equal(FontGlyphBits(strike, emblem), FontGlyphBits(strike, emblem) + bytes,
                             FontGlyphBits(strike, substitute)))
          << "the emblem is the substitute glyph of the proportional fonts";
    }
  }
}

// Every glyph of every built-in strike, drawn alone, inks only its own cell: the
// advance wide and the line high.
TEST(BuiltinFonts, GlyphsInkOnlyTheirCell) {
  for (uint32_t id : {100u, 101u, 5u, 6u, 104u}) {
    const FontStrike& strike = FontLookup(id);
    for (int code = 0; code < 256; ++code) {
      uint8_t byte = uint8_t(code);
      // The text starts at (10, 5), which leaves a margin around the cell where stray ink shows.
      // An advance of 10 makes the cell run from x 10 up to, but not including, 20.
      OwnedCanvas canvas = PaperCanvas(40, 30);
      DrawText(canvas.get(), id, {10, 5, 40, 30}, &byte, 1, 0);
      Rect cell{10, 5, 10 + strike.Advance(byte), 5 + strike.LineHeight()};
      int inked = 0;
      for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
          if (CanvasPixelAt(canvas.get(), x, y) != Ink) continue;
          ++inked;
          ASSERT_TRUE(RectContains(cell, {x, y})) << "font " << id << " code " << code << " inks " << x << "," << y;
        }
      }
      if (code == CharReturn) {
        EXPECT_EQ(inked, 0) << "a return draws nothing";
      }
      // Only '!' to '~' are required to leave ink. A space may be blank, and the remaining codes
      // just have to stay in their cell.
      if (code > ' ' && code < 0x7F) {
        EXPECT_GT(inked, 0) << "font " << id << " code " << code;
      }
    }
  }
}

TEST(BuiltinFonts, DataIsOnlyTheFour) {
  // The count is one past the last valid index.
  EXPECT_EQ(RaisedCode([] { BuiltinFontData(BuiltinFontCount); }), ErrInvalidValue);
  EXPECT_EQ(BuiltinFontData(BuiltinFontFixed).faces[0].strikes.size(), 2u);
}

TEST(BuiltinFonts, CheckedInDataIsWhatTheToolMakes) {
  std::string tool = std::string(TANDREL_BINARY_DIR) + "/tools/make-builtin-fonts";
  ASSERT_EQ(access(tool.c_str(), X_OK), 0) << tool << " was not built";
  sound_test::TempFolder folder;
  std::string made = folder.PathOf("builtin_fonts_data.cpp");
  std::string log = folder.PathOf("tool.log");
  int status = sound_test::RunTool({tool, made}, log);
  // Status 2 has to be handled before the check for 0, or a machine without the source fonts would
  // fail instead of skipping.
  if (status == 2) GTEST_SKIP() << "a source font is not installed: " << sound_test::ReadLog(log);
  ASSERT_EQ(status, 0) << sound_test::ReadLog(log);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing the contents of both files.
  EXPECT_TRUE(sound_test::ReadBytes(made) ==
              sound_test::ReadBytes(std::string(TANDREL_SOURCE_DIR) + "/ui/draw/builtin_fonts_data.cpp"))
      << "ui/draw/builtin_fonts_data.cpp is out of date: run make-builtin-fonts on it";
}

}  // namespace
}  // namespace tandrel
