#include "base/live_set.h"

#include <gtest/gtest.h>

#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::RaisedCode;

struct Thing {
  int value = 0;
};

TEST(LiveSet, HandleIsAliveFromInsertUntilErase) {
  LiveSet<Thing> live;
  Thing thing{7};
  EXPECT_FALSE(live.Contains(&thing));
  live.Insert(&thing);
  EXPECT_TRUE(live.Contains(&thing));
  EXPECT_EQ(live.Size(), 1u);
  EXPECT_EQ(live.Checked(&thing).value, 7);
  live.Erase(&thing);
  live.Erase(&thing);  // a second erase changes nothing
  EXPECT_FALSE(live.Contains(&thing));
  EXPECT_EQ(live.Size(), 0u);
}

TEST(LiveSet, CheckedRaisesForNullAndDeadHandles) {
  LiveSet<Thing> live;
  Thing alive, dead;
  live.Insert(&alive);
  EXPECT_FALSE(live.Contains(nullptr));
  EXPECT_EQ(RaisedCode([&] { live.Checked(nullptr); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { live.Checked(&dead); }), ErrInvalidObject);
  EXPECT_EQ(RaisedCode([&] { live.Checked(&alive); }), 0u);
}

}  // namespace
}  // namespace tandrel
