// Hiding into the tray and back as a user has it: with "Start Tandrel Minimized" the
// program starts as an icon in the desktop's tray (trayer, an XEmbed tray, here),
// and a click on the icon brings its main window back.
#include <gtest/gtest.h>

#include "tests/e2e/desktop_test.h"

namespace tandrel::testing {
namespace {

class TrayTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!ToolOnPath("trayer")) GTEST_SKIP() << "trayer is not installed (tools/bootstrap.sh installs it)";
    trayer = std::make_unique<PipedProcess>(
        "trayer", std::vector<std::string>{"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "100"},
        std::vector<std::string>{"DISPLAY=" + session->Display()});
    Display* display = X().Connection();
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    ASSERT_TRUE(PollUntil([&] { return XGetSelectionOwner(display, selection) != None; }, 10000)) << "no tray";
  }

  // The program's icon in the tray: a small window of the program's name embedded
  // in the tray's own.
  std::optional<ShownWindow> TrayIcon() {
    for (unsigned long id : X().WindowsTitled("Tandrel")) {
      ::Window root, parent, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(X().Connection(), id, &root, &parent, &children, &count)) continue;
      if (children) XFree(children);
      XWindowAttributes attributes;
      if (parent == root || !XGetWindowAttributes(X().Connection(), id, &attributes) || attributes.width > 64) continue;
      ::Window child;
      int x = 0, y = 0;
      XTranslateCoordinates(X().Connection(), id, root, 0, 0, &x, &y, &child);
      return ShownWindow{id, x, y, attributes.width, attributes.height, x, y, attributes.width, attributes.height};
    }
    return std::nullopt;
  }

  std::unique_ptr<PipedProcess> trayer;
};

TEST_F(TrayTest, StartedMinimizedItWaitsInTheTrayAndAClickOnItsIconShowsTheMainWindow) {
  // The X tray: the session's own bus has no StatusNotifier watcher.
  std::unique_ptr<PipedProcess> program = StartNamed([](Application& stored) { stored.settings.shid = true; });
  ASSERT_TRUE(program);
  std::optional<ShownWindow> icon;
  ASSERT_TRUE(PollUntil(
      [&] {
        icon = TrayIcon();
        return icon && !X().FindWindow(MainWindowKind.title, MainWindowKind.width, MainWindowKind.height);
      },
      10000, 20))
      << "not hidden in the tray:\n"
      << program->ErrorText();

  X().Click(icon->x + icon->width / 2, icon->y + icon->height / 2);
  std::optional<ShownWindow> main = WaitFor(MainWindowKind);
  EXPECT_TRUE(main) << "a click on the tray icon did not show the main window";
  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();
}

}  // namespace
}  // namespace tandrel::testing
