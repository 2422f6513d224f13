// Painting on the in-memory screen: only what is pending is drawn, into a canvas of
// exactly that size, and frame strips only where they meet the update.
#include <gtest/gtest.h>

#include "tests/ui/recording_view.h"
#include "tests/ui/screen_fixture.h"
#include "tests/support/raised_code.h"
#include "ui/draw/canvas.h"

namespace tandrel {
namespace {

using testing::RecordingView;
using testing::ScreenTest;

class WindowPaintTest : public ScreenTest {
 protected:
  // A 300 x 200 content area filled by one recording view; painted and settled.
  RecordingView* Filled(Window*& w, uint32_t style = WindowCloseBox | 0x10) {
    w = MakeWindow({100, 100, 400, 300}, style);
    RecordingView* v = CreateView<RecordingView>(&Root(w), {0, 0, 300, 200}, OptionVisible);
    InvalidateWholeView(v);
    screen.Settle();
    v->draws = 0;
    screen.ClearCopies();
    return v;
  }
  // Every copy since the last clear lies inside the rectangle (window coordinates).
  bool CopiesInside(const Rect& r) {
    for (const auto& c : screen.Copies())
      if (RectIntersect(c.rect, r) != c.rect) return false;
    return true;
  }
};

TEST_F(WindowPaintTest, AShownWindowIsPaintedWholeWithFrameAndContent) {
  Window* w;
  RecordingView* v = Filled(w);
  (void)v;
  BackendWindowId id = Id(w);
  EXPECT_EQ(screen.PixelAt(id, 6 + 150, 22 + 100), 0x00336699u);  // the view's colour
  uint32_t title = screen.PixelAt(id, 150, 10);
  EXPECT_NE(title, 0x00336699u);
  EXPECT_NE(title, 0u);  // the frame was drawn, not left black
  EXPECT_EQ(screen.PixelAt(id, 150, 225), screen.PixelAt(id, 150, 224));  // bottom border: one flat colour
}

TEST_F(WindowPaintTest, APendingRectangleIsDrawnIntoACanvasOfExactlyItsSize) {
  Window* w;
  RecordingView* v = Filled(w);
  InvalidateView(v, {10, 10, 20, 20});
  InvalidateView(v, {30, 25, 40, 40});
  // The two merge into one pending rectangle before the paint.
  EXPECT_EQ(w->platform->update, (Rect{6 + 10, 22 + 10, 6 + 40, 22 + 40}));
  screen.Settle();
  EXPECT_EQ(v->draws, 1);
  EXPECT_EQ(v->lastUpdate, (Rect{10, 10, 40, 40}));
  ASSERT_EQ(screen.Copies().size(), 1u);
  EXPECT_EQ(screen.Copies()[0].rect, (Rect{16, 32, 46, 62}));
  EXPECT_EQ(screen.PixelsCopied(), 30u * 30u);
  EXPECT_TRUE(w->platform->update == Rect{});
  EXPECT_FALSE(w->platform->hasPending);
}

TEST_F(WindowPaintTest, FrameStripsArePaintedOnlyWhereTheyMeetTheUpdate) {
  Window* w;
  RecordingView* v = Filled(w);
  // The top-left corner of the window: part title bar, part left border, part content.
  PlatformInvalidateFrame(w->platform, {0, 0, 50, 50});
  screen.Settle();
  EXPECT_EQ(screen.PixelsCopied(), 50u * 50u);  // each pixel once
  EXPECT_TRUE(CopiesInside({0, 0, 50, 50}));
  EXPECT_EQ(v->draws, 1);
  EXPECT_EQ(v->lastUpdate, (Rect{0, 0, 44, 28}));
}

TEST_F(WindowPaintTest, ATitleBarPaintNeverCallsTheViews) {
  Window* w;
  RecordingView* v = Filled(w);
  PlatformSetTitle(w->platform, "Another title");
  screen.Settle();
  EXPECT_EQ(v->draws, 0);
  EXPECT_EQ(screen.PixelsCopied(), 312u * 22u);
  EXPECT_TRUE(CopiesInside({0, 0, 312, 22}));
  // The close box lighting up repaints that box alone.
  screen.ClearCopies();
  screen.Press(AtFrame(w, 10, 10));
  EXPECT_EQ(v->draws, 0);
  EXPECT_TRUE(CopiesInside(FramePartRect(*w->platform, PartCloseBox)));
  EXPECT_GT(screen.PixelsCopied(), 0u);
  screen.Release({0, 700});
}

TEST_F(WindowPaintTest, LosingTheFocusRepaintsTheFrameButNotTheContent) {
  Window* w;
  RecordingView* v = Filled(w);
  uint32_t focusedTitle = screen.PixelAt(Id(w), 150, 10);
  Window* other = MakeWindow({500, 100, 700, 300});  // takes the focus
  EXPECT_EQ(PlatformStatus(w->platform), uint32_t{PlatformStatusShown});
  EXPECT_NE(screen.PixelAt(Id(w), 150, 10), focusedTitle);
  EXPECT_EQ(v->draws, 0);
  uint64_t frameOfW = 0;
  for (const auto& c : screen.Copies()) {
    if (c.window != Id(w)) continue;
    EXPECT_FALSE(RectIntersects(c.rect, {6, 22, 306, 222}));
    frameOfW += uint64_t(RectWidth(c.rect)) * uint64_t(RectHeight(c.rect));
  }
  EXPECT_EQ(frameOfW, 312u * 228u - 300u * 200u);
  (void)other;
}

TEST_F(WindowPaintTest, ReplacingTheRootDestroysTheOldOneAndRepaintsEverything) {
  Window* w;
  RecordingView* v = Filled(w);
  View* oldRoot = w->root.get();
  RecordingView* root = CreateView<RecordingView>(w, {0, 0, 300, 200}, OptionVisible);
  EXPECT_FALSE(LiveViews().Contains(oldRoot));
  EXPECT_FALSE(LiveViews().Contains(v));
  EXPECT_EQ(root->State(), ViewStateFocused);
  screen.Settle();
  EXPECT_EQ(root->draws, 1);
  EXPECT_EQ(root->lastUpdate, (Rect{0, 0, 300, 200}));
  EXPECT_EQ(screen.PixelsCopied(), 300u * 200u);
}

TEST_F(WindowPaintTest, TheBackgroundColourFillsWhatTheViewsLeave) {
  Window* w = MakeWindow({100, 100, 400, 300});
  CreateView<RecordingView>(&Root(w), {0, 0, 10, 10}, OptionVisible);
  PlatformSetBackgroundColour(w->platform, 0x00123456);
  screen.Settle();
  EXPECT_EQ(screen.PixelAt(Id(w), 6 + 100, 22 + 100), 0x00123456u);
  EXPECT_EQ(screen.PixelAt(Id(w), 6 + 5, 22 + 5), 0x00336699u);
  EXPECT_EQ(testing::RaisedCode([&] { PlatformSetBackgroundElement(w->platform, 204); }), ErrInvalidValue);
}

TEST_F(WindowPaintTest, AHiddenWindowCollectsNothingToPaint) {
  Window* w;
  RecordingView* v = Filled(w);
  PlatformHide(w->platform);
  InvalidateView(v, {0, 0, 50, 50});
  EXPECT_TRUE(w->platform->update == Rect{});
  EXPECT_EQ(v->State(), ViewStateDormant);
}

TEST_F(WindowPaintTest, TheGrowBoxIsDrawnOverTheContent) {
  Window* w;
  RecordingView* v = Filled(w, WindowResizable | 0x10);
  (void)v;
  Rect grow = FramePartRect(*w->platform, PartGrowBox);
  bool marked = false;
  for (int32_t y = grow.top; y < grow.bottom; ++y)
    for (int32_t x = grow.left; x < grow.right; ++x)
      if (screen.PixelAt(Id(w), x, y) != 0x00336699u) marked = true;
  EXPECT_TRUE(marked);
  EXPECT_EQ(screen.PixelAt(Id(w), grow.left - 20, grow.top - 20), 0x00336699u);
}

}  // namespace
}  // namespace tandrel
