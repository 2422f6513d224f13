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
  EXPECT_FALSE(live.contains(&thing));
  live.insert(&thing);
  EXPECT_TRUE(live.contains(&thing));
  EXPECT_EQ(live.Checked(&thing)->value, 7);
  EXPECT_TRUE(live.erase(&thing));
  EXPECT_FALSE(live.erase(&thing));
  EXPECT_FALSE(live.contains(&thing));
  EXPECT_TRUE(live.empty());
}

TEST(LiveSet, CheckedRaisesForNullAndDeadHandles) {
  LiveSet<Thing> live;
  Thing alive, dead;
  live.insert(&alive);
  EXPECT_FALSE(live.contains(nullptr));
  EXPECT_EQ(RaisedCode([&] { live.Checked(nullptr); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { live.Checked(&dead); }), ErrInvalidObject);
  EXPECT_EQ(RaisedCode([&] { live.Checked(&alive); }), 0u);
}

}  // namespace
}  // namespace tandrel
