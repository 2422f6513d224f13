/*
 * Checks that a set of live addresses accepts a handle only between its insertion and its erasure,
 * with different codes for null and unknown handles.
 */
#include "base/live_set.h"

#include <gtest/gtest.h>

#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::RaisedCode;

TEST(LiveSet, ChecksHandlesAgainstTheObjectsAlive) {
  LiveSet<int> live;
  int a = 1, b = 2;
  live.Insert(&a);
  EXPECT_TRUE(live.Contains(&a));
  EXPECT_FALSE(live.Contains(&b));
  EXPECT_FALSE(live.Contains(nullptr));
  EXPECT_EQ(&live.Checked(&a), &a);
  EXPECT_EQ(RaisedCode([&] { live.Checked(&b); }), ErrInvalidObject);
  EXPECT_EQ(RaisedCode([&] { live.Checked(nullptr); }), ErrInvalidValue);
  live.Erase(&a);
  // Once erased, the handle is unknown, although the variable still exists.
  EXPECT_EQ(RaisedCode([&] { live.Checked(&a); }), ErrInvalidObject);
  EXPECT_EQ(live.Size(), 0u);
}

}  // namespace
}  // namespace tandrel
