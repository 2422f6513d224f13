/*
 * Checks the rule that turns a needed size into a block capacity: zero stays zero, small sizes
 * double from 16 up to 4096, and larger ones round up to multiples of 4096.
 */
#include "base/capacity_rule.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "base/error.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

TEST(CapacityRule, StepsThenWholePages) {
  struct Case {
    size_t needed;
    size_t capacity;
  };
  const Case cases[] = {
      {0, 0},       {1, 16},      {16, 16},     {17, 32},     {32, 32},     {33, 64},     {64, 64},
      {65, 128},    {128, 128},   {129, 256},   {256, 256},   {257, 512},   {512, 512},   {513, 1024},
      {1024, 1024}, {1025, 2048}, {2048, 2048}, {2049, 4096}, {4096, 4096}, {4097, 8192}, {5000, 8192},
      {12288, 12288}, {12289, 16384},
  };
  for (const Case& c : cases) EXPECT_EQ(CapacityFor(c.needed), c.capacity) << "needed " << c.needed;
}

TEST(CapacityRule, SizeTooLargeToRoundRaisesMemFull) {
  EXPECT_EQ(testing::RaisedCode([] { CapacityFor(SIZE_MAX - 100); }), ErrMemFull);
  // SIZE_MAX - 4095 is the largest multiple of 4096, so it needs no rounding; anything above it
  // would wrap.
  EXPECT_EQ(CapacityFor(SIZE_MAX - 4095), SIZE_MAX - 4095);
}

}  // namespace
}  // namespace tandrel
