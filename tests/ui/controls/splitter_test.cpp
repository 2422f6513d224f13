// The splitter dragged on the in-memory screen: side limits, collapsing side B, and
// the limits applied again when its container shrinks.
#include "ui/controls/splitter.h"

#include <gtest/gtest.h>

#include "tests/ui/controls/control_fixture.h"
#include "ui/look/appearance.h"
#include "ui/window/platform_window.h"

namespace tandrel {
namespace {

using testing::ControlTest;

class SplitterTest : public ControlTest {
 protected:
  void SetUp() override {
    w = MakeWindow({100, 100, 400, 500});  // 300 x 400
    a = CreateView<View>(&Root(w), {0, 0, 300, 294}, OptionVisible | LayoutRightFollowsRight | LayoutBottomFollowsBottom);
    b = CreateView<View>(&Root(w), {0, 300, 300, 400},
                         OptionVisible | LayoutTopFollowsBottom | LayoutRightFollowsRight | LayoutBottomFollowsBottom);
    bar = CreateSplitter(&Root(w), {0, 294, 300, 300},
                         OptionVisible | LayoutTopFollowsBottom | LayoutRightFollowsRight | LayoutBottomFollowsBottom, a, b,
                         23, 10000, 23, 150, SplitterCollapseB | SplitterDrawBar);
  }
  void DragTo(int32_t y) { screen.MoveTo(At(w, 150, y)); }
  int32_t HeightB() const { return RectHeight(b->frame); }

  Window* w = nullptr;
  View* a = nullptr;
  View* b = nullptr;
  Splitter* bar = nullptr;
};

TEST_F(SplitterTest, DraggingKeepsSideBWithinItsLimitsAndCollapsesIt) {
  screen.Press(At(w, 150, 297));  // grab offset 3
  EXPECT_EQ(screen.PointerShape(), 9u);
  struct Step {
    int32_t pointer;
    int32_t barTop;
    int32_t heightB;
    bool shownB;
  } steps[] = {
      {100, 244, 150, true},  // side B at most 150
      {280, 277, 117, true},
      {385, 371, 23, true},   // at least 23
      {390, 394, 0, false},   // within 10 pixels of its bottom: collapsed and hidden
      {399, 394, 0, false},
      {300, 297, 97, true},   // back up: shown again
  };
  for (const Step& s : steps) {
    DragTo(s.pointer);
    EXPECT_EQ(bar->frame.top, s.barTop) << s.pointer;
    EXPECT_EQ(RectHeight(bar->frame), 6) << s.pointer;
    EXPECT_EQ(HeightB(), s.heightB) << s.pointer;
    EXPECT_EQ(b->IsVisible(), s.shownB) << s.pointer;
    EXPECT_EQ(a->frame.bottom, bar->frame.top) << s.pointer;
    EXPECT_EQ(b->frame.top, bar->frame.bottom) << s.pointer;
  }
  screen.Release(At(w, 150, 300));
  EXPECT_EQ(screen.PointerShape(), 1u);
  DragTo(100);  // released: the bar stays
  EXPECT_EQ(bar->frame.top, 297);
}

TEST_F(SplitterTest, ShrinkingTheContainerAppliesTheLimitsAgain) {
  SetFrame(&Root(w), {0, 0, 300, 120});
  // The bar followed the bottom to 14; side A's minimum of 23 holds it at 23.
  EXPECT_EQ(bar->frame.top, 23);
  EXPECT_EQ(a->frame.bottom, 23);
  EXPECT_EQ(b->frame.top, 29);
  EXPECT_EQ(b->frame.bottom, 120);
}

TEST_F(SplitterTest, WithoutRoomForBothSidesTheBarStays) {
  bar->minA = 380;  // above what side B leaves
  screen.Press(At(w, 150, 297));
  DragTo(200);
  EXPECT_EQ(bar->frame.top, 294);
  screen.Release(At(w, 150, 200));
  // A side view destroyed first leaves a splitter that no longer moves.
  DestroyView(b);
  bar->minA = 23;
  screen.Press(At(w, 150, 297));
  DragTo(200);
  EXPECT_EQ(bar->frame.top, 294);
  screen.Release(At(w, 150, 200));
}

TEST_F(SplitterTest, TheBarIsDrawnOnlyWhenAsked) {
  Repaint(w);
  uint32_t barColour = ContentPixel(w, 150, 294);
  EXPECT_EQ(barColour, LookColour(3));
  bar->options &= ~SplitterDrawBar;
  InvalidateWholeView(bar);
  screen.Settle();
  EXPECT_NE(ContentPixel(w, 150, 294), barColour);
}

}  // namespace
}  // namespace tandrel
