// The frame's own behaviour on the in-memory screen: moving, resizing, the boxes,
// zoom, and the frame parts.
#include <gtest/gtest.h>

#include "tests/ui/recording_view.h"
#include "tests/ui/screen_fixture.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

using testing::RecordingView;
using testing::ScreenTest;

// Points passed to the screen are in screen coordinates, while AtFrame and the part checks count
// from the window's own corner. With standard borders a content area of {100, 100, 400, 300} gives
// a window of {94, 78, 406, 306}: 6 pixels at the left, right and bottom, and 22 above for the
// title bar.
class WindowFrameTest : public ScreenTest {};

// The content of this window runs from (6, 22) to (306, 222), so both resize-corner points, (305,
// 220) and (295, 215), lie inside it, and the corner has to win over PartContent. Right edges are
// exclusive: x = 312 is already outside a window 312 wide.
TEST_F(WindowFrameTest, FramePartsFollowTheStyle) {
  Window* w = MakeWindow({100, 100, 400, 300}, WindowCloseBox | WindowZoomBox | WindowMenuBox | WindowResizable | 0x10);
  const PlatformWindow& p = *w->platform;  // 312 x 228
  struct Case {
    Point at;
    int part;
  } cases[] = {
      {{10, 10}, PartCloseBox},   {{30, 10}, PartMenuBox},      {{280, 10}, PartZoomBox},
      {{300, 10}, PartMinimiseBox}, {{150, 10}, PartFrame},     {{2, 100}, PartFrame},
      {{150, 100}, PartContent},  {{305, 220}, PartResizeCorner}, {{295, 215}, PartResizeCorner},
      {{312, 10}, PartNone},      {{-1, 10}, PartNone},
  };
  for (const Case& c : cases) EXPECT_EQ(FramePartAt(p, c.at), c.part) << c.at.x << "," << c.at.y;
  // Without the box styles the same places are plain frame. This window is 200 + 12 = 212 wide, so
  // x = 200 is 12 from the right edge, where the first window has its minimise box at 300 of 312.
  Window* bare = MakeWindow({100, 400, 300, 500}, WindowNoMinimise | 0x10);
  EXPECT_EQ(FramePartAt(*bare->platform, {10, 10}), PartFrame);
  EXPECT_EQ(FramePartAt(*bare->platform, {200, 10}), PartFrame);
  // A thin frame is 4 pixels on each side, so y = 4 is already the first content row, and the
  // close box style gives no box at the point tried.
  Window* thin = MakeWindow({500, 100, 600, 200}, WindowThinFrame | WindowCloseBox | 0x10);
  EXPECT_EQ(thin->platform->borders, (FrameBorders{4, 4, 4, 4}));
  EXPECT_EQ(FramePartAt(*thin->platform, {10, 2}), PartFrame);
  EXPECT_EQ(FramePartAt(*thin->platform, {10, 4}), PartContent);
}

TEST_F(WindowFrameTest, DraggingTheTitleBarMovesTheWindowInStepsOfTwo) {
  Window* w = MakeWindow({100, 100, 400, 300});
  ASSERT_EQ(w->platform->windowRect, (Rect{94, 78, 406, 306}));
  Point grab = AtFrame(w, 100, 10);
  screen.Press(grab);
  // Each offset counts from the point of the press, not from the previous step, and the resulting
  // corner is rounded down to even numbers. For {5, 3} the corner (94 + 5, 78 + 3) = (99, 81)
  // becomes (98, 80); for {-3, -1} it is (91, 77), which becomes (90, 76).
  struct Step {
    int32_t dx, dy;
    Point topLeft;
  } steps[] = {{1, 1, {94, 78}}, {5, 3, {98, 80}}, {-3, -1, {90, 76}}, {200, 101, {294, 178}}};
  for (const Step& s : steps) {
    screen.MoveTo({grab.x + s.dx, grab.y + s.dy});
    const Rect& r = w->platform->windowRect;
    EXPECT_EQ((Point{r.left, r.top}), s.topLeft) << s.dx << "," << s.dy;
    // The screen's own record of the window has to follow at each step, not only when the button
    // is released.
    EXPECT_EQ(screen.Find(Id(w))->rect, r);
    EXPECT_EQ(RectWidth(r), 312);
  }
  screen.Release({grab.x + 200, grab.y + 101});
  screen.MoveTo({grab.x + 300, grab.y + 300});  // no longer dragging
  EXPECT_EQ(w->platform->windowRect.left, 294);
  // The root's frame is relative to the content area, so a move leaves it unchanged.
  EXPECT_EQ(Root(w).frame, (Rect{0, 0, 300, 200}));
}

TEST_F(WindowFrameTest, ResizingStopsAtTheMinimumAndTheLimitsHoldTheirBounds) {
  Window* w = MakeWindow({100, 100, 400, 300}, WindowResizable | 0x10);
  Point corner = AtFrame(w, 307, 223);  // 5 in from the bottom-right corner
  screen.Press(corner);
  // The window would become 315 x 231, which rounds down to 314 x 230; less the borders of 12 and
  // 28 that leaves 302 x 202.
  screen.MoveTo({corner.x + 3, corner.y + 3});
  EXPECT_EQ(RectWidth(w->platform->ContentRect()), 302);  // rounded down to an even window size
  EXPECT_EQ(RectHeight(w->platform->ContentRect()), 202);
  EXPECT_EQ(Root(w).frame, (Rect{0, 0, 302, 202}));
  // Dragging far past the top left stops at the default minimum content size, 50 x 50.
  screen.MoveTo({0, 0});
  EXPECT_EQ(RectWidth(w->platform->ContentRect()), 50);
  EXPECT_EQ(RectHeight(w->platform->ContentRect()), 50);
  screen.Release({0, 0});

  // Limits out of range are clamped rather than refused: the minimum is raised to 50 x 40 and the
  // maximum width cut to 4000.
  PlatformSetSizeLimits(w->platform, 10, 10, 100000, 100000);
  EXPECT_EQ(w->platform->minWidth, 50);
  EXPECT_EQ(w->platform->minHeight, 40);
  EXPECT_EQ(w->platform->maxWidth, 4000);
  PlatformSetSizeLimits(w->platform, 300, 300, 100, 100);
  EXPECT_EQ(w->platform->maxWidth, 300);  // never below the minimum
  // A later call replaces the earlier limits, so the minimum of 300 is gone and the range is now
  // 50 x 40 to 120 x 90.
  PlatformSetSizeLimits(w->platform, 10, 10, 120, 90);

  // The window has shrunk since the first drag, so the corner is worked out again from its current
  // size.
  corner = AtFrame(w, w->platform->Width() - 5, w->platform->Height() - 5);
  screen.Press(corner);
  screen.MoveTo({0, 0});
  EXPECT_EQ(RectHeight(w->platform->ContentRect()), 40);
  screen.MoveTo({1200, 700});
  EXPECT_EQ(RectWidth(w->platform->ContentRect()), 120);
  EXPECT_EQ(RectHeight(w->platform->ContentRect()), 90);
  screen.Release({1200, 700});
}

TEST_F(WindowFrameTest, ZoomSavesTheFrameAndARightClickRestoresIt) {
  Window* w = MakeWindow({100, 100, 400, 300});
  int zooms = 0;
  // The zoom box calls back with 0. The callback chooses the new frame itself, and the frame from
  // before the click is what a restore brings back.
  w->onBox = [&](Window& window, uint32_t, int which) {
    EXPECT_EQ(which, 0);
    ++zooms;
    SetWindowFrame(&window, {20, 40, 820, 640});
  };
  Rect before = w->platform->ContentRect();
  screen.Click(AtFrame(w, 282, 10));
  EXPECT_EQ(zooms, 1);
  EXPECT_EQ(w->platform->ContentRect(), (Rect{20, 40, 820, 640}));
  EXPECT_EQ(Root(w).frame, (Rect{0, 0, 800, 600}));
  // The box keeps its distance from the right edge: 282 of 312 before, and 782 of 812 now. Button
  // 2 restores without calling back, so the count stays at 1.
  screen.Click(AtFrame(w, w->platform->Width() - 30, 10), 2);
  EXPECT_EQ(zooms, 1);
  EXPECT_EQ(w->platform->ContentRect(), before);
  EXPECT_EQ(Root(w).frame, (Rect{0, 0, 300, 200}));
  // Control-click restores too; with nothing new saved it restores the same frame.
  screen.Click(AtFrame(w, 282, 10), 1, ModControl);
  EXPECT_EQ(w->platform->ContentRect(), before);
}

TEST_F(WindowFrameTest, TheCloseBoxActsOnlyWhenReleasedOverIt) {
  Window* w = MakeWindow({100, 100, 400, 300});
  w->closeCommand = 99;
  Point box = AtFrame(w, 10, 10);
  // A press only lights the box. Leaving it puts the light out, and the place of the release
  // decides whether the command is sent.
  screen.Press(box);
  EXPECT_EQ(w->platform->highlightedPart, PartCloseBox);
  screen.MoveTo({box.x + 100, box.y});
  EXPECT_EQ(w->platform->highlightedPart, PartNone);
  screen.Release({box.x + 100, box.y});
  EXPECT_TRUE(notices.empty());

  screen.Press(box);
  screen.MoveTo({box.x + 100, box.y + 50});
  // Coming back with the button still down lights the box again, even after a detour outside the
  // title bar.
  screen.MoveTo({box.x + 2, box.y + 1});
  EXPECT_EQ(w->platform->highlightedPart, PartCloseBox);
  screen.Release({box.x + 2, box.y + 1});
  EXPECT_EQ(w->platform->highlightedPart, PartNone);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].command, 99u);
  EXPECT_EQ(notices[0].window, w);
  // The notice comes from the window and not from a view inside it, so the window stands as the
  // view too, and the command is repeated as the sender's id.
  EXPECT_EQ(notices[0].view, w);
  EXPECT_EQ(notices[0].senderId, 99u);
}

// Only closeCommand changes between the two requests, which shows it is read when the request
// arrives.
TEST_F(WindowFrameTest, TheSystemsCloseRequestSendsTheCloseCommand) {
  Window* w = MakeWindow({100, 100, 400, 300});
  screen.RequestClose(Id(w));
  EXPECT_TRUE(notices.empty());  // no close command: nothing to send
  w->closeCommand = 12;
  screen.RequestClose(Id(w));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].command, 12u);
}

TEST_F(WindowFrameTest, MinimisingListsTheWindowInThePaletteUntilItIsChosen) {
  SetProgramNames("Tandrel", "Windows");
  Window* a = MakeWindow({100, 100, 400, 300}, 0x10, "First");
  Window* b = MakeWindow({500, 100, 800, 300}, 0x10, "Second");
  screen.Click(AtFrame(a, 300, 10));  // the minimise box
  ASSERT_EQ(MinimisedCount(), 1u);
  EXPECT_EQ(PlatformStatus(a->platform), uint32_t{PlatformStatusHidden});
  EXPECT_EQ(ViewStateForStatus(PlatformStatus(a->platform)), ViewStateDormant);
  PlatformWindow* palette = PaletteWindow();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->title, "Windows");
  EXPECT_EQ(RectWidth(palette->ContentRect()), 200);
  EXPECT_EQ(palette->ContentRect().left, 94);  // where the first minimised window was
  // A press on the title bar gives the second window the focus, which decides the window
  // Alt-Escape acts on.
  screen.Click(AtFrame(b, 150, 5), 1, 0);
  screen.KeyDown(KeyEscape, 27, ModAlt);  // Alt-Escape minimises the focused window
  ASSERT_EQ(MinimisedCount(), 2u);
  // Two rows make 44 pixels, 22 each, so the offsets 5 and 30 used below fall in the first and the
  // second row.
  EXPECT_EQ(RectHeight(PaletteWindow()->ContentRect()), 44);

  // Press on the first row, drag to the second, release there: that one comes back.
  Rect rows = PaletteWindow()->ContentRect();
  screen.Press({rows.left + 50, rows.top + 5});
  screen.MoveTo({rows.left + 50, rows.top + 30});
  screen.Release({rows.left + 50, rows.top + 30});
  EXPECT_EQ(MinimisedCount(), 1u);
  EXPECT_EQ(MinimisedWindow(0), a->platform);
  EXPECT_EQ(PlatformStatus(b->platform), uint32_t{PlatformStatusFocused});

  PlatformBringToFront(a->platform);  // shows a listed window too
  EXPECT_EQ(MinimisedCount(), 0u);
  // The palette exists only while something is listed, so its pointer must be fetched again after
  // the list changes.
  EXPECT_EQ(PaletteWindow(), nullptr);
  EXPECT_NE(PlatformStatus(a->platform), uint32_t{PlatformStatusHidden});
}

TEST_F(WindowFrameTest, ADoubleClickOnTheTitleBarMinimisesUnlessTheStyleForbidsIt) {
  Window* plain = MakeWindow({100, 100, 400, 300});
  Window* fixed = MakeWindow({500, 100, 800, 300}, WindowNoMinimise | 0x10);
  screen.Press(AtFrame(fixed, 150, 10), 1, 0, 2);
  screen.Release(AtFrame(fixed, 150, 10));
  EXPECT_EQ(MinimisedCount(), 0u);
  int boxes = 0;
  // A double click on the title bar calls back with 1, where the zoom box gives 0, so one callback
  // can tell them apart.
  plain->onBox = [&](Window&, uint32_t modifiers, int which) {
    EXPECT_EQ(which, 1);
    EXPECT_TRUE(modifiers & ModDoubleClick);
    ++boxes;
  };
  screen.Press(AtFrame(plain, 150, 10), 1, 0, 2);
  screen.Release(AtFrame(plain, 150, 10));
  EXPECT_EQ(boxes, 1);  // the box callback stands in for the minimising
  EXPECT_EQ(MinimisedCount(), 0u);
  plain->onBox = nullptr;
  // The window is minimised by the second press itself; no release is needed.
  screen.Press(AtFrame(plain, 150, 10), 1, 0, 2);
  EXPECT_EQ(MinimisedCount(), 1u);
}

TEST_F(WindowFrameTest, TheSystemTitleDropsTheEmblemButTheFrameKeepsIt) {
  Window* w = MakeWindow({100, 100, 400, 300}, 0x10, std::string("\x10 Tandrel"));
  EXPECT_EQ(screen.Find(Id(w))->title, "Tandrel");
  EXPECT_EQ(w->platform->title, "\x10 Tandrel");
  // Titles are cut to 63 characters.
  PlatformSetTitle(w->platform, std::string(100, 'x'));
  EXPECT_EQ(w->platform->title.size(), 63u);
  // Titles are held with one byte per character and turned into UTF-8 for the system, so \xe9
  // becomes \xc3\xa9.
  PlatformSetTitle(w->platform, "Caf\xe9");
  EXPECT_EQ(screen.Find(Id(w))->title, "Caf\xc3\xa9");
}

}  // namespace
}  // namespace tandrel
