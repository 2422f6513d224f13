// The settings window as a user has it: opened from the main window's menu, a new
// name and port saved with Return, and both kept by the next start.
#include <gtest/gtest.h>

#include "tests/e2e/desktop_test.h"

namespace tandrel::testing {
namespace {

using integration::Address;
using integration::ChildProcess;
using integration::PeerPath;

class SettingsTest : public DesktopTest {
 protected:
  // The main menu's third item, "Settings".
  std::optional<ShownWindow> OpenSettings(const ShownWindow& main) {
    const bool menu = X().ChooseFromMainMenu(main, 2);
    EXPECT_TRUE(menu) << "no main menu";
    if (!menu) return std::nullopt;
    return WaitFor(SettingsWindowKind);
  }
};

TEST_F(SettingsTest, ANewNameAndPortAreSavedAndKeptAfterARestart) {
  std::unique_ptr<PipedProcess> program = StartNamed();
  ASSERT_TRUE(program);
  std::optional<ShownWindow> main = WaitFor(MainWindowKind);
  ASSERT_TRUE(main) << program->ErrorText();
  std::optional<ShownWindow> settings = OpenSettings(*main);
  ASSERT_TRUE(settings) << "the main menu's \"Settings\" showed no settings window";

  const uint16_t newPort = FreePort();
  X().Retype(*settings, 140, 20, 340, 46, "Dora");
  X().Retype(*settings, 140, 50, 240, 76, std::to_string(newPort));
  X().Press(XK_Return);
  EXPECT_TRUE(X().WaitUntilGone(SettingsWindowKind.title)) << "Return did not close the settings window";
  // The new port listens at once.
  EXPECT_TRUE(WaitUntilListening(program->Pid(), newPort)) << "not listening on " << newPort;
  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();

  std::unique_ptr<PipedProcess> again = Restart();
  ASSERT_TRUE(WaitUntilListening(again->Pid(), newPort)) << again->ErrorText();
  main = WaitFor(MainWindowKind);
  ASSERT_TRUE(main);
  const ScreenImage noCalls = X().GrabContent(*main, 13, 218, 362, 312);
  ChildProcess peer(PeerPath, {"call", Address(newPort), "--name", "Bob", "--duration", "0.5"});
  EXPECT_EQ(peer.Wait(), 0) << peer.Transcript();
  EXPECT_EQ(peer.Count("name Dora"), 1u) << peer.Transcript();
  // Once the ended call has left the list.
  EXPECT_TRUE(PollUntil([&] { return DifferingPixels(X().GrabContent(*main, 13, 218, 362, 312), noCalls) == 0; }, 5000));
  EXPECT_EQ(QuitWithControlQ(*again), 0) << again->ErrorText();
}

}  // namespace
}  // namespace tandrel::testing
