// The first start and the end of a session as a user has them: the name asked for,
// the main window shown, and Control+Q ending the program with its state saved.
#include <gtest/gtest.h>

#include "tests/e2e/desktop_test.h"

namespace tandrel::testing {
namespace {

class FirstStartTest : public DesktopTest {
 protected:
  // Answers the alerts of a first start (the UPnP offer, and "Address In Use" when
  // another program holds the default port) with their default buttons.
  void AnswerStartAlerts() {
    ASSERT_TRUE(PollUntil([&] { return !X().WindowsTitled("Configure UPnP Router?").empty(); }, 10000))
        << "no UPnP offer at the first start";
    for (const char* title : {"Address In Use", "Configure UPnP Router?"}) {
      if (X().WindowsTitled(title).empty()) continue;
      std::vector<unsigned long> ids = X().WindowsTitled(title);
      std::optional<ShownWindow> alert = X().Locate(ids.back(), 0, 0);
      // A click on the alert gives it the keyboard; Return presses its default button.
      if (alert) X().Click(alert->x + 20, alert->y + alert->height / 2);
      X().Press(XK_Return);
      EXPECT_TRUE(X().WaitUntilGone(title)) << title;
    }
  }

  // Types the name into the name dialog and accepts it; the main window then.
  std::optional<ShownWindow> GiveName(const std::string& name) {
    std::optional<ShownWindow> dialog = WaitFor(NameDialogKind);
    EXPECT_TRUE(dialog) << "no name dialog";
    if (!dialog) return std::nullopt;
    AnswerStartAlerts();
    X().ClickContent(*dialog, 150, 58);
    EXPECT_TRUE(X().WaitUntilFocused(*dialog)) << "the name dialog did not take the keyboard back";
    X().Type(name);
    X().Press(XK_Return);
    return WaitFor(MainWindowKind);
  }
};

TEST_F(FirstStartTest, WithNoSettingsTheNameIsAskedAndReturnShowsTheMainWindow) {
  std::unique_ptr<PipedProcess> program = StartFresh();
  std::optional<ShownWindow> dialog = WaitFor(NameDialogKind);
  ASSERT_TRUE(dialog) << program->ErrorText();
  // Asked first: the main window waits for the name.
  EXPECT_FALSE(X().FindWindow(MainWindowKind.title, MainWindowKind.width, MainWindowKind.height));

  std::optional<ShownWindow> main = GiveName("Carol");
  ASSERT_TRUE(main) << "Return in the name dialog showed no main window";
  // The window system has the main window's title without its two leading codes.
  EXPECT_EQ(X().WindowsTitled("\x10 Tandrel").size(), 0u);
  EXPECT_TRUE(PollUntil([&] { return !X().FindWindow(NameDialogKind.title, NameDialogKind.width, NameDialogKind.height); },
                        5000))
      << "the name dialog stayed";
}

TEST_F(FirstStartTest, ControlQQuitsAndSavesTheNameAndTheMainWindowsPlace) {
  std::unique_ptr<PipedProcess> program = StartFresh();
  std::optional<ShownWindow> main = GiveName("Carol");
  ASSERT_TRUE(main) << program->ErrorText();
  // The main window dragged by its title bar to a place of the user's.
  X().Drag(main->x + main->width / 2, main->y + 8, main->x + main->width / 2 - 200, main->y + 8 - 120);
  std::optional<ShownWindow> moved, before;
  ASSERT_TRUE(PollUntil(
      [&] {
        before = moved;
        moved = WaitFor(MainWindowKind, 0);
        // Where it came to rest.
        return moved && before && moved->x == before->x && moved->y == before->y && moved->x < main->x - 150 &&
               moved->y < main->y - 100;
      },
      5000, 50))
      << "the drag did not move the main window";

  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();
  std::unique_ptr<Application> stored = StoredSettings();
  EXPECT_EQ(stored->settings.name.View(), "Carol");
  EXPECT_TRUE(stored->settings.upnpOfferAnswered);
  EXPECT_FALSE(stored->settings.upnp);

  // The next start knows the name and puts the main window back where it was.
  std::unique_ptr<PipedProcess> again = Restart();
  std::optional<ShownWindow> back = WaitFor(MainWindowKind);
  ASSERT_TRUE(back) << again->ErrorText();
  EXPECT_EQ(back->x, moved->x);
  EXPECT_EQ(back->y, moved->y);
  EXPECT_FALSE(X().FindWindow(NameDialogKind.title, NameDialogKind.width, NameDialogKind.height));
  EXPECT_EQ(QuitWithControlQ(*again), 0) << again->ErrorText();
}

}  // namespace
}  // namespace tandrel::testing
