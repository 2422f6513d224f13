// Placing a call as a user does: Control+K, the peer's address, Return.
#include <gtest/gtest.h>

#include "tests/e2e/desktop_test.h"

namespace tandrel::testing {
namespace {

using integration::Address;
using integration::Listener;

class ConnectTest : public DesktopTest {};

TEST_F(ConnectTest, ControlKOpensTheConnectDialogAndReturnPlacesTheCall) {
  Listener peer({"--name", "Bob"});
  ASSERT_TRUE(peer.listening);
  std::unique_ptr<PipedProcess> program = StartNamed();
  ASSERT_TRUE(program);
  std::optional<ShownWindow> main = WaitFor(MainWindowKind);
  ASSERT_TRUE(main) << program->ErrorText();
  const ScreenImage callsBefore = X().GrabContent(*main, 10, 215, 380, 315);

  X().Press(XK_k, HoldControl);
  std::optional<ShownWindow> dialog = WaitFor(ConnectDialogKind);
  ASSERT_TRUE(dialog) << "Control+K showed no Connect dialog";
  X().Type(Address(peer.port));
  X().Press(XK_Return);

  EXPECT_TRUE(peer->WaitForLine("ready")) << peer->Transcript();
  EXPECT_TRUE(peer->WaitForLine("name Ann")) << peer->Transcript();
  EXPECT_TRUE(X().WaitUntilGone(ConnectDialogKind.title)) << "the dialog stayed up after Return";
  // The call is a row of the main window's calls list.
  EXPECT_TRUE(X().WaitForChange(*main, 10, 215, 380, 315, callsBefore)) << "the calls list did not change";
  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();
}

}  // namespace
}  // namespace tandrel::testing
