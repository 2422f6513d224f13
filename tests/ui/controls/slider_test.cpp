// The slider's geometry (travel, thumb, value from a point) and its mouse behaviour
// in a window on the in-memory screen.
#include "ui/controls/slider.h"

#include <gtest/gtest.h>

#include "tests/ui/screen_fixture.h"

namespace tandrel {
namespace {

using testing::ScreenTest;

TEST(SliderGeometry, TravelAndThumbFollowTheDefaultMetrics) {
  struct Case {
    Rect frame;
    uint8_t classState;
    uint32_t value, maximum;
    int32_t travel, thumbStart;
  } cases[] = {
      {{0, 0, 320, 20}, 0, 500, 1000, 297, 153},    // half way: 5 + 297 * 1 / 2
      {{40, 0, 360, 20}, 0, 0, 1000, 297, 45},      // value 0 at the left inset
      {{0, 0, 320, 20}, 0, 1000, 1000, 297, 302},   // the maximum at the end
      {{0, 0, 320, 20}, 0, 7000, 1000, 297, 302},   // beyond the maximum stays there
      {{0, 0, 320, 20}, 0x20, 0, 1000, 295, 5},     // the wider thumb shortens the travel
      {{0, 0, 20, 20}, 0, 5, 10, 0, 2},             // too short to travel: square is upright
      {{0, 0, 10, 8}, 0, 0, 0, 0, 5},               // no room at all, and maximum 0
      {{0, 0, 20, 200}, 0, 0, 100, 177, 182},       // upright: value 0 at the bottom
      {{0, 0, 20, 200}, 0, 100, 100, 177, 5},       // and the maximum at the top
  };
  for (const Case& c : cases) {
    SliderGeometry g = SliderGeometryFor(c.frame, c.classState);
    EXPECT_EQ(g.Travel(), c.travel) << c.frame.right << "x" << c.frame.bottom;
    EXPECT_EQ(g.ThumbStart(c.value, c.maximum), c.thumbStart) << c.frame.right << "x" << c.frame.bottom;
  }
}

TEST(SliderGeometry, PressAtOrLeftOfTheTracksStartGivesZero) {
  SliderGeometry g = SliderGeometryFor({0, 0, 320, 20}, 0);
  // Off the thumb the grab is half the thumb: the thumb centres on the pointer, so
  // everything up to the track's start plus half the thumb is value 0.
  for (int32_t x : {-50, 0, 5, 10, 11}) {
    SliderGeometry::Press p = g.PressAt(x, 500, 1000);
    EXPECT_EQ(p.value, 0u) << x;
    EXPECT_EQ(p.grab, 6) << x;
  }
  EXPECT_GT(g.PressAt(12, 500, 1000).value, 0u);
  // At the far end: the maximum.
  EXPECT_EQ(g.PressAt(309, 0, 1000).value, 1000u);
  EXPECT_EQ(g.PressAt(400, 0, 1000).value, 1000u);
  // A press in the middle of the travel centres the thumb there.
  EXPECT_EQ(g.PressAt(5 + 6 + 148, 0, 1000).value, 498u);
}

TEST(SliderGeometry, PressOnTheThumbKeepsTheValueAndTheGrab) {
  SliderGeometry g = SliderGeometryFor({0, 0, 320, 20}, 0);
  SliderGeometry::Press p = g.PressAt(153 + 4, 500, 1000);
  EXPECT_EQ(p.value, 500u);
  EXPECT_EQ(p.grab, 4);
  // Dragging 30 pixels to the right with that grab: the value of 178 of 297 pixels.
  EXPECT_EQ(g.ValueAt(153 + 4 + 30, p.grab, 1000), static_cast<uint32_t>(1000.0 / 297 * (148 + 30) + 0.5));

  SliderGeometry up = SliderGeometryFor({0, 0, 20, 200}, 0);
  int32_t start = up.ThumbStart(50, 100);
  SliderGeometry::Press q = up.PressAt(start + 3, 50, 100);
  EXPECT_EQ(q.value, 50u);
  EXPECT_EQ(q.grab, 3 - 13);  // measured from the thumb's bottom edge
  // Off the thumb of an upright slider: the bottom end is 0, the top the maximum.
  EXPECT_EQ(up.PressAt(199, 50, 100).value, 0u);
  EXPECT_EQ(up.PressAt(0, 50, 100).value, 100u);
  // Huge maxima neither overflow nor pass the maximum.
  EXPECT_EQ(g.ValueAt(302, 0, UINT32_MAX), UINT32_MAX);
  EXPECT_LE(g.ValueAt(301, 0, UINT32_MAX), UINT32_MAX);
}

class SliderTest : public ScreenTest {};

TEST_F(SliderTest, DraggingNotifiesOncePerUnreadChange) {
  Window* w = MakeWindow({100, 100, 500, 200});
  Slider* s = CreateSlider(&Root(w), {10, 10, 330, 30}, OptionVisible, 77, 500, 1000);
  screen.Press(At(w, 10 + 20, 20));  // off the thumb: jumps
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].command, 77u);
  EXPECT_EQ(notices[0].kind, uint32_t{NoticeValueChanged});
  EXPECT_EQ(notices[0].argument, 0);
  uint32_t first = s->value;
  EXPECT_LT(first, 500u);
  EXPECT_TRUE(s->classState & 0x01);
  screen.MoveTo(At(w, 10 + 200, 25));
  screen.MoveTo(At(w, 10 + 500, 90));  // far outside: still captured, the maximum
  EXPECT_EQ(s->value, 1000u);
  EXPECT_EQ(notices.size(), 1u);  // the change marker is still set
  screen.Release(At(w, 10 + 500, 90));
  EXPECT_FALSE(s->classState & 0x01);

  // The program reads the value and clears the marker: the next change notifies again.
  s->flags &= static_cast<uint16_t>(~FlagChanged);
  screen.Press(At(w, 10 + 5, 20));
  EXPECT_EQ(s->value, 0u);
  EXPECT_EQ(notices.size(), 2u);
  screen.Release(At(w, 10 + 5, 20));

  // A disabled slider ignores the mouse.
  SetEnabled(s, false);
  s->flags &= static_cast<uint16_t>(~FlagChanged);
  screen.Click(At(w, 300, 20));
  EXPECT_EQ(s->value, 0u);
  EXPECT_EQ(notices.size(), 2u);
}

}  // namespace
}  // namespace tandrel
