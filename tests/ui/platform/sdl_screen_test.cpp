#include "ui/platform/sdl/sdl_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "tests/ui/platform/xvfb_screen.h"
#include "ui/platform/emblem.h"

// After the window layer's names, which Xlib's macros would replace.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace tandrel {
namespace {

// Keeps a copy of each event in order of arrival, so a test can look at the whole run afterwards,
// and counts the idle calls.
struct Recorder final : ScreenSink {
  std::vector<BackendEvent> events;
  int idles = 0;
  bool Deliver(const BackendEvent& event) override {
    events.push_back(event);
    return false;
  }
  void Idle() override { ++idles; }
  // Returns copies in order of arrival, so index 0 is the oldest event of that kind since the list
  // was last cleared.
  std::vector<BackendEvent> Of(BackendEventKind kind) const {
    std::vector<BackendEvent> found;
    for (const BackendEvent& event : events)
      if (event.kind == kind) found.push_back(event);
    return found;
  }
};

class SdlScreenTest : public testing::XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    // The base SetUp may have skipped or failed, which doesn't stop this one by itself.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!testing::ToolOnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    screen = SdlScreen::Open();
    ASSERT_TRUE(screen);
    screen->SetSink(&sink);
  }
  void TearDown() override {
    // The screen closes its X connection while the server is still there; the base class comes
    // after.
    screen.reset();
    XvfbTest::TearDown();
  }

  // Gives false on a timeout. The condition is tried before the first pump, and the short sleep
  // keeps the wait from taking a whole processor.
  template <class Condition>
  bool PumpUntil(Condition&& done, int timeoutMs = 5000) {
    const uint64_t deadline = MonotonicMillis() + static_cast<uint64_t>(timeoutMs);
    while (!done()) {
      if (MonotonicMillis() >= deadline) return false;
      screen->Pump();
      SDL_Delay(5);
    }
    return true;
  }

  // A shown window, mapped and painted in one colour.
  BackendWindowId ShownWindow(const Rect& rect, bool popup, uint32_t colour) {
    const BackendWindowId id = screen->CreateWindow(rect, popup, "test");
    screen->ShowWindow(id, true);
    Display* x = SdlX11Display();
    // Mapping happens in the server some time after the call, so the window is awaited until it is
    // viewable before pixels are copied. A check that doesn't return is used because ASSERT macros
    // can't stand in a function that returns a value.
    EXPECT_TRUE(PumpUntil([&] {
      XWindowAttributes attributes;
      return XGetWindowAttributes(x, screen->XWindowOf(id), &attributes) && attributes.map_state == IsViewable;
    }));
    std::vector<uint32_t> pixels(size_t(RectWidth(rect)) * RectHeight(rect), colour);
    // The last argument is the distance between rows in words; here the rows are packed, so it
    // equals the width.
    screen->CopyPixels(id, {0, 0}, pixels.data(), RectWidth(rect), RectHeight(rect), size_t(RectWidth(rect)));
    screen->Pump();
    return id;
  }

  uint32_t ScreenPixel(int x, int y) {
    Display* display = SdlX11Display();
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    // A failed read gives a value above 24 bits, which equals no colour.
    if (!image) return 0xFFFFFFFF;
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  // Pumps while xdotool runs, so that SDL sees each event when it happens (it times
  // double clicks by its own clock).
  void Xdotool(const std::vector<std::string>& arguments) {
    testing::PipedProcess tool("xdotool", arguments, {"DISPLAY=" + server.Display()});
    ASSERT_TRUE(tool.Started());
    const uint64_t deadline = MonotonicMillis() + 10000;
    while (tool.ReadFor(5) && MonotonicMillis() < deadline) screen->Pump();
    ASSERT_EQ(tool.Wait(2000), 0);
    // Takes in what was sent just before xdotool ended.
    screen->Pump();
  }

  // Declared before the screen that points to it, so it is also destroyed after the screen.
  Recorder sink;
  std::unique_ptr<SdlScreen> screen;
};

TEST_F(SdlScreenTest, WindowsLandExactlyAndShowTheCopiedPixels) {
  const BackendWindowId id = ShownWindow({100, 100, 164, 148}, false, 0x336699);
  // A block copied into a part of the window, its rows 16 words apart.
  std::vector<uint32_t> block(16 * 10, 0xFF8000);
  // Of each 16-word row the first 10 words are copied, which covers x 105 to 114 and y 106 to 115
  // on the screen. (115, 116) is the first point beyond the corner and keeps the old colour.
  screen->CopyPixels(id, {5, 6}, block.data(), 10, 10, 16);
  screen->Pump();
  // Opposite corners of the 64 by 48 window, then the points just outside them, where the root is
  // black: right and bottom aren't part of the window.
  EXPECT_EQ(ScreenPixel(100, 100), 0x336699u);
  EXPECT_EQ(ScreenPixel(163, 147), 0x336699u);
  EXPECT_EQ(ScreenPixel(99, 100), 0u);
  EXPECT_EQ(ScreenPixel(164, 148), 0u);
  EXPECT_EQ(ScreenPixel(105, 106), 0xFF8000u);
  EXPECT_EQ(ScreenPixel(114, 115), 0xFF8000u);
  EXPECT_EQ(ScreenPixel(115, 116), 0x336699u);

  // Moved and grown: the new surface takes the pixels.
  screen->SetWindowRect(id, {300, 200, 400, 260});
  screen->Pump();
  std::vector<uint32_t> fill(100 * 60, 0x00FF00);
  screen->CopyPixels(id, {0, 0}, fill.data(), 100, 60, 100);
  // Growing from 64 by 48 to 100 by 60 may take the server a while. The last pixel is watched
  // because it lies in the part that the old size didn't have.
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(399, 259) == 0x00FF00u; }));
  EXPECT_EQ(ScreenPixel(300, 200), 0x00FF00u);

  Display* x = SdlX11Display();
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(x, screen->XWindowOf(id), &hint));
  EXPECT_STREQ(hint.res_class, "tandrel");
  // Xlib allocates both strings for the caller, and each needs its own XFree.
  XFree(hint.res_name);
  XFree(hint.res_class);
  // Nothing reserves an edge here, so the work area is the full 1280 by 800 screen.
  EXPECT_EQ(screen->WorkArea({10, 10, 20, 20}), (Rect{0, 0, 1280, 800}));
}

// Task bars and title bars find the emblem in every size made, as width, height
// and ARGB rows one after another; pop-up menus carry none.
TEST_F(SdlScreenTest, WindowsCarryTheEmblemAsTheirIcon) {
  const BackendWindowId window = screen->CreateWindow({10, 10, 60, 60}, false, "icon");
  const BackendWindowId popup = screen->CreateWindow({10, 10, 60, 60}, true, "menu");
  Display* x = SdlX11Display();
  const Atom property = XInternAtom(x, "_NET_WM_ICON", False);
  auto read = [&](BackendWindowId id) {
    std::vector<uint32_t> words;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, screen->XWindowOf(id), property, 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success && data) {
      if (format == 32)
        for (unsigned long i = 0; i < count; ++i) words.push_back(uint32_t(reinterpret_cast<unsigned long*>(data)[i]));
      XFree(data);
    }
    return words;
  };
  const std::vector<uint32_t> words = read(window);
  std::vector<uint32_t> expected;
  for (uint32_t size : {16u, 22u, 24u, 32u, 48u, 64u}) {
    const TrayImage emblem = EmblemImage(size);
    expected.push_back(size);
    expected.push_back(size);
    expected.insert(expected.end(), emblem.argb.begin(), emblem.argb.end());
  }
  EXPECT_EQ(words.size(), expected.size());
  EXPECT_TRUE(words == expected);
  EXPECT_TRUE(read(popup).empty());
}

TEST_F(SdlScreenTest, PopupsAreOverrideRedirect) {
  const BackendWindowId normal = ShownWindow({10, 10, 60, 60}, false, 0x111111);
  const BackendWindowId popup = ShownWindow({70, 10, 120, 60}, true, 0x222222);
  Display* x = SdlX11Display();
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(x, screen->XWindowOf(popup), &attributes));
  // Override redirect tells a window manager to leave the window alone, which a menu needs and a
  // normal window must not have.
  EXPECT_TRUE(attributes.override_redirect);
  ASSERT_TRUE(XGetWindowAttributes(x, screen->XWindowOf(normal), &attributes));
  EXPECT_FALSE(attributes.override_redirect);
  EXPECT_TRUE(screen->IsTopmost(popup));
  // Raising works across kinds: a normal window can go above a pop-up that was shown later.
  screen->RaiseWindow(normal);
  EXPECT_TRUE(screen->IsTopmost(normal));
}

TEST_F(SdlScreenTest, ClicksWheelAndKeysArriveInWindowCoordinates) {
  const BackendWindowId id = ShownWindow({100, 100, 300, 200}, false, 0x336699);
  screen->FocusWindow(id);
  // X sends the wheel as button 4, so that click becomes a wheel event and not a press. The sleep
  // of 1.2 s keeps the next click from counting as a continuation of the first, while 80 ms
  // between the last two is short enough for a double click.
  Xdotool({"mousemove", "120", "110", "click", "1", "click", "3", "click", "4", "sleep", "1.2", "click", "--repeat",
           "2", "--delay", "80", "1", "key", "shift+a"});
  // The a key and Shift are both released, so the second release marks the end of the input.
  ASSERT_TRUE(PumpUntil([&] { return sink.Of(BackendEventKind::KeyUp).size() >= 2; }));
  std::vector<BackendEvent> downs = sink.Of(BackendEventKind::MouseDown);
  // Left, right and the two quick left clicks; the wheel isn't among them.
  ASSERT_EQ(downs.size(), 4u);
  EXPECT_EQ(downs[0].window, id);
  EXPECT_EQ(downs[0].point, (Point{20, 10}));
  EXPECT_EQ(downs[0].screen, (Point{120, 110}));
  EXPECT_EQ(downs[0].button, 1);
  EXPECT_EQ(downs[0].clicks, 1);
  EXPECT_EQ(downs[1].button, 2);  // the right button
  EXPECT_EQ(downs[2].clicks, 1);
  EXPECT_EQ(downs[3].clicks, 2);  // the second of two quick clicks
  EXPECT_EQ(sink.Of(BackendEventKind::MouseUp).size(), 4u);
  std::vector<BackendEvent> wheel = sink.Of(BackendEventKind::MouseWheel);
  ASSERT_EQ(wheel.size(), 1u);
  // One wheel step up is 120.
  EXPECT_EQ(wheel[0].wheelDelta, 120);
  EXPECT_EQ(wheel[0].point, (Point{20, 10}));
  std::vector<BackendEvent> keys = sink.Of(BackendEventKind::KeyDown);
  ASSERT_GE(keys.size(), 2u);
  // Shift itself is a press and comes first, so the last press is the a key.
  EXPECT_EQ(keys.back().keyCode, 0x41);
  EXPECT_EQ(keys.back().character, 'A');
  EXPECT_EQ(keys.back().modifiers, 0x08u);
  EXPECT_GT(sink.idles, 0);

  // The pointer leaving the window is told.
  Xdotool({"mousemove", "700", "500"});
  EXPECT_TRUE(PumpUntil([&] { return !sink.Of(BackendEventKind::PointerLeft).empty(); }));
}

// A paint or a window shown during the pump waits for the server and so reads what
// came meanwhile into Xlib's queue, where the descriptor does not show it: the pump
// takes it before it returns, or the loop would sleep on it.
struct ReadingAhead final : ScreenSink {
  std::vector<BackendEvent> events;
  std::function<void()> onIdle;
  bool Deliver(const BackendEvent& event) override {
    events.push_back(event);
    return false;
  }
  void Idle() override {
    if (auto once = std::exchange(onIdle, nullptr)) once();
  }
};

TEST_F(SdlScreenTest, EventsReadAheadWhileThePumpRunsAreTakenBeforeItReturns) {
  const BackendWindowId id = ShownWindow({100, 100, 300, 200}, false, 0x336699);
  ReadingAhead reader;
  screen->SetSink(&reader);
  Display* other = XOpenDisplay(server.Display().c_str());
  ASSERT_TRUE(other);
  Display* own = SdlX11Display();
  reader.onIdle = [&] {
    // Another client's close request for the window, queued to us by the server...
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = screen->XWindowOf(id);
    close.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(other, screen->XWindowOf(id), False, NoEventMask, &close);
    XSync(other, False);
    // ...and read ahead by a call on SDL's connection that waits for a reply.
    XSync(own, False);
  };
  screen->Pump();
  EXPECT_FALSE(reader.onIdle);
  std::vector<BackendEvent> closes;
  for (const BackendEvent& event : reader.events)
    if (event.kind == BackendEventKind::CloseRequest) closes.push_back(event);
  ASSERT_EQ(closes.size(), 1u) << "the close request was left in Xlib's queue";
  EXPECT_EQ(closes[0].window, id);
  EXPECT_EQ(XEventsQueued(own, QueuedAlready), 0);
  XCloseDisplay(other);
  screen->SetSink(&sink);
}

// A held key repeats (the server's autorepeat, about 660 ms then every 40 ms) and is
// released once.
TEST_F(SdlScreenTest, AHeldKeyRepeatsAndIsReleasedOnce) {
  const BackendWindowId id = ShownWindow({100, 100, 300, 200}, false, 0x336699);
  screen->FocusWindow(id);
  // A key pressed before the focus arrives would go to no window, and its first press would be
  // missing from the record.
  ASSERT_TRUE(PumpUntil([&] { return SDL_GetKeyboardFocus() != nullptr; }));
  Xdotool({"keydown", "a", "sleep", "1.5", "keyup", "a"});
  ASSERT_TRUE(PumpUntil([&] { return !sink.Of(BackendEventKind::KeyUp).empty(); }));
  std::vector<BackendEvent> downs = sink.Of(BackendEventKind::KeyDown);
  // In 1.5 s about (1500 - 660) / 40 = 21 repeats are due; asking for four presses leaves room for
  // a slow machine.
  ASSERT_GE(downs.size(), 4u);
  EXPECT_FALSE(downs[0].repeat);
  for (size_t i = 1; i < downs.size(); ++i) {
    EXPECT_TRUE(downs[i].repeat) << i;
    EXPECT_EQ(downs[i].keyCode, 0x41);
    EXPECT_EQ(downs[i].character, 'a');
    // 0x2000 is the bit that marks a repeat.
    EXPECT_TRUE(downs[i].modifiers & 0x2000u);
  }
  // X autorepeat by default sends a release before each repeated press; none of those may come
  // through as a real one.
  EXPECT_EQ(sink.Of(BackendEventKind::KeyUp).size(), 1u);
}

TEST_F(SdlScreenTest, WhileRoutedPressesAnywhereReachThePopup) {
  const BackendWindowId normal = ShownWindow({100, 100, 300, 200}, false, 0x336699);
  const BackendWindowId popup = ShownWindow({400, 100, 480, 160}, true, 0xEEEEEE);
  screen->RoutePresses(popup);
  screen->Pump();
  Xdotool({"mousemove", "900", "700", "click", "1", "mousemove", "410", "110", "click", "1", "mousemove", "150",
           "150", "click", "1"});
  ASSERT_TRUE(PumpUntil([&] { return sink.Of(BackendEventKind::MouseUp).size() >= 3; }));
  std::vector<BackendEvent> downs = sink.Of(BackendEventKind::MouseDown);
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_EQ(downs[0].window, popup);  // outside every window of ours
  // The point is relative to the pop-up's corner even far outside it: 900 - 400 = 500 and 700 -
  // 100 = 600.
  EXPECT_EQ(downs[0].point, (Point{500, 600}));
  EXPECT_EQ(downs[1].window, popup);
  EXPECT_EQ(downs[1].point, (Point{10, 10}));
  EXPECT_EQ(downs[2].window, normal);  // on another window of ours: that window
  EXPECT_EQ(downs[2].point, (Point{50, 50}));

  // Routing ended: a press outside reaches nobody.
  screen->RoutePresses(0);
  // The counts below start from nothing, without the three clicks above.
  sink.events.clear();
  Xdotool({"mousemove", "900", "700", "click", "1", "mousemove", "150", "150", "click", "1"});
  // The second click is on a window and comes after the one outside, so once its release is here
  // the first click has had its chance to arrive.
  ASSERT_TRUE(PumpUntil([&] { return sink.Of(BackendEventKind::MouseUp).size() >= 1; }));
  downs = sink.Of(BackendEventKind::MouseDown);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].window, normal);
}

// Under a window manager (openbox) a borderless window still lands where it is put,
// and a pop-up is left alone.
TEST_F(SdlScreenTest, UnderAWindowManagerWindowsLandExactly) {
  if (!testing::ToolOnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
  testing::PipedProcess manager("openbox", {"--sm-disable"}, {"DISPLAY=" + server.Display()});
  // Managing has begun once a window of another client's is framed: openbox loses
  // the map requests of its first moments, and SDL would wait for ever for the map.
  Display* probe = XOpenDisplay(server.Display().c_str());
  ASSERT_NE(probe, nullptr);
  const Window window = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 10, 10, 0, 0, 0);
  // A managing window manager puts the window inside a frame, so its parent is no longer the root.
  // The map is asked for again on each try, because an earlier request may have been lost.
  auto framed = [&] {
    XMapWindow(probe, window);
    XSync(probe, False);
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(probe, window, &root, &parent, &children, &count);
    // XQueryTree allocates the list of children, or sets null when there are none.
    if (children) XFree(children);
    return parent != root;
  };
  const bool managing = PumpUntil(framed, 10000);
  // The probe is cleared away before the assertion, which would otherwise leave the window and its
  // connection behind on failure.
  XDestroyWindow(probe, window);
  XCloseDisplay(probe);
  ASSERT_TRUE(managing);
  const BackendWindowId id = ShownWindow({200, 150, 300, 230}, false, 0x336699);
  const BackendWindowId popup = ShownWindow({500, 150, 560, 190}, true, 0xCC3300);
  // The manager handles the window in its own time, so both corners are awaited; a window shifted
  // by even a pixel would leave one of them uncovered.
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(200, 150) == 0x336699u && ScreenPixel(299, 229) == 0x336699u; }))
      << std::hex << ScreenPixel(200, 150);
  EXPECT_EQ(ScreenPixel(500, 150), 0xCC3300u);
  screen->SetWindowRect(id, {600, 400, 700, 480});
  std::vector<uint32_t> fill(100 * 80, 0x00FF00);
  screen->CopyPixels(id, {0, 0}, fill.data(), 100, 80, 100);
  // The new place and the new height of 80 are both needed for these two corners to turn green.
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(600, 400) == 0x00FF00u && ScreenPixel(699, 479) == 0x00FF00u; }));
  // A click lands in the window's own coordinates, the first one included.
  Xdotool({"mousemove", "610", "405", "click", "1"});
  ASSERT_TRUE(PumpUntil([&] { return !sink.Of(BackendEventKind::MouseDown).empty(); }));
  EXPECT_EQ(sink.Of(BackendEventKind::MouseDown)[0].point, (Point{10, 5}));
  (void)popup;
}

// A pop-up opened by a press is routed once that press's button is up.
TEST_F(SdlScreenTest, RoutingStartsWhenTheOpeningPressEnds) {
  const BackendWindowId normal = ShownWindow({100, 100, 300, 200}, false, 0x336699);
  Xdotool({"mousemove", "150", "150", "mousedown", "1"});
  ASSERT_TRUE(PumpUntil([&] { return sink.Of(BackendEventKind::MouseDown).size() == 1; }));
  const BackendWindowId popup = ShownWindow({400, 100, 480, 160}, true, 0xEEEEEE);
  // Asked for while the button is still down, as when a menu opens on a press.
  screen->RoutePresses(popup);
  Xdotool({"mouseup", "1"});
  ASSERT_TRUE(PumpUntil([&] { return sink.Of(BackendEventKind::MouseUp).size() == 1; }));
  // The release belongs to the window that took its press, even though the routing was asked for
  // in between.
  EXPECT_EQ(sink.Of(BackendEventKind::MouseUp)[0].window, normal);
  Xdotool({"mousemove", "900", "700", "click", "1"});
  ASSERT_TRUE(PumpUntil([&] { return sink.Of(BackendEventKind::MouseDown).size() == 2; }));
  // The next press, outside both windows, reaches the pop-up, so the routing was put off and not
  // lost.
  EXPECT_EQ(sink.Of(BackendEventKind::MouseDown)[1].window, popup);
}

}  // namespace
}  // namespace tandrel
