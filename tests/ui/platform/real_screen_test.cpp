// The window layer on the real screen: the backend behind it on Xvfb, driven by the
// main loop, with views painting and taking clicks and keys that xdotool sends.
#include <gtest/gtest.h>

#include "base/main_loop.h"
#include "tests/ui/platform/xvfb_screen.h"
#include "tests/ui/recording_view.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/platform/sdl/screen_loop.h"
#include "ui/platform/sdl/sdl_screen.h"
#include "ui/view/container_view.h"
#include "ui/view/window.h"
#include "ui/window/window_life.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tandrel {
namespace {

using testing::FocusableView;

class RealScreen : public testing::XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!testing::ToolOnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    screen = SdlScreen::Open();
    ASSERT_TRUE(screen);
    StartWindowLayer(*screen);
    ScreenLoopAttach(screen.get());
    started = true;
  }
  void TearDown() override {
    if (started) {
      windows.clear();
      ScreenLoopAttach(nullptr);
      StopWindowLayer();
    }
    screen.reset();
    XvfbTest::TearDown();
  }

  template <class Condition>
  bool LoopUntil(Condition&& done, int timeoutMs = 5000) {
    const uint64_t deadline = MonotonicMillis() + static_cast<uint64_t>(timeoutMs);
    while (!done()) {
      if (MonotonicMillis() >= deadline) return false;
      RunMessageLoopOnce(10);
    }
    return true;
  }

  // Runs xdotool while the loop goes on.
  void Xdotool(const std::vector<std::string>& arguments) {
    testing::PipedProcess tool("xdotool", arguments, {"DISPLAY=" + server.Display()});
    ASSERT_TRUE(tool.Started());
    const uint64_t deadline = MonotonicMillis() + 10000;
    while (tool.ReadFor(2) && MonotonicMillis() < deadline) RunMessageLoopOnce(5);
    ASSERT_EQ(tool.Wait(2000), 0);
  }

  uint32_t ScreenPixel(int x, int y) {
    Display* display = SdlX11Display();
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFF;
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  // A resizable window filled by one coloured view, its top-left corner on even
  // coordinates so that moves (in steps of 2) land where the pointer says.
  Window* MakeFilledWindow(const Rect& content, uint32_t style = WindowCloseBox | WindowResizable | 0x10) {
    windows.push_back(CreateWindow<>(content, style, "Real"));
    Window* w = windows.back().get();
    ContainerView* root = CreateView<ContainerView>(w, {0, 0, 4000, 4000}, OptionVisible);
    FocusableView* view = CreateView<FocusableView>(root, {0, 0, 4000, 4000}, OptionVisible);
    view->colour = 0x00CC6633;
    const Rect& r = w->platform->windowRect;
    PlatformSetFrame(w->platform, RectOffset(PlatformGetFrame(w->platform), r.left & 1, r.top & 1));
    return w;
  }
  Point OnScreen(Window* w, Point inWindow) {
    return {w->platform->windowRect.left + inWindow.x, w->platform->windowRect.top + inWindow.y};
  }
  Point PartCentre(Window* w, int part) {
    const Rect r = FramePartRect(*w->platform, part);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Drag(Point from, Point to) {
    Xdotool({"mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1", "mousemove",
             std::to_string(to.x), std::to_string(to.y), "mouseup", "1"});
  }

  std::unique_ptr<SdlScreen> screen;
  std::vector<WindowOwner<>> windows;
  bool started = false;
};

TEST_F(RealScreen, AWindowPaintsItsViewsAndTakesClicksAndKeys) {
  windows.push_back(CreateWindow<>({200, 150, 400, 250}, WindowCloseBox | 0x10, "Real"));
  Window* w = windows.back().get();
  ContainerView* root = CreateView<ContainerView>(w, {0, 0, 200, 100}, OptionVisible);
  FocusableView* view = CreateView<FocusableView>(root, {0, 0, 200, 100}, OptionVisible);
  view->colour = 0x00CC6633;
  const Rect content = PlatformGetFrame(w->platform);
  EXPECT_EQ(content, (Rect{200, 150, 400, 250}));
  // The view's colour fills the content; the frame around it is drawn too.
  ASSERT_TRUE(LoopUntil([&] { return ScreenPixel(content.left, content.top) == 0xCC6633u; }));
  EXPECT_EQ(ScreenPixel(content.right - 1, content.bottom - 1), 0xCC6633u);
  EXPECT_NE(ScreenPixel(content.left + 50, content.top - 10), 0u);
  EXPECT_EQ(ScreenPixel(content.left - 30, content.top - 30), 0u);

  Xdotool({"mousemove", std::to_string(content.left + 20), std::to_string(content.top + 10), "click", "1", "key",
           "x"});
  ASSERT_TRUE(LoopUntil([&] { return view->Presses().size() >= 2 && view->lastKey.keyCode == 0x58; }));
  EXPECT_EQ(view->Presses(), (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(view->lastMouse.Where(), (Point{20, 10}));
  EXPECT_EQ(view->lastKey.character, 'x');
}

// The frame and content the X server shows are, pixel for pixel, what the in-memory
// screen holds for the same window: the backend copies exactly what the layer draws.
TEST_F(RealScreen, TheServerShowsWhatTheMemoryScreenHolds) {
  const Rect content{200, 150, 390, 276};
  std::vector<Point> points;
  std::vector<uint32_t> expected;
  ScreenLoopAttach(nullptr);
  StopWindowLayer();
  {
    MemoryScreen memory;
    StartWindowLayer(memory);
    Window* w = MakeFilledWindow(content);
    memory.Settle();
    const FrameBorders b = w->platform->borders;
    points = {{w->platform->Width() / 2, b.top / 2},  // the title bar
              {b.left, b.top},                        // the content's corner
              {w->platform->Width() - b.right - 1, w->platform->Height() - b.bottom - 1},
              PartCentre(w, PartCloseBox),
              {0, 0}};
    for (Point p : points) expected.push_back(memory.PixelAt(w->platform->backendId, p.x, p.y) & 0xFFFFFF);
    windows.clear();
    StopWindowLayer();
  }
  StartWindowLayer(*screen);
  ScreenLoopAttach(screen.get());

  Window* w = MakeFilledWindow(content);
  auto shown = [&] {
    for (size_t i = 0; i < points.size(); ++i) {
      const Point at = OnScreen(w, points[i]);
      if (ScreenPixel(at.x, at.y) != expected[i]) return false;
    }
    return true;
  };
  ASSERT_TRUE(LoopUntil(shown));
  EXPECT_EQ(expected[1], 0xCC6633u);
  EXPECT_NE(expected[0], expected[1]);
}

TEST_F(RealScreen, DraggingTheTitleBarMovesTheWindowInStepsOfTwo) {
  Window* w = MakeFilledWindow({200, 150, 400, 250});
  const Rect before = w->platform->windowRect;
  const Point grab = OnScreen(w, {w->platform->Width() / 2, w->platform->borders.top / 2});
  ASSERT_TRUE(LoopUntil([&] { return ScreenPixel(before.left + w->platform->borders.left, before.top + w->platform->borders.top) == 0xCC6633u; }));
  Drag(grab, {grab.x + 51, grab.y + 33});
  ASSERT_TRUE(LoopUntil([&] { return w->platform->windowRect.left != before.left; }));
  EXPECT_EQ(w->platform->windowRect, RectOffset(before, 50, 32));
  // The X window went there too: the content's corner is painted at its new place.
  const Rect content = PlatformGetFrame(w->platform);
  EXPECT_TRUE(LoopUntil([&] { return ScreenPixel(content.left, content.top) == 0xCC6633u; }));
}

TEST_F(RealScreen, ResizingByTheCornerKeepsTheSizeLimits) {
  Window* w = MakeFilledWindow({200, 150, 400, 250});
  PlatformSetSizeLimits(w->platform, 120, 80, 300, 200);
  const Rect corner = FramePartRect(*w->platform, PartResizeCorner);
  ASSERT_FALSE(RectIsEmpty(corner));
  ASSERT_TRUE(LoopUntil([&] { const Rect c = PlatformGetFrame(w->platform); return ScreenPixel(c.left, c.top) == 0xCC6633u; }));
  Point grab = OnScreen(w, {(corner.left + corner.right) / 2, (corner.top + corner.bottom) / 2});
  Drag(grab, {grab.x + 400, grab.y + 300});
  ASSERT_TRUE(LoopUntil([&] { return RectWidth(PlatformGetFrame(w->platform)) == 300; }));
  Rect c = PlatformGetFrame(w->platform);
  EXPECT_EQ(RectHeight(c), 200);
  // The grown part is painted on the server.
  EXPECT_TRUE(LoopUntil([&] { return ScreenPixel(c.right - 1, c.bottom - 1) == 0xCC6633u; }));

  grab = OnScreen(w, PartCentre(w, PartResizeCorner));
  Drag(grab, {10, 10});  // far above and left of the window
  ASSERT_TRUE(LoopUntil([&] { return RectWidth(PlatformGetFrame(w->platform)) == 120; }));
  EXPECT_EQ(RectHeight(PlatformGetFrame(w->platform)), 80);
}

bool popupDismissed = false;

void PopupEvents(Window& window, PlatformWindow& platform, const ViewEvent& event) {
  if (event.kind == EventTransientsDismissed) {
    popupDismissed = true;
    PlatformHide(&platform);
    return;
  }
  DefaultWindowEvent(window, platform, event);
}

TEST_F(RealScreen, AClickOutsideTheProgramClosesAnOpenTransientWindow) {
  popupDismissed = false;
  MakeFilledWindow({200, 150, 400, 250});
  windows.push_back(CreateWindow<>({500, 400, 600, 460}, WindowThinFrame | WindowTransient | 0x10, "", &PopupEvents));
  Window* popup = windows.back().get();
  CreateView<ContainerView>(popup, {0, 0, 100, 60}, OptionVisible);
  ASSERT_TRUE(popup->platform->visible);
  // Let the routing start before the press outside.
  LoopUntil([] { return false; }, 300);
  Xdotool({"mousemove", "50", "700", "click", "1"});
  ASSERT_TRUE(LoopUntil([&] { return popupDismissed; }));
  EXPECT_FALSE(popup->platform->visible);
}

}  // namespace
}  // namespace tandrel
