/*
 * Checks the built-in colour schemes from their compact form to the installed appearance. A
 * scheme's compact data is decoded into a table of 204 big-endian colours; BuildSchemeAppearance
 * puts such a table behind a header, and SetAppearance makes ColourOf answer from it. The
 * installed appearance is shared by the whole process, so the tests that install one put the
 * default back at the end.
 */
#include "ui/look/colour_scheme.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/byte_order.h"
#include "base/error.h"
#include "tests/support/raised_code.h"
#include "ui/look/appearance.h"
#include "ui/look/appearance_choice.h"

namespace tandrel {
namespace {

using testing::RaisedCode;

TEST(ColourScheme, EverySchemeHasItsCountAndItsGivenEntries) {
  struct Case {
    uint32_t number;
    size_t distinct;
    uint32_t background, text, hotKey, row1, row2;
  } cases[] = {
      {1, 108, 0x233765, 0xCCDCFF, 0x34DCFF, 0x852237, 0x5B6F9D}, {2, 79, 0x0A0A0A, 0xB53500, 0x000000, 0x690C00, 0x76B476},
      {3, 83, 0x00002A, 0xFFFFFF, 0xB0A9B5, 0x660000, 0x666666}, {4, 86, 0x1A0073, 0x00DC97, 0x00FF3E, 0xB13E1C, 0x5CADF5},
      {5, 86, 0x193333, 0xFFFFFF, 0x00FF00, 0x660000, 0x666666}, {6, 81, 0x2C1200, 0xB39D7A, 0xFFFFFF, 0x4B0009, 0x2D1400},
      {7, 54, 0xDDDDDD, 0x000000, 0x000000, 0x00BFFF, 0xFFFFFF}, {8, 78, 0x9B999B, 0xFFFFFF, 0xFFFFFF, 0x647896, 0x666666},
      {9, 72, 0x333333, 0xFFFFFF, 0xFFB700, 0x7D2600, 0x666666}, {10, 78, 0x424242, 0xEFEFEF, 0x000000, 0x0066FF, 0xFFFFFF},
      {11, 78, 0x969696, 0x000000, 0xC8C8C8, 0x307D86, 0xFFFFFF}, {12, 82, 0x969696, 0x000000, 0xC8C8C8, 0x505082, 0xFFFFFF},
      {13, 78, 0xC8C8C8, 0x000000, 0x000000, 0x0078FF, 0xFFFFFF}, {14, 77, 0xDDDDDD, 0x000000, 0x000000, 0x00BBFF, 0xDDDDDD},
      {SchemePinkNumber, 76, 0xFF007F, 0xFFFFFF, 0xFF66FF, 0x660048, 0xFF94C3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    std::span<const uint8_t> compact = SchemeData(c.number);
    // The compact form is two header bytes, three bytes per distinct colour and one index byte per
    // table entry. Scheme 1 has 108 colours, which makes 2 + 324 + 204 = 530 bytes.
    ASSERT_EQ(compact.size(), 2 + 3 * c.distinct + 204);
    EXPECT_EQ(compact[0], c.distinct);
    // 204 entries of four bytes each.
    uint8_t table[816];
    DecodeColourScheme(compact, table);
    std::set<uint32_t> colours;
    for (size_t entry = 0; entry < 204; ++entry) colours.insert(ReadU32BE(table + 4 * entry));
    EXPECT_EQ(colours.size(), c.distinct) << "every triple is used and none twice";
    // Entries 21 to 24 hold the same values in every scheme; the five before them come from the
    // case.
    uint32_t given[][2] = {{2, c.background}, {5, c.text}, {11, c.hotKey}, {17, c.row1}, {20, c.row2},
                           {21, 0x00100010}, {22, 0x00300030}, {23, 0x00300000}, {24, 0x00002000}};
    for (auto [entry, value] : given) EXPECT_EQ(ReadU32BE(table + 4 * entry), value) << "entry " << entry;
  }
}

TEST(ColourScheme, MenuTextsInOrder) {
  EXPECT_EQ(SchemeMenuText(1), "Alternate Romp");
  // The last character is the single byte 0xE9, so the text is not UTF-8.
  EXPECT_EQ(SchemeMenuText(4), "Blue Tram Caf\xE9");
  EXPECT_EQ(SchemeMenuText(14), "Turquoise Hilites");
  EXPECT_TRUE(SchemeMenuText(0).empty());
  EXPECT_TRUE(SchemeMenuText(15).empty()) << "pink has no menu item";
}

TEST(ColourScheme, BadCompactDataIsRefused) {
  std::vector<uint8_t> good(SchemeData(7).begin(), SchemeData(7).end());
  uint8_t table[816];
  // Gives the code raised by decoding, or 0 when the data is accepted. Each case below spoils one
  // thing in a copy of good data, so a refusal can be put down to that one change.
  auto refused = [&](std::vector<uint8_t> data) {
    return RaisedCode([&] { DecodeColourScheme(data, table); });
  };
  EXPECT_EQ(refused(good), 0u);
  std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
  EXPECT_EQ(refused(shorter), ErrDataCorrupt);
  std::vector<uint8_t> count = good;
  count[1] = 203;
  EXPECT_EQ(refused(count), ErrDataCorrupt);
  std::vector<uint8_t> index = good;
  // Scheme 7 has 54 colours, so its indexes run from 0 to 53 and the count byte itself, 54, is the
  // first bad one.
  index[good.size() - 1] = good[0];  // one past the last triple
  EXPECT_EQ(refused(index), ErrDataCorrupt);
  EXPECT_EQ(refused({}), ErrDataCorrupt);
}

TEST(ColourScheme, SchemeAppearanceHoldsOnlyAColourTable) {
  size_t length = 0;
  MemBlock file = BuildSchemeAppearance(3, &length);
  ASSERT_EQ(length, 136u + 816u);
  EXPECT_EQ(ReadU32BE(file.get()), 0x254C4F4Bu);
  // The fields at 60 and 64 give the colour table's offset and length; the table follows the 136
  // byte header directly.
  EXPECT_EQ(ReadU32BE(file.get() + 60), 136u);
  EXPECT_EQ(ReadU32BE(file.get() + 64), 816u);
  SetAppearance(std::move(file), length);
  EXPECT_EQ(ColourOf(2), 0x00002Au);
  SetAppearance(MemBlock(), 0);
  EXPECT_EQ(ColourOf(2), 0x333333u);
  // 0 and 16 are the numbers just outside the range of schemes.
  EXPECT_EQ(RaisedCode([&] { BuildSchemeAppearance(0, &length); }), ErrNoSuchItem);
  EXPECT_EQ(RaisedCode([&] { BuildSchemeAppearance(16, &length); }), ErrNoSuchItem);
}

TEST(ColourScheme, PinkIsInstalledButNotStored) {
  AppearanceChoice choice;
  // The choice starts with a scheme and a name, so that clearing both can be seen.
  choice.scheme = 3;
  choice.name = PString::From("Blue Jeans");
  ChoosePinkScheme(choice);
  EXPECT_EQ(ColourOf(2), 0xFF007Fu);
  EXPECT_EQ(choice.scheme, 0);
  EXPECT_EQ(choice.name.Length(), 0u);
  SetAppearance(MemBlock(), 0);
}

}  // namespace
}  // namespace tandrel
