/*
 * Direct calls pin down the bit layout of the words made from keys, pointer positions and painted
 * rectangles.
 */
#include "ui/platform/input_entropy.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(InputEntropy, WordsOfKeysPointersAndPaints) {
  const EntropyWord key = KeyEntropy(0x41, 0x29, 'A');
  EXPECT_EQ(key.value, 0x29410041u);
  EXPECT_EQ(key.indexSource, uint32_t('A'));
  const EntropyWord pointer = PointerEntropy(-2, 300);
  // 300 is 0x012C in the high half, and -2 cut to 16 bits is 0xFFFE in the low half.
  EXPECT_EQ(pointer.value, 0x012CFFFEu);
  EXPECT_EQ(pointer.indexSource, pointer.value);
  const EntropyWord paint = PaintEntropy(10, 20, 110, 220);
  // The halves are sums: 10 + 20 = 30 and 110 + 220 = 330.
  EXPECT_EQ(paint.value, (30u << 16) | 330u);
  EXPECT_EQ(paint.indexSource, 330u);
}

}  // namespace
}  // namespace tandrel
