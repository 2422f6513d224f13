/*
 * Checks the raising allocation functions and the owning block type built on them: which code each
 * failure raises, and that contents survive copying, growing and a failed resize.
 */
#include "base/memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/error.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::RaisedCode;

TEST(Memory, ZeroBytesIsAnInvalidValueAndExhaustionIsMemFull) {
  EXPECT_EQ(RaisedCode([] { MemAllocate(0); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { MemAllocateZero(0); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { MemResize(nullptr, 0); }), ErrInvalidValue);
  // No system can grant half the address space, so this meets the failure without using memory up.
  EXPECT_EQ(RaisedCode([] { MemAllocate(SIZE_MAX / 2); }), ErrMemFull);
  EXPECT_EQ(RaisedCode([] { MemAllocateZero(SIZE_MAX / 2); }), ErrMemFull);
  MemFree(nullptr);
}

TEST(Memory, ZeroFillDuplicateAndResizeKeepContents) {
  MemBlock zeroed = MemBlockAllocateZero(64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(zeroed[i], 0);
  const char text[] = "tandrel";
  MemBlock copy = MemBlockDuplicate(text, sizeof text);
  EXPECT_STREQ(reinterpret_cast<const char*>(copy.get()), "tandrel");
  // Released first, so that the block has one owner: from here on the raw pointer must be freed by
  // hand.
  void* grown = MemResize(copy.release(), 4096);
  EXPECT_STREQ(static_cast<const char*>(grown), "tandrel");
  // A failed resize leaves the old block valid and owned by the caller.
  EXPECT_THROW(MemResize(grown, SIZE_MAX / 2), SError);
  EXPECT_STREQ(static_cast<const char*>(grown), "tandrel");
  MemFree(grown);
}

}  // namespace
}  // namespace tandrel
