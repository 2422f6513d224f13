// The window layer on the real screen: the backend behind it on Xvfb, driven by the
// main loop, with views painting and taking clicks and keys that xdotool sends.
#include <gtest/gtest.h>

#include "base/main_loop.h"
#include "tests/ui/platform/xvfb_screen.h"
#include "tests/ui/recording_view.h"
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
    // A skip or failed assertion in the base SetUp merely returns from it, so this one has to stop
    // by itself.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!testing::ToolOnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    screen = SdlScreen::Open();
    ASSERT_TRUE(screen);
    // The window layer is started on the open screen before the main loop is attached to it;
    // TearDown undoes these steps in reverse.
    StartWindowLayer(*screen);
    ScreenLoopAttach(screen.get());
    // Set last, so that TearDown doesn't stop a layer that a skip or failure kept from starting.
    started = true;
  }
  void TearDown() override {
    if (started) {
      // The windows go first, while the layer and the screen they belong to still exist. The
      // screen is closed after the loop has let go of it and before the base class ends its part.
      windows.clear();
      ScreenLoopAttach(nullptr);
      StopWindowLayer();
    }
    screen.reset();
    XvfbTest::TearDown();
  }

  // Turns the main loop until the condition holds, and gives false on a timeout. The condition is
  // tried before the first turn, so one that already holds costs no wait.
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
    // A failed assertion here returns from this helper alone; the calling test runs on and fails
    // by its own checks.
    ASSERT_EQ(tool.Wait(2000), 0);
  }

  uint32_t ScreenPixel(int x, int y) {
    Display* display = SdlX11Display();
    // Reading the root window gives what the screen really shows at that point, whichever window
    // drew it.
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    // No masked pixel has its top byte set, so this value can't be mistaken for a colour.
    if (!image) return 0xFFFFFFFF;
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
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
  // The view is 200 by 100, the same size as the window's content (400 - 200 by 250 - 150), so its
  // colour should reach every corner.
  view->colour = 0x00CC6633;
  const Rect content = PlatformGetFrame(w->platform);
  EXPECT_EQ(content, (Rect{200, 150, 400, 250}));
  // The view's colour fills the content; the frame around it is drawn too.
  ASSERT_TRUE(LoopUntil([&] { return ScreenPixel(content.left, content.top) == 0xCC6633u; }));
  // Right and bottom lie just outside the rectangle, so the last content pixel is (399, 249).
  EXPECT_EQ(ScreenPixel(content.right - 1, content.bottom - 1), 0xCC6633u);
  // Ten pixels above the content is still frame, which isn't black; thirty pixels out on both
  // sides is the bare black root.
  EXPECT_NE(ScreenPixel(content.left + 50, content.top - 10), 0u);
  EXPECT_EQ(ScreenPixel(content.left - 30, content.top - 30), 0u);

  Xdotool({"mousemove", std::to_string(content.left + 20), std::to_string(content.top + 10), "click", "1", "key",
           "x"});
  // Input can still be on its way when xdotool exits, so the loop goes on until both the click and
  // the key have arrived. 0x58 is the code of the X key.
  ASSERT_TRUE(LoopUntil([&] { return view->Presses().size() >= 2 && view->lastKey.keyCode == 0x58; }));
  EXPECT_EQ(view->Presses(), (std::vector<std::string>{"down", "up"}));
  // The pointer went to (220, 160) on the screen, which is (20, 10) from the content's corner at
  // (200, 150).
  EXPECT_EQ(view->lastMouse.Where(), (Point{20, 10}));
  EXPECT_EQ(view->lastKey.character, 'x');
}

}  // namespace
}  // namespace tandrel
