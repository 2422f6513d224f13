/*
 * Checks the arithmetic of text layout without drawing: widths, how much text fits, the character
 * boundary nearest to a position, line breaks and wrapped heights. The fixture supplies a strike
 * with small known advances and thin wrappers that pass a string's bytes and length together. The
 * expected values are sums of those advances, and the last test repeats the calls with font ids in
 * place of a strike.
 */
#include "ui/draw/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "tests/support/raised_code.h"
#include "tests/ui/draw/test_font.h"
#include "ui/draw/font_registry.h"

namespace tandrel {
namespace {

using testing::LayoutStrike;
using testing::MakeTestFont;
using testing::RaisedCode;

// Advances: letters 4, space 2, '/' 3, 'W' 9, return 0, anything else 5.
class TextLayout : public ::testing::Test {
 protected:
  // Owns the data behind the strike reference below, so it must be declared before it.
  OwnedBitmapFont font = BitmapFontRead(MakeTestFont({LayoutStrike()}));
  const FontStrike& strike = font->faces[0].strikes[0];

  static const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }
  int32_t Width(const std::string& text) const { return TextWidth(strike, Bytes(text), text.size()); }
  TextFitResult Fit(const std::string& text, int32_t width) const {
    return TextFit(strike, Bytes(text), text.size(), width);
  }
  size_t Break(const std::string& text, int32_t width) const {
    return TextLineBreak(strike, Bytes(text), text.size(), width);
  }
  // The lines of the text wrapped to the width.
  std::vector<std::string> Lines(const std::string& text, int32_t width) const {
    // Wraps as a caller would, by asking for one break at a time on the remaining text. Each
    // length includes the space or return that ends the line, so the lines joined together give
    // the text back. The loop ends only if a break in text that is not empty is at least 1, even
    // where the first character is too wide.
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      size_t length = Break(text.substr(at), width);
      lines.push_back(text.substr(at, length));
      at += length;
    }
    return lines;
  }
};

TEST_F(TextLayout, WidthIsTheSumOfAdvances) {
  EXPECT_EQ(Width(""), 0);
  EXPECT_EQ(Width("ab c"), 4 + 4 + 2 + 4);
  EXPECT_EQ(Width("a\rb"), 8) << "a return has no width";
  // The capital A has no glyph of its own here either, so all four codes count as the substitute:
  // 4 * 5 = 20.
  EXPECT_EQ(Width("A\x01\x7F\xFF"), 20) << "codes without glyphs measure as the substitute";
  EXPECT_EQ(TextWidth(strike, nullptr, 0), 0);
  // Null is an error only with a length above 0; the line before measures it as 0.
  EXPECT_EQ(RaisedCode([&] { TextWidth(strike, nullptr, 3); }), ErrInvalidValue);
}

// Counting stops at the first character that does not fit. For "Wa" in 8 the W needs 9, so the
// count is 0 although the "a" alone would fit. A return adds no width and is still taken when the
// width is used up.
TEST_F(TextLayout, FitCountsWhatAddsUpToTheWidth) {
  struct Case {
    const char* text;
    int32_t width;
    size_t count;
    int32_t total;
  } cases[] = {
      {"abc", 12, 3, 12}, {"abc", 11, 2, 8}, {"abc", 0, 0, 0},   {"abc", -5, 0, 0},
      {"a\rb", 4, 2, 4},  {"", 10, 0, 0},    {"Wa", 8, 0, 0},    {"aW", 100, 2, 13},
  };
  for (const Case& c : cases) {
    TextFitResult fit = Fit(c.text, c.width);
    EXPECT_EQ(fit.count, c.count) << c.text << " in " << c.width;
    EXPECT_EQ(fit.width, c.total) << c.text << " in " << c.width;
  }
}

// A position exactly halfway goes to the left boundary: 2 lies midway between 0 and 4 and gives 0,
// and 15 between 13 and 17 gives 2. The middle of the W is 8.5, so 8 stays at 1 and 9 goes to 2.
// Positions outside the text give the first or last boundary.
TEST_F(TextLayout, IndexAtRoundsToTheNearerBoundary) {
  const std::string text = "aWa";  // boundaries at 0, 4, 13, 17
  struct Case {
    int32_t x;
    size_t index;
  } cases[] = {{-3, 0}, {0, 0}, {2, 0}, {3, 1}, {4, 1}, {8, 1}, {9, 2}, {15, 2}, {16, 3}, {17, 3}, {90, 3}};
  for (const Case& c : cases) EXPECT_EQ(TextIndexAt(strike, Bytes(text), text.size(), c.x), c.index) << c.x;
}

// For the slashes, "home/" is 4 * 4 + 3 = 19 wide. Two such pieces make 38 and share a line of 40
// but not one of 30, where the break goes back to the first slash.
TEST_F(TextLayout, LineBreaks) {
  struct Case {
    const char* text;
    int32_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"ab cd", 100, {"ab cd"}},
      {"ab cd ef", 16, {"ab ", "cd ", "ef"}},                  // back to the last space
      {"ab cd", 8, {"ab ", "cd"}},                             // the space after the fit ends the line
      {"abcdefgh", 12, {"abc", "def", "gh"}},                  // no space: at the widest fitting point
      {"W", 4, {"W"}},                                         // too wide alone: still a line
      {"aWa", 4, {"a", "W", "a"}},
      {"ab\rcd", 100, {"ab\r", "cd"}},                         // a return ends the line
      {"a\r\rb", 100, {"a\r", "\r", "b"}},
      {"home/user/sounds/ring", 40, {"home/user/", "sounds/", "ring"}},  // just after a slash
      {"home/user/sounds/ring", 30, {"home/", "user/", "sounds/", "ring"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Lines(c.text, c.width), c.lines) << "width " << c.width;
  }
  // Only text that is not empty must yield a line; here there is nothing to take.
  EXPECT_EQ(Break("", 10), 0u);
}

// The width is right less left, so the second rectangle gives 100, and only the return breaks the
// line there. The rectangles are 0 high, which does not limit the result.
TEST_F(TextLayout, WrappedHeightCountsLines) {
  const std::string text = "ab cd ef\rgh";
  EXPECT_EQ(MeasureWrapped(strike, {0, 0, 16, 0}, Bytes(text), text.size()), 4 * 10);  // "ab ", "cd ", "ef\r", "gh"
  EXPECT_EQ(MeasureWrapped(strike, {5, 0, 105, 0}, Bytes(text), text.size()), 2 * 10);
  EXPECT_EQ(MeasureWrapped(strike, {0, 0, 16, 0}, Bytes(text), 0), 0);
}

// Two spaces and the return at the end are dropped, leaving the two letters' 8. A space at the
// start still counts: 2 + 4 = 6.
TEST_F(TextLayout, ShownWidthLeavesOutTrailingBlanks) {
  EXPECT_EQ(TextLineShownWidth(strike, Bytes("ab  \r"), 5), 8);
  EXPECT_EQ(TextLineShownWidth(strike, Bytes(" a"), 2), 6);
}

TEST(TextLayoutById, FontIdsMeasureWithTheirStrike) {
  // The array also holds a terminator, so the calls pass 4 rather than its size.
  const uint8_t text[] = "0123";
  EXPECT_EQ(TextWidth(FontIdFixedSmall, text, 4), 28);
  EXPECT_EQ(TextFit(FontIdSmallFixed, text, 4, 13).count, 2u);
  EXPECT_EQ(TextIndexAt(FontIdFixedLarge, text, 4, 13), 2u);
  EXPECT_EQ(TextLineBreak(FontIdRegular, text, 4, 18), 2u);
  // Two digits go on a line of 18, as the break above shows, so four digits make two lines, of 16
  // each.
  EXPECT_EQ(MeasureWrapped(FontIdRegular, {0, 0, 18, 0}, text, 4), 32);
  EXPECT_EQ(FontDefaultAlignment(3), TextAlignRight);
  EXPECT_EQ(FontDefaultAlignment(2), 0u);
}

}  // namespace
}  // namespace tandrel
