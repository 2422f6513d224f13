/*
 * Draws short strings with a test font and checks which canvas pixels turn to ink. Most tests draw
 * twice: once through the call under test, and once with plain DrawText or on an unclipped canvas,
 * and then compare the two canvases. Alignment is checked first against worked coordinates,
 * because the truncation and wrapping tests rely on DrawText to build their expected canvases. The
 * fixture's strike has small fixed advances, so positions can be worked out by hand, while one
 * test goes through a built-in font id instead.
 */
#include "ui/draw/text_drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/error.h"
#include "tests/support/raised_code.h"
#include "tests/ui/draw/canvas_picture.h"
#include "tests/ui/draw/test_font.h"
#include "ui/draw/font_registry.h"

namespace tandrel {
namespace {

using testing::Ink;
using testing::LayoutStrike;
using testing::MakeTestFont;
using testing::Paper;
using testing::PaperCanvas;
using testing::Picture;
using testing::RaisedCode;

// The pointer is into the string's own storage. In calls such as Bytes("ab") the temporary string
// lives until the end of the full expression, so the pointer may be used in that call but must not
// be kept after it.
const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// The smallest rectangle holding every ink pixel (pixel coordinates).
Rect InkBounds(const Canvas* canvas) {
  // Starts inside out, so the first ink pixel replaces all four sides. A canvas without ink
  // returns these extreme values unchanged. Right and bottom are one past the last ink pixel.
  Rect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t y = 0; y < canvas->height; ++y)
    for (int32_t x = 0; x < canvas->width; ++x)
      if (CanvasPixelAt(canvas, x, y) == Ink) bounds = {std::min(bounds.left, x), std::min(bounds.top, y),
                                                         std::max(bounds.right, x + 1), std::max(bounds.bottom, y + 1)};
  return bounds;
}

// Letters advance 4 and ink a box from column 1 to 3 and row 1 to 6 of their cell;
// space 2; the ellipsis 6 (ink columns 1 to 5); ascent 8, line height 10.
class TextDrawing : public ::testing::Test {
 protected:
  // The font owns the strike that the next member refers to, so it has to be declared first.
  OwnedBitmapFont font = BitmapFontRead(MakeTestFont({LayoutStrike()}));
  const FontStrike& strike = font->faces[0].strikes[0];
};

// The two letters are 8 wide and the ascent is 8. In the rectangle from 10 to 50 across, right
// alignment therefore starts at 50 - 8 = 42.
TEST_F(TextDrawing, AlignmentPlacesTheLine) {
  struct Case {
    uint32_t alignment;
    int32_t x, top;
  } cases[] = {
      {0, 10, 10},
      {TextAlignRight, 42, 10},
      {TextAlignCentre, 26, 10},                      // (10 + 50 - 8) / 2
      {TextAlignBottom, 10, 32},                      // 40 - ascent
      {TextAlignMiddle, 10, 21},                      // (10 + 40 - 8) / 2
      {TextAlignRight | TextAlignCentre, 42, 10},     // right wins
      {TextAlignBottom | TextAlignMiddle | TextAlignCentre, 26, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    OwnedCanvas canvas = PaperCanvas(60, 50);
    DrawText(canvas.get(), strike, {10, 10, 50, 40}, Bytes("ab"), 2, c.alignment);
    // Ink starts one column and one row inside the first cell. The second letter's cell starts at
    // x + 4 and inks columns 5 to 7, so the exclusive right side is x + 8; the last ink row is 6,
    // so the bottom is top + 7.
    EXPECT_EQ(InkBounds(canvas.get()), (Rect{c.x + 1, c.top + 1, c.x + 8, c.top + 7}));
  }
  // Centring truncates toward zero: (-21 + 0 - 8) / 2 is -14.
  OwnedCanvas canvas = PaperCanvas(60, 20);
  // Moving the origin by 30 brings the negative coordinates onto the canvas, where InkBounds can
  // see them. The ink then starts at pixel 17; rounding -14.5 down instead of toward zero would
  // give 16.
  CanvasSetOrigin(canvas.get(), 30, 0);
  DrawText(canvas.get(), strike, {-21, 0, 0, 10}, Bytes("ab"), 2, TextAlignCentre);
  EXPECT_EQ(InkBounds(canvas.get()).left, 30 - 14 + 1);
}

TEST_F(TextDrawing, GlyphsInkInThePenColourOnly) {
  OwnedCanvas canvas = PaperCanvas(12, 10);
  DrawText(canvas.get(), strike, {0, 0, 12, 10}, Bytes("a\rb"), 3, 0);
  EXPECT_EQ(Picture(canvas.get()),
            "............\n"
            ".###.###....\n"
            ".###.###....\n"
            ".###.###....\n"
            ".###.###....\n"
            ".###.###....\n"
            ".###.###....\n"
            "............\n"
            "............\n"
            "............\n")
      << "the return between the letters takes no room";
  // Compares the colours themselves, so a blended shade at a glyph's edge would fail here.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      Colour c = CanvasPixelAt(canvas.get(), x, y);
      EXPECT_TRUE(c == Ink || c == Paper);
    }
}

// The text starts left of the canvas, at -6, and its 16 letters reach x = 58, so both canvases
// also cut it at their own edges.
TEST_F(TextDrawing, ClipCutsTextAndTheRunStopsAtItsRight) {
  const std::string text = "abcdefghijklmnop";
  OwnedCanvas whole = PaperCanvas(40, 14);
  DrawText(whole.get(), strike, {-6, 2, 100, 20}, Bytes(text), text.size(), 0);
  OwnedCanvas clipped = PaperCanvas(40, 14);
  // The clip runs through the glyphs. The letter at x = 2 keeps only its last ink column, 5, and
  // of the ink rows 3 to 8 only rows 4 and 5 remain.
  const Rect clip{5, 4, 23, 6};
  CanvasSetClip(clipped.get(), clip);
  DrawText(clipped.get(), strike, {-6, 2, 100, 20}, Bytes(text), text.size(), 0);
  // Inside the clip the pixels must equal those of the unclipped drawing, which shows that
  // clipping does not shift the letters. Outside it the paper must be untouched.
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 40; ++x) {
      Colour expected = RectContains(clip, {x, y}) ? CanvasPixelAt(whole.get(), x, y) : Paper;
      ASSERT_EQ(CanvasPixelAt(clipped.get(), x, y), expected) << x << "," << y;
    }
  // The clip set above still holds. From 0 the pen moves by 4 and first reaches the right edge,
  // 23, at 24; the whole text would have ended at 64.
  EXPECT_EQ(DrawGlyphRun(clipped.get(), strike, 0, 0, Bytes(text), text.size()), 24)
      << "the pen stops once it reaches the clip's right edge";
}

// The ellipsis is the single byte \x85 in this text encoding. When the text is too wide, the
// ellipsis's 6 is taken off the width first and letters fill what is left: in 10 there is room for
// one letter, 4 + 6.
TEST_F(TextDrawing, TruncatedTextEndsInTheEllipsisAndFits) {
  struct Case {
    const char* text;
    int32_t width;
    uint32_t alignment;
    const char* shown;  // what DrawText would draw at the same place; null for nothing
  } cases[] = {
      {"abcdefgh", 20, 0, "abc\x85"},             // 12 + 6 fits 20; "abcd" + 6 would not
      {"abcdefgh", 20, TextAlignRight, "abc\x85"},
      {"abcdefgh", 32, 0, "abcdefgh"},            // fits whole: no ellipsis
      {"abcdefgh", 10, 0, "a\x85"},
      {"abcdefgh", 5, 0, nullptr},                // narrower than the ellipsis: nothing
      {"ab", 6, 0, nullptr},                      // as wide as the ellipsis, no letter with it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    const Rect rect{2, 1, 2 + c.width, 11};
    OwnedCanvas canvas = PaperCanvas(40, 12);
    DrawTextTruncated(canvas.get(), strike, rect, Bytes(c.text), std::strlen(c.text), c.alignment);
    OwnedCanvas expected = PaperCanvas(40, 12);
    // With nothing to show, the expected canvas stays blank paper, so the comparison also proves
    // that nothing was drawn.
    if (c.shown) DrawText(expected.get(), strike, rect, Bytes(c.shown), std::strlen(c.shown), c.alignment);
    EXPECT_EQ(Picture(canvas.get()), Picture(expected.get()));
    if (c.shown) {
      EXPECT_LE(InkBounds(canvas.get()).right, rect.right);
    }
  }
}

TEST(TextDrawingBuiltin, TruncatedTitleFitsAndEndsInTheEllipsis) {
  const std::string title = "Tandrel - call with a rather long name";
  const Rect rect{3, 2, 3 + 90, 2 + 16};
  OwnedCanvas canvas = PaperCanvas(120, 20);
  DrawTextTruncated(canvas.get(), FontIdTitle, rect, Bytes(title), title.size(), 0);
  // The longest start that leaves room for the ellipsis, then the ellipsis.
  const FontStrike& strike = FontLookup(FontIdTitle);
  // Finds the cut independently of the drawing call, by fitting the title into the width less the
  // ellipsis's advance.
  size_t kept = TextFit(strike, Bytes(title), title.size(), 90 - strike.Advance(CharEllipsis)).count;
  // The title has to be really cut, with something left before the ellipsis, or the comparison
  // would not test truncation.
  ASSERT_GT(kept, 0u);
  ASSERT_LT(kept, title.size());
  std::string shown = title.substr(0, kept) + "\x85";
  EXPECT_LE(TextWidth(strike, Bytes(shown), shown.size()), 90);
  OwnedCanvas expected = PaperCanvas(120, 20);
  DrawText(expected.get(), FontIdTitle, rect, Bytes(shown), shown.size(), 0);
  EXPECT_EQ(Picture(canvas.get()), Picture(expected.get()));
  EXPECT_LE(InkBounds(canvas.get()).right, rect.right);
}

// The rectangle is 16 wide and "ab cd" needs 18, so each word gets its own line. Right alignment
// moves a line by 16 - 8 = 8, not by 6, because the space at its end is not counted.
TEST_F(TextDrawing, WrappedLinesStackAndAlign) {
  const std::string text = "ab cd ef";  // lines "ab ", "cd ", "ef", each showing 8 wide
  struct Case {
    uint32_t alignment;
    // The bottom flag leaves the lines at the top: the rectangle is 38 high and the lines take 30,
    // so honouring it would move them down by 8.
    int32_t offset;  // of each line from the rectangle's left
  } cases[] = {{0, 0}, {TextAlignRight, 8}, {TextAlignCentre, 4}, {TextAlignBottom, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    const Rect rect{3, 2, 19, 40};
    OwnedCanvas canvas = PaperCanvas(24, 36);
    DrawTextWrapped(canvas.get(), strike, rect, Bytes(text), text.size(), c.alignment);
    OwnedCanvas expected = PaperCanvas(24, 36);
    const char* lines[] = {"ab", "cd", "ef"};
    for (int i = 0; i < 3; ++i) {
      int32_t top = rect.top + 10 * i;
      // Places each line by hand with left alignment, so neither the wrapping nor the horizontal
      // alignment is used to check itself.
      DrawText(expected.get(), strike, {rect.left + c.offset, top, 100, top + 10}, Bytes(lines[i]), 2, 0);
    }
    EXPECT_EQ(Picture(canvas.get()), Picture(expected.get()));
  }
}

// At width 10 each pair of letters takes a line, at tops 0, 10, 20, 30 and 40. The clip's rows 13
// to 24 cut through the second and third lines, so partly visible lines have to be drawn too. The
// last ink row is 46, which gives the bottom of 47.
TEST_F(TextDrawing, WrappedTextDrawsOnlyLinesInTheClip) {
  const std::string text = "aa bb cc dd ee";
  const Rect rect{0, 0, 10, 100};
  OwnedCanvas whole = PaperCanvas(12, 60);
  DrawTextWrapped(whole.get(), strike, rect, Bytes(text), text.size(), 0);
  OwnedCanvas clipped = PaperCanvas(12, 60);
  CanvasSetClip(clipped.get(), {0, 13, 12, 25});
  DrawTextWrapped(clipped.get(), strike, rect, Bytes(text), text.size(), 0);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 12; ++x) {
      Colour expected = (y >= 13 && y < 25) ? CanvasPixelAt(whole.get(), x, y) : Paper;
      ASSERT_EQ(CanvasPixelAt(clipped.get(), x, y), expected) << x << "," << y;
    }
  EXPECT_EQ(InkBounds(whole.get()).bottom, 47) << "five lines";
}

TEST_F(TextDrawing, RefusesNullTextAndCanvas) {
  OwnedCanvas canvas = PaperCanvas(4, 4);
  EXPECT_EQ(RaisedCode([&] { DrawText(canvas.get(), strike, {0, 0, 4, 4}, nullptr, 2, 0); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { DrawTextWrapped(nullptr, strike, {0, 0, 4, 4}, Bytes("a"), 1, 0); }), ErrInvalidValue);
  // Null text is accepted when the length is 0. The call stands outside RaisedCode because it
  // should raise nothing.
  DrawText(canvas.get(), strike, {0, 0, 4, 4}, nullptr, 0, 0);
}

}  // namespace
}  // namespace tandrel
