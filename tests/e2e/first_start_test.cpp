// The first start and the end of a session as a user has them: the name asked for,
// the main window shown, and Control+Q ending the program with its state saved.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/e2e/desktop_test.h"

namespace tandrel::testing {
namespace {

// The default port listened on by someone else for as long as it lives (already
// held by another program, it stays so).
struct DefaultPortTaken {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  DefaultPortTaken() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(10200);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) listen(fd, 1);
  }
  ~DefaultPortTaken() { close(fd); }
};

class FirstStartTest : public DesktopTest {
 protected:
  // Answers the alerts of a first start (the UPnP offer, and "Address In Use" when
  // another program holds the default port) with their default buttons: Return to
  // the one that has the keyboard, and again the moment it has gone.
  void AnswerStartAlerts() {
    ASSERT_TRUE(PollUntil([&] { return !X().WindowsTitled("Configure UPnP Router?").empty(); }, 10000))
        << "no UPnP offer at the first start";
    auto shown = [&] {
      return X().WindowsTitled("Address In Use").size() + X().WindowsTitled("Configure UPnP Router?").size();
    };
    for (size_t left = shown(); left > 0; left = shown()) {
      X().Press(XK_Return);
      ASSERT_TRUE(PollUntil([&] { return shown() < left; }, 10000)) << "Return closed no alert";
    }
  }

  // Types the name into the name dialog as soon as the last alert has gone (the
  // dialog has the keyboard back) and accepts it; the main window then.
  std::optional<ShownWindow> GiveName(const std::string& name) {
    std::optional<ShownWindow> dialog = WaitFor(NameDialogKind);
    EXPECT_TRUE(dialog) << "no name dialog";
    if (!dialog) return std::nullopt;
    AnswerStartAlerts();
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

// Both alerts of a first start up: each Return, pressed the moment the alert before
// has gone, reaches the one left, and the name typed the moment the last has gone
// reaches the name dialog.
TEST_F(FirstStartTest, WithTheDefaultPortTakenKeysTypedAsEachAlertClosesReachTheWindowLeft) {
  DefaultPortTaken taken;
  std::unique_ptr<PipedProcess> program = StartFresh({}, /*sharedNetwork=*/true);
  ASSERT_TRUE(PollUntil([&] { return !X().WindowsTitled("Address In Use").empty(); }, 10000))
      << "no \"Address In Use\" with the default port taken\n"
      << program->ErrorText();
  std::optional<ShownWindow> main = GiveName("Carol");
  ASSERT_TRUE(main) << "the name typed after the alerts showed no main window";
  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();
  EXPECT_EQ(StoredSettings()->settings.name.View(), "Carol");
}

}  // namespace
}  // namespace tandrel::testing
