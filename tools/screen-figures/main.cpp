// Figures of the window layer on a real X screen ($DISPLAY, an Xvfb will do): idle
// wake-ups with windows open, a key press to its pixels on the server, and a full
// repaint of a 390x326 window. It prints figures; it asserts none.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/main_loop.h"
#include "tests/ui/recording_view.h"
#include "ui/platform/sdl/screen_loop.h"
#include "ui/platform/sdl/sdl_display.h"
#include "ui/platform/sdl/sdl_screen.h"
#include "ui/view/container_view.h"
#include "ui/view/window.h"
#include "ui/window/window_life.h"

// After the program's headers: Xlib's macros would rename their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tandrel {
namespace {

using Clock = std::chrono::steady_clock;

// Changes its colour on every key, so the press shows on the screen.
class KeyColourView : public testing::FocusableView {
 public:
  void KeyDown(const KeyEvent& e) override {
    FocusableView::KeyDown(e);
    colour = colour == 0x00CC6633 ? 0x00336699 : 0x00CC6633;
    InvalidateWholeView(this);
  }
};

long VoluntarySwitches() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
  return -1;
}

uint32_t RootPixel(Display* display, int x, int y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0xFFFFFFFF;
  const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

int Run() {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "screen-figures: no DISPLAY (run it under an X server, e.g. xvfb-run)\n");
    return 2;
  }
  std::unique_ptr<SdlScreen> screen = SdlScreen::Open();
  if (!screen) {
    std::fprintf(stderr, "screen-figures: the screen could not be opened\n");
    return 2;
  }
  StartWindowLayer(*screen);
  ScreenLoopAttach(screen.get());
  std::vector<WindowOwner<>> windows;
  KeyColourView* keyed = nullptr;
  for (int i = 0; i < 3; ++i) {
    const Rect content{40 + 420 * i, 60, 40 + 420 * i + 390, 60 + 326};
    windows.push_back(CreateWindow<>(content, WindowCloseBox | WindowResizable | 0x10, "Figures"));
    Window* w = windows.back().get();
    ContainerView* root = CreateView<ContainerView>(w, {0, 0, 390, 326}, OptionVisible);
    keyed = CreateView<KeyColourView>(root, {0, 0, 390, 326}, OptionVisible);
    keyed->colour = 0x00CC6633;
  }
  Window* last = windows.back().get();
  for (int i = 0; i < 50; ++i) RunMessageLoopOnce(10);

  // Idle: nothing happens for 5 s; every return from the wait is a wake-up.
  {
    const long switchesBefore = VoluntarySwitches();
    const uint64_t end = MonotonicMillis() + 5000;
    long rounds = 0;
    for (uint64_t now = MonotonicMillis(); now < end; now = MonotonicMillis()) {
      RunMessageLoopOnce(static_cast<int>(end - now));
      ++rounds;
    }
    std::printf("idle, 3 windows open: %.1f loop wake-ups/s, %.1f voluntary context switches/s\n", rounds / 5.0,
                (VoluntarySwitches() - switchesBefore) / 5.0);
  }

  // A key press to its pixels on the server, read back from a second connection.
  {
    Display* probe = XOpenDisplay(nullptr);
    const KeyCode key = XKeysymToKeycode(probe, XK_x);
    const Rect content = PlatformGetFrame(last->platform);
    PlatformBringToFront(last->platform);
    XTestFakeMotionEvent(probe, -1, content.left + 100, content.top + 100, CurrentTime);
    XTestFakeButtonEvent(probe, 1, True, CurrentTime);
    XTestFakeButtonEvent(probe, 1, False, CurrentTime);
    XFlush(probe);
    for (int i = 0; i < 50; ++i) RunMessageLoopOnce(10);
    std::vector<double> ms;
    int lost = 0;
    for (int i = 0; i < 50; ++i) {
      const uint32_t want = keyed->colour == 0x00CC6633 ? 0x336699u : 0xCC6633u;
      const auto start = Clock::now();
      XTestFakeKeyEvent(probe, key, True, CurrentTime);
      XTestFakeKeyEvent(probe, key, False, CurrentTime);
      XFlush(probe);
      bool seen = false;
      while (Clock::now() - start < std::chrono::seconds(2)) {
        RunMessageLoopOnce(0);
        if (RootPixel(probe, content.left + 200, content.top + 200) == want) {
          seen = true;
          break;
        }
      }
      if (!seen) {
        ++lost;
        continue;
      }
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      for (int j = 0; j < 3; ++j) RunMessageLoopOnce(5);
    }
    XCloseDisplay(probe);
    if (ms.empty())
      std::printf("key to pixels: no press reached the screen (%d lost)\n", lost);
    else
      std::printf("key to pixels (%zu presses, %d lost): median %.2f ms, 99th percentile %.2f ms\n", ms.size(), lost,
                  Percentile(ms, 0.5), Percentile(ms, 0.99));
  }

  // A full repaint of one 390x326 window: views drawn, frame drawn, pixels to the server.
  {
    Display* display = SdlX11Display();
    const int rounds = 200;
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
      PlatformInvalidateAll(last->platform);
      PlatformInvalidateFrame(last->platform, {0, 0, last->platform->Width(), last->platform->Height()});
      PaintPendingWindows();
    }
    XSync(display, False);
    const double each = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
    std::printf("full repaint of a 390x326 window, frame included, to the server: %.0f us\n", each);
  }

  windows.clear();
  ScreenLoopAttach(nullptr);
  StopWindowLayer();
  return 0;
}

}  // namespace
}  // namespace tandrel

int main() { return tandrel::Run(); }
