/*
 * Checks how a part image is read from raw bytes: the padding of its rows, the pixel indexes and
 * colours at each depth, the mask that gives coverage, and the refusal of cut data. Each test that
 * reads an image fills a PartSpec, has PartBytes turn it into bytes, and gives these to
 * ReadPartImage. The result is then questioned pixel by pixel through IndexAt, ColourAt and
 * AlphaAt.
 */
#include "ui/look/part_image.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "tests/support/raised_code.h"
#include "tests/ui/look/appearance_builder.h"

namespace tandrel {
namespace {

using look_test::Bytes;
using look_test::PartBytes;
using look_test::PartSpec;
using testing::RaisedCode;

// A word is 32 bits. 33 pixels of 1 bit need 33 bits, so two words or 8 bytes, while 32 pixels
// fill one word exactly.
TEST(PartImage, RowsArePaddedToWholeWords) {
  struct Case {
    uint32_t width, bits;
    size_t bytes;
  } cases[] = {{1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {16, 2, 4}, {17, 2, 8}, {8, 4, 4}, {9, 4, 8}, {4, 8, 4}, {5, 8, 8}};
  for (const Case& c : cases) EXPECT_EQ(PartRowBytes(c.width, c.bits), c.bytes) << c.width << " x " << c.bits;
}

TEST(PartImage, PixelsOfEveryDepthAreRead) {
  for (uint8_t bits : {1, 2, 4, 8}) {
    SCOPED_TRACE(bits);
    PartSpec spec;
    spec.width = 37;  // crosses a word in every depth
    spec.height = 3;
    spec.bits = bits;
    // The largest index the depth can hold: 1, 3, 15 or 255.
    uint32_t top = (1u << bits) - 1;
    spec.palette.clear();
    // Entry i is the grey with i in all three channels, so a wrong colour shows which index was
    // looked up.
    for (uint32_t i = 0; i <= top; ++i) spec.palette.push_back(0x010101 * i);
    // The step of 7 makes neighbouring pixels differ at every depth. At 2 bits the row starts 3,
    // 2, 1, 0.
    for (uint32_t i = 0; i < 37u * 3; ++i) spec.pixels.push_back(static_cast<uint8_t>((i * 7 + 3) & top));
    Bytes bytes = PartBytes(spec);
    PartImage image = ReadPartImage(bytes.data(), bytes.size(), 0);
    EXPECT_EQ(image.size, bytes.size());
    for (uint32_t y = 0; y < 3; ++y)
      for (uint32_t x = 0; x < 37; ++x) {
        uint32_t expected = ((y * 37 + x) * 7 + 3) & top;
        ASSERT_EQ(image.IndexAt(x, y), expected) << x << "," << y;
        ASSERT_EQ(image.ColourAt(x, y), 0x010101 * expected);
      }
  }
}

TEST(PartImage, IndexPastThePaletteIsTheLastEntry) {
  PartSpec spec;
  spec.width = 3;
  spec.height = 1;
  spec.palette = {0x112233, 0x445566};
  // Index 200 is far beyond the two entries and must give entry 1.
  spec.pixels = {0, 1, 200};
  Bytes bytes = PartBytes(spec);
  PartImage image = ReadPartImage(bytes.data(), bytes.size(), 0);
  EXPECT_EQ(image.ColourAt(0, 0), 0x112233u);
  EXPECT_EQ(image.ColourAt(1, 0), 0x445566u);
  EXPECT_EQ(image.ColourAt(2, 0), 0x445566u);
}

TEST(PartImage, MaskKindsGiveCoverage) {
  PartSpec spec;
  spec.width = 4;
  spec.height = 1;
  spec.palette = {0, 0xFFFFFF, 0x808080};
  spec.pixels = {0, 1, 2, 1};
  spec.transparent = 2;
  // Kind 1 takes coverage from the pixel's own index: index 2 is the transparent one, so x = 2 has
  // alpha 0.
  spec.maskKind = 1;
  Bytes bytes = PartBytes(spec);
  PartImage indexed = ReadPartImage(bytes.data(), bytes.size(), 0);
  EXPECT_EQ(indexed.AlphaAt(1, 0), 255);
  EXPECT_EQ(indexed.AlphaAt(2, 0), 0);

  // Narrow masks are stretched to 0..255: 2-bit values times 85, 4-bit values times 17, so 5 gives
  // 85. 8-bit values stay as they are.
  struct Case {
    uint8_t kind;
    std::vector<uint8_t> mask;
    std::vector<uint8_t> alpha;
  } cases[] = {{2, {0, 1, 2, 3}, {0, 85, 170, 255}}, {4, {0, 5, 10, 15}, {0, 85, 170, 255}}, {8, {0, 1, 128, 255}, {0, 1, 128, 255}}};
  for (const Case& c : cases) {
    spec.maskKind = c.kind;
    spec.mask = c.mask;
    bytes = PartBytes(spec);
    PartImage image = ReadPartImage(bytes.data(), bytes.size(), 0);
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(image.AlphaAt(x, 0), c.alpha[x]) << "kind " << int(c.kind) << " x " << x;
  }
  // Pixel 2 still holds the transparent index, which must count for nothing without a mask.
  spec.maskKind = 0;
  bytes = PartBytes(spec);
  EXPECT_EQ(ReadPartImage(bytes.data(), bytes.size(), 0).AlphaAt(2, 0), 255) << "no mask: opaque";
}

TEST(PartImage, HighBitsOfTheMaskByteAreNotTheKind) {
  PartSpec spec;
  Bytes bytes = PartBytes(spec);
  // Only the low bits name the kind: 0xF1 must read as kind 1.
  bytes[4] = 0xF1;
  EXPECT_EQ(ReadPartImage(bytes.data(), bytes.size(), 0).maskKind, PartMaskIndex);
}

TEST(PartImage, InsetsThatJustFitAreAccepted) {
  PartSpec spec;
  spec.width = 5;
  spec.height = 4;
  // Entries 0 and 2 add up to 5, the whole width, and entry 1 alone takes the whole height of 4.
  spec.insets[0] = 2;
  spec.insets[2] = 3;
  spec.insets[1] = 4;
  Bytes bytes = PartBytes(spec);
  EXPECT_EQ(RaisedCode([&] { ReadPartImage(bytes.data(), bytes.size(), 0); }), 0u);
  EXPECT_EQ(RaisedCode([&] { ReadPartImage(bytes.data(), bytes.size() - 1, 0); }), ErrDataCorrupt);
  EXPECT_EQ(RaisedCode([&] { ReadPartImage(bytes.data(), bytes.size(), 1); }), ErrDataCorrupt);
}

}  // namespace
}  // namespace tandrel
