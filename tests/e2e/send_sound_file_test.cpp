// Sending a sound file as a user does: Control+F, the file picked in the chooser with
// the keyboard and a click, and the peer of the call hears it.
//
// The chooser starts at the volume list, which shows the machine's mounts. So that
// the way to the file does not depend on them, the program runs in a mount
// namespace of its own (unshare) in which the test's folder is mounted on itself:
// that mount is the newest, so End selects it, and the folder holds the one file.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/e2e/desktop_test.h"

namespace tandrel::testing {
namespace {

using integration::Address;
using integration::ChildProcess;
using integration::ParseWav;
using integration::PeerPath;
using integration::RunSox;
using integration::WavFile;

const WindowKind SendingWindowKind{"Sending Sound", 360, 96};
constexpr uint32_t Rate = 11025;

// Why a mount namespace cannot be made here, or "".
std::string NoMountNamespace() {
  if (!ToolOnPath("unshare")) return "unshare is not installed (util-linux)";
  PipedProcess probe("unshare", {"--mount", "--map-root-user", "true"});
  if (!probe.Started() || probe.Wait(5000) != 0)
    return "unshare cannot make a mount namespace here (user namespaces disabled?)";
  return "";
}

class SendSoundFileTest : public DesktopTest {
 protected:
  // Control+F until the chooser is up with the keyboard. Within half a second or so
  // of the start the keyboard does not always stay with the main window: the press
  // may be lost, or the new chooser comes up without the keyboard, which stays with
  // the main window. A user presses again then, which raises the open chooser.
  std::optional<ShownWindow> OpenChooser() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) std::cerr << "Control+F once more: no chooser with the keyboard\n";
      X().Press(XK_f, HoldControl);
      std::optional<ShownWindow> chooser = WaitFor(FileChooserKind, 2000);
      if (chooser && X().WaitUntilFocused(*chooser, 1000)) return chooser;
    }
    return std::nullopt;
  }
};

TEST_F(SendSoundFileTest, AFileChosenInTheChooserReachesThePeer) {
  const std::string why = NoMountNamespace();
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(home.MakeFolder("sounds"));
  const std::string folder = home.PathOf("sounds");
  // Two seconds of a tone at half of full scale.
  ASSERT_EQ(RunSox({"-n", "-r", std::to_string(Rate), "-c", "1", "-b", "16", "-e", "signed", folder + "/tone.wav",
                    "synth", "2", "sine", "440", "vol", "0.5"}),
            0);
  launcher = {"unshare", "--mount", "--map-root-user", "sh", "-c", "mount --bind \"$0\" \"$0\" && exec \"$1\"", folder};
  std::unique_ptr<PipedProcess> program = StartNamed();
  ASSERT_TRUE(program);
  std::optional<ShownWindow> main = WaitFor(MainWindowKind);
  ASSERT_TRUE(main) << program->ErrorText();
  ChildProcess peer(PeerPath, {"call", Address(port), "--name", "Bob", "--verbose", "--record-wav",
                               home.PathOf("heard.wav")});
  ASSERT_TRUE(peer.WaitForLine("ready")) << peer.Transcript();

  ASSERT_TRUE(X().WaitUntilFocused(*main));
  std::optional<ShownWindow> chooser = OpenChooser();
  ASSERT_TRUE(chooser) << "Control+F showed no file chooser with the keyboard";
  // The list: the newest volume opened with Return, Control+Up back to the volume
  // list, the volume again; then a click on its first and only row, the file.
  const ScreenImage volumes = X().GrabContent(*chooser, 10, 60, 360, 338);
  X().Press(XK_End);
  X().Press(XK_Return);
  ASSERT_TRUE(X().WaitForChange(*chooser, 10, 60, 360, 338, volumes)) << "the volume did not open";
  const ScreenImage opened = X().GrabContent(*chooser, 10, 60, 360, 338);
  X().Press(XK_Up, HoldControl);
  ASSERT_TRUE(X().WaitForChange(*chooser, 10, 60, 360, 338, opened)) << "Control+Up did not go up";
  X().Press(XK_End);
  X().Press(XK_Return);
  ASSERT_TRUE(PollUntil(
      [&] { return DifferingPixels(X().GrabContent(*chooser, 10, 60, 360, 338), opened) == 0; }, 5000))
      << "the volume did not open again";
  X().ClickContent(*chooser, 150, 78);

  EXPECT_TRUE(WaitFor(SendingWindowKind)) << "no sending window";
  EXPECT_TRUE(X().WaitUntilGone(FileChooserKind.title)) << "the chooser stayed up";
  // Sending ends with the local playback: the window goes.
  EXPECT_TRUE(X().WaitUntilGone(SendingWindowKind.title)) << "the sending window stayed up";
  EXPECT_TRUE(peer.WaitForCount("packet 5513", 2)) << peer.Transcript();
  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();
  EXPECT_EQ(peer.Wait(), 0) << peer.Transcript();

  // The peer heard two seconds of the tone: loud, and crossing zero 880 times a second.
  const WavFile heard = ParseWav(home.ReadFile("heard.wav"));
  ASSERT_EQ(heard.rate, Rate);
  size_t loud = 0, crossings = 0;
  for (size_t i = 0; i < heard.samples.size(); ++i) {
    loud += std::abs(heard.samples[i]) > 8000;
    crossings += i > 0 && (heard.samples[i - 1] < 0) != (heard.samples[i] < 0);
  }
  EXPECT_GT(loud, Rate) << "less than a second of the tone arrived";
  EXPECT_NEAR(static_cast<double>(crossings), 2 * 880.0, 2 * 880.0 * 0.05);
}

}  // namespace
}  // namespace tandrel::testing
