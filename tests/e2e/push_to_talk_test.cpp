// Push-to-talk as a user has it: with the key set in the settings, the voice goes
// out only while the key is held, whichever window has the keyboard. The program
// captures a steady tone from SDL's disk driver and records automatically with
// its call; the peer counts the sound packets that reach it.
#include <gtest/gtest.h>

#include "tests/e2e/desktop_test.h"
#include "ui/view/key_codes.h"

namespace tandrel::testing {
namespace {

using integration::Address;
using integration::ChildProcess;
using integration::PeerPath;
using integration::RunSox;

class PushToTalkTest : public DesktopTest {};

// Takes in everything the peer prints for that long.
void ReadAll(PipedProcess& peer, int ms) {
  const uint64_t end = NowMs() + static_cast<uint64_t>(ms);
  for (uint64_t now = NowMs(); now < end; now = NowMs())
    if (!peer.ReadFor(static_cast<int>(end - now))) return;
}

TEST_F(PushToTalkTest, VoiceGoesOutOnlyWhileTheKeyIsHeld) {
  // Twenty seconds of a tone well above the silence threshold.
  ASSERT_EQ(RunSox({"-n", "-r", "11025", "-c", "1", "-b", "16", "-e", "signed", "-L", home.PathOf("tone.raw"), "synth",
                    "20", "sine", "440", "vol", "0.5"}),
            0);
  std::unique_ptr<PipedProcess> program = StartNamed(
      [](Application& stored) {
        stored.settings.tkon = true;
        stored.settings.tkeyCode = KeyF1 + 4;  // F5
        stored.settings.tkeyModifiers = 0;
        stored.settings.arec = true;
      },
      {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + home.PathOf("played.raw"),
       "SDL_DISKAUDIOFILEIN=" + home.PathOf("tone.raw")});
  ASSERT_TRUE(program);
  ASSERT_TRUE(WaitFor(MainWindowKind)) << program->ErrorText();
  ChildProcess peer(PeerPath, {"call", Address(port), "--name", "Bob", "--verbose", "--duration", "15"});
  ASSERT_TRUE(peer.WaitForLine("ready")) << peer.Transcript();

  // Two blocks of 500 ms captured with the key up: nothing is sent.
  ReadAll(peer, 1200);
  EXPECT_EQ(peer.CountPrefix("packet "), 0u) << peer.Transcript();

  X().KeyDown(XK_F5);
  const bool sent = PollUntil([&] { peer.ReadFor(20); return peer.CountPrefix("packet ") >= 2; }, 5000);
  X().KeyUp(XK_F5);
  EXPECT_TRUE(sent) << "no voice while the key was held:\n" << peer.Transcript();
  // The block being spoken when the key went up still goes; then nothing more.
  ReadAll(peer, 1200);
  const size_t afterRelease = peer.CountPrefix("packet ");
  ReadAll(peer, 1500);
  EXPECT_EQ(peer.CountPrefix("packet "), afterRelease) << "voice went on after the key went up";

  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();
  EXPECT_EQ(peer.Wait(), 0) << peer.Transcript();
}

}  // namespace
}  // namespace tandrel::testing
