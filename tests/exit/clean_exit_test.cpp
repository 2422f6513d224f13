// The end of a session with windows: the program opens its dialogs and windows on a
// desktop of its own (a screen and a session bus, as a user's), and quits with
// status 0 and nothing on standard error. Built with the sanitizers, this is
// where a block the program leaves at exit, or memory used after it was freed on the
// way out, shows: the checkers then write to standard error and fail the status.
#include <gtest/gtest.h>

#include "tests/e2e/desktop_test.h"

namespace tandrel::testing {
namespace {

class CleanExitTest : public DesktopTest {
 protected:
  // The alerts of a first start, answered with their default buttons.
  void AnswerStartAlerts() {
    ASSERT_TRUE(PollUntil([&] { return !X().WindowsTitled("Configure UPnP Router?").empty(); }, 10000))
        << "no UPnP offer at the first start";
    for (const char* title : {"Address In Use", "Configure UPnP Router?"}) {
      std::vector<unsigned long> ids = X().WindowsTitled(title);
      if (ids.empty()) continue;
      if (std::optional<ShownWindow> alert = X().Locate(ids.back(), 0, 0))
        X().Click(alert->x + 20, alert->y + alert->height / 2);
      X().Press(XK_Return);
      EXPECT_TRUE(X().WaitUntilGone(title)) << title;
    }
  }

  // A key on the focused window and the window it opens.
  std::optional<ShownWindow> Open(KeySym key, const WindowKind& kind) {
    X().Press(key, HoldControl);
    return WaitFor(kind);
  }
};

TEST_F(CleanExitTest, AfterTheNameDialogAndEveryKindOfWindowControlQEndsQuietly) {
  std::unique_ptr<PipedProcess> program = StartFresh();
  std::optional<ShownWindow> dialog = WaitFor(NameDialogKind);
  ASSERT_TRUE(dialog) << program->ErrorText();
  AnswerStartAlerts();
  X().ClickContent(*dialog, 150, 58);
  ASSERT_TRUE(X().WaitUntilFocused(*dialog)) << "the name dialog did not take the keyboard back";
  X().Type("Carol");
  X().Press(XK_Return);
  std::optional<ShownWindow> main = WaitFor(MainWindowKind);
  ASSERT_TRUE(main) << program->ErrorText();
  ASSERT_TRUE(X().WaitUntilFocused(*main));

  ASSERT_TRUE(Open(XK_k, ConnectDialogKind)) << "Control+K showed no connect dialog";
  X().Press(XK_Escape);
  EXPECT_TRUE(X().WaitUntilGone(ConnectDialogKind.title)) << "Escape left the connect dialog";
  ASSERT_TRUE(X().WaitUntilFocused(*main));
  EXPECT_TRUE(Open(XK_h, ChatWindowKind)) << "Control+H showed no chat window";
  EXPECT_TRUE(Open(XK_b, AddressBookKind)) << "Control+B showed no address book";

  // "Settings", the third item of the main menu.
  ASSERT_TRUE(X().ChooseFromMainMenu(*main, 2)) << "no main menu";
  ASSERT_TRUE(WaitFor(SettingsWindowKind)) << "the main menu's \"Settings\" showed no settings window";
  X().Press(XK_Escape);
  EXPECT_TRUE(X().WaitUntilGone(SettingsWindowKind.title)) << "Escape left the settings window";

  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();
  EXPECT_EQ(program->ErrorText(), "");
}

}  // namespace
}  // namespace tandrel::testing
