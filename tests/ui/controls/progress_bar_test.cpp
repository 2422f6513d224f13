// The progress bar's fill and percentage, exact for every 64-bit pair, and what a
// change repaints.
#include "ui/controls/progress_bar.h"

#include <gtest/gtest.h>

#include "tests/support/raised_code.h"
#include "tests/ui/controls/control_fixture.h"

namespace tandrel {
namespace {

using testing::RaisedCode;
using testing::ControlTest;

TEST(ProgressFill, RoundsToNearestAndKeeps100ForTheEnd) {
  constexpr uint64_t Huge = UINT64_MAX;
  struct Case {
    int32_t interior;
    uint64_t done, total;
    int32_t width;
    uint32_t percent;
  } cases[] = {
      {182, 0, 1000, 0, 0},
      {182, 5, 0, 0, 0},         // no total: nothing
      {182, 1, 1000, 0, 0},
      {182, 5, 1000, 1, 1},      // 0.91 rounds up, 0.5 % rounds up
      {182, 999, 1000, 182, 99}, // 99.9 % is shown as 99, never 100
      {182, 1000, 1000, 182, 100},
      {182, 2000, 1000, 182, 100},
      {182, 500, 1000, 91, 50},
      {0, 500, 1000, 0, 50},
      {-5, 500, 1000, 0, 50},
      // Values whose products overflow 64 bits.
      {182, Huge / 2, Huge, 91, 50},
      {182, Huge - 1, Huge, 182, 99},
      {INT32_MAX, Huge / 3, Huge, 715827882, 33},
      {182, Huge, Huge, 182, 100},
      {182, 1, Huge, 0, 0},
  };
  for (const Case& c : cases) {
    ProgressFill f = ComputeProgressFill(c.interior, c.done, c.total);
    EXPECT_EQ(f.width, c.width) << c.done << "/" << c.total;
    EXPECT_EQ(f.percent, c.percent) << c.done << "/" << c.total;
  }
}

class ProgressBarTest : public ControlTest {};

TEST_F(ProgressBarTest, StartsAtZeroOfAThousandAndRepaintsOnlyWhatChanges) {
  Window* w = MakeWindow({100, 100, 400, 200});
  ProgressBar* bar = CreateProgressBar(&Root(w), {10, 10, 210, 30}, OptionVisible);
  EXPECT_EQ(bar->done, 0u);
  EXPECT_EQ(bar->total, 1000u);
  screen.Settle();
  SetProgress(bar, 0, 1000);
  EXPECT_TRUE(RectIsEmpty(PendingContent(w)));
  SetProgress(bar, 1, 1000);  // 0 % and no pixel yet: nothing to repaint
  EXPECT_TRUE(RectIsEmpty(PendingContent(w)));
  SetProgress(bar, 500, 1000);
  Rect pending = PendingContent(w);
  // The digits and the first half of the interior, nothing to the right of it.
  EXPECT_EQ(pending.left, 10);
  EXPECT_EQ(pending.right, 10 + 16 + 91);
  EXPECT_EQ(ErrorCode{ErrInvalidValue}, RaisedCode([] { SetProgress(nullptr, 1, 2); }));
}

}  // namespace
}  // namespace tandrel
