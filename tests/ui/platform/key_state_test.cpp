/*
 * Key state is asked of the X server while xdotool presses and releases keys on a virtual screen,
 * and the answers are compared after each step. The last test takes the display away. The optional
 * second argument receives the modifiers held at that moment.
 */
#include "ui/platform/key_state.h"

#include <gtest/gtest.h>

#include "tests/ui/platform/xvfb_screen.h"

namespace tandrel {
namespace {

class KeyStateOnScreen : public testing::XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!testing::ToolOnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  }
};

// No window of ours has the focus: the key is seen all the same.
TEST_F(KeyStateOnScreen, AHeldKeyIsDownWhateverHasTheFocus) {
  const uint16_t F5 = 0xB4, F6 = 0xB5, LeftControl = 0xA3, Space = 0x72, KeyA = 0x41;
  // 99 is not an expected answer, so the zero checked below shows that the call wrote it, even for
  // a key that is up.
  uint32_t held = 99;
  EXPECT_FALSE(PlatformKeyIsDown(F5, &held));
  EXPECT_EQ(held, 0u);

  // The server keeps the key down after xdotool has exited, until the keyup below.
  ASSERT_EQ(RunTool("xdotool", {"keydown", "F5"}), 0);
  EXPECT_TRUE(PlatformKeyIsDown(F5, &held));
  EXPECT_EQ(held, 0u);
  EXPECT_FALSE(PlatformKeyIsDown(F6));

  ASSERT_EQ(RunTool("xdotool", {"keydown", "Control_L", "keydown", "space", "keydown", "a"}), 0);
  EXPECT_TRUE(PlatformKeyIsDown(Space, &held));
  // Control alone accounts for 0x21; the space and a keys are down too but add no bits.
  EXPECT_EQ(held, 0x21u);
  EXPECT_TRUE(PlatformKeyIsDown(LeftControl));
  EXPECT_TRUE(PlatformKeyIsDown(KeyA));

  ASSERT_EQ(RunTool("xdotool", {"keyup", "F5", "keyup", "space", "keyup", "a", "keyup", "Control_L"}), 0);
  EXPECT_FALSE(PlatformKeyIsDown(F5, &held));
  EXPECT_FALSE(PlatformKeyIsDown(Space));
  EXPECT_EQ(held, 0u);
}

TEST(KeyStateWithoutScreen, NoKeyIsDown) {
  testing::ScopedEnvironment noDisplay("DISPLAY", nullptr);
  uint32_t held = 99;
  EXPECT_FALSE(PlatformKeyIsDown(0xB4, &held));
  EXPECT_EQ(held, 0u);
}

}  // namespace
}  // namespace tandrel
