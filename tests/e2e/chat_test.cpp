// Text chat as a user has it: Control+H, a typed line and Return go to the peer; the
// peer's line shows in the transcript, read back by selecting and copying it.
#include <gtest/gtest.h>

#include "tests/e2e/desktop_test.h"

namespace tandrel::testing {
namespace {

using integration::Address;
using integration::ChildProcess;
using integration::PeerPath;

class ChatTest : public DesktopTest {};

TEST_F(ChatTest, ATypedLineReachesThePeerAndThePeersLineShowsInTheTranscript) {
  std::unique_ptr<PipedProcess> program = StartNamed();
  ASSERT_TRUE(program);
  ASSERT_TRUE(WaitFor(MainWindowKind)) << program->ErrorText();
  ChildProcess peer(PeerPath, {"call", Address(port), "--name", "Bob", "--chat", "Hello from Bob", "--duration", "20"});
  ASSERT_TRUE(peer.WaitForLine("ready")) << peer.Transcript();

  X().Press(XK_h, HoldControl);
  std::optional<ShownWindow> chat = WaitFor(ChatWindowKind);
  ASSERT_TRUE(chat) << "Control+H showed no chat window";
  // The input has the focus: the line goes out with Return.
  X().Type("Hi Bob, nice to hear you");
  X().Press(XK_Return);
  EXPECT_TRUE(peer.WaitForLine("chat Ann: Hi Bob, nice to hear you")) << peer.Transcript();

  // Both lines in the transcript, in order, each with its sender.
  const std::string expected = "<Bob> Hello from Bob\n <Ann> Hi Bob, nice to hear you";
  const std::optional<std::string> copied = X().CopyAllFrom(*chat, 170, 100, expected, 5000, 50);
  ASSERT_TRUE(copied) << "nothing was copied from the transcript";
  EXPECT_NE(copied->find(expected), std::string::npos) << *copied;

  // Quitting ends the call: the peer sees it close.
  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();
  EXPECT_EQ(peer.Wait(), 0) << peer.Transcript();
  EXPECT_EQ(peer.CountPrefix("closed "), 1u) << peer.Transcript();
}

}  // namespace
}  // namespace tandrel::testing
