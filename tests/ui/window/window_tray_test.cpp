// Going to the tray on the in-memory screen, with a stand-in tray icon: the windows
// hide only when an icon was made, come back on its activation, and its exit runs
// the program's quit path.
#include <gtest/gtest.h>

#include "base/main_thread_calls.h"
#include "tests/ui/screen_fixture.h"
#include "ui/platform/tray.h"
#include "ui/window/window_tray.h"

namespace tandrel {
namespace {

using testing::ScreenTest;

class StandInTray : public TrayIcon {
 public:
  TrayKind Kind() const override { return TrayKind::StatusNotifier; }
  int Fd() const override { return -1; }
  void Dispatch() override {}
};

bool desktopHasTray = true;
int traysMade = 0;
TrayCallbacks lastCallbacks;
std::string lastTooltip;
int quits = 0;

std::unique_ptr<TrayIcon> MakeStandIn(const std::string& tooltip, const TrayImage& image,
                                      const TrayCallbacks& callbacks) {
  EXPECT_GT(image.width, 0u);
  if (!desktopHasTray) return nullptr;
  ++traysMade;
  lastCallbacks = callbacks;
  lastTooltip = tooltip;
  return std::make_unique<StandInTray>();
}

class WindowTrayTest : public ScreenTest {
 protected:
  WindowTrayTest() {
    MainThreadCallsStart();
    desktopHasTray = true;
    traysMade = 0;
    quits = 0;
    SetTrayMaker(MakeStandIn);
    SetTrayQuitHandler([] { ++quits; });
    SetProgramNames("Tandrel", "Tandrel Dock");
  }
  ~WindowTrayTest() override {
    RunMainThreadCalls();
    SetTrayMaker(nullptr);
    SetTrayQuitHandler(nullptr);
  }
  void RightClickMinimiseBox(Window* w) {
    Rect box = FramePartRect(*w->platform, PartMinimiseBox);
    ASSERT_FALSE(RectIsEmpty(box));
    screen.Click(AtFrame(w, (box.left + box.right) / 2, (box.top + box.bottom) / 2), 2);
    screen.Settle();
  }
};

TEST_F(WindowTrayTest, RightClickOnTheMinimiseBoxHidesEveryWindowUntilTheIconIsActivated) {
  Window* a = MakeWindow({100, 100, 400, 300});
  Window* b = MakeWindow({500, 100, 700, 300});
  Window* hidden = MakeWindow({100, 400, 300, 500});
  PlatformHide(hidden->platform);

  RightClickMinimiseBox(a);
  ASSERT_TRUE(PlatformInTray());
  EXPECT_EQ(traysMade, 1);
  EXPECT_EQ(lastTooltip, "Tandrel");
  EXPECT_FALSE(a->platform->visible);
  EXPECT_FALSE(b->platform->visible);
  EXPECT_EQ(MinimisedCount(), 0u);  // the tray, not the palette

  // Going again while there changes nothing.
  EXPECT_TRUE(PlatformMinimiseToTray(true));
  EXPECT_EQ(traysMade, 1);

  lastCallbacks.activate(lastCallbacks.context);
  EXPECT_TRUE(PlatformInTray());  // posted, so the icon outlives its own dispatch
  RunMainThreadCalls();
  EXPECT_FALSE(PlatformInTray());
  EXPECT_TRUE(a->platform->visible);
  EXPECT_TRUE(b->platform->visible);
  EXPECT_FALSE(hidden->platform->visible);  // what was hidden before stays hidden
  EXPECT_EQ(quits, 0);
}

TEST_F(WindowTrayTest, WithNoTrayTheWindowsStayShown) {
  desktopHasTray = false;
  Window* a = MakeWindow({100, 100, 400, 300});
  RightClickMinimiseBox(a);
  EXPECT_FALSE(PlatformInTray());
  EXPECT_TRUE(a->platform->visible);
  PlatformRequestTray(true);
  RunMainThreadCalls();
  EXPECT_FALSE(PlatformInTray());
  EXPECT_TRUE(a->platform->visible);
}

TEST_F(WindowTrayTest, TheRequestIsPostedAndShowingAWindowComesBackFromTheTray) {
  Window* a = MakeWindow({100, 100, 400, 300});
  Window* b = MakeWindow({500, 100, 700, 300});
  PlatformRequestTray(true);
  EXPECT_TRUE(a->platform->visible);  // not before the posted call runs
  RunMainThreadCalls();
  ASSERT_TRUE(PlatformInTray());
  EXPECT_FALSE(a->platform->visible);

  // A window destroyed while in the tray is simply not shown again.
  windows.erase(windows.begin() + 1);
  PlatformShow(a->platform);
  EXPECT_FALSE(PlatformInTray());
  EXPECT_TRUE(a->platform->visible);
  (void)b;
}

TEST_F(WindowTrayTest, ExitRunsTheQuitPathAfterTheIconsDispatch) {
  Window* a = MakeWindow({100, 100, 400, 300});
  ASSERT_TRUE(PlatformMinimiseToTray(true));
  lastCallbacks.exit(lastCallbacks.context);
  EXPECT_EQ(quits, 0);
  RunMainThreadCalls();
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(a->platform->visible);  // quitting, not coming back
  PlatformMinimiseToTray(false);
  EXPECT_TRUE(a->platform->visible);
}

}  // namespace
}  // namespace tandrel
