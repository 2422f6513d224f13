// Calls coming in as a user sees and hears them: the ring on the sound output, the
// call listed in the main window and its window opened from the list, and the call
// window's volume slider changing what the output plays. Sound goes to SDL's disk
// driver, whose one output file every output of the program writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/e2e/desktop_test.h"

namespace tandrel::testing {
namespace {

using integration::Address;
using integration::ChildProcess;
using integration::LittleEndianSamples;
using integration::PeerPath;
using integration::RunSox;

// The calls list's rows in the main window (inside its border, which shows the
// focus, and left of its scroll bar), and where its first row is.
constexpr int ListLeft = 13, ListTop = 218, ListRight = 362, ListBottom = 312;
constexpr int FirstRowX = 60, FirstRowY = ListTop + 5;

class CallWindowTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(home.WriteFile("captured.raw", ""));
  }

  std::vector<std::string> DiskSound(int msPerBuffer) {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + home.PathOf("played.raw"),
            "SDL_DISKAUDIOFILEIN=" + home.PathOf("captured.raw"), "SDL_DISKAUDIODELAY=" + std::to_string(msPerBuffer)};
  }

  // Waits for a first row in the calls list and opens its window by a double-click;
  // the window comes in front with the keyboard, and shows it.
  std::optional<ShownWindow> OpenFirstCall(const ShownWindow& main, const ScreenImage& emptyList,
                                           const std::string& callName) {
    EXPECT_TRUE(X().WaitForChange(main, ListLeft, ListTop, ListRight, ListBottom, emptyList))
        << "no call was listed";
    X().ClickContent(main, FirstRowX, FirstRowY, 1, 2);
    std::optional<ShownWindow> info = WaitFor(CallWindowKind(callName));
    if (info) {
      EXPECT_TRUE(PollUntil([&] { return X().FocusedWindow() == info->id; }, 3000))
          << "the call window did not take the keyboard";
      EXPECT_TRUE(X().WaitUntilFocused(*info)) << "the call window does not show that it has the keyboard";
    }
    return info;
  }

  bool WaitForListEmpty(const ShownWindow& main, const ScreenImage& emptyList) {
    return PollUntil(
        [&] { return DifferingPixels(X().GrabContent(main, ListLeft, ListTop, ListRight, ListBottom), emptyList) == 0; },
        5000);
  }
};

TEST_F(CallWindowTest, AnIncomingCallRingsAndIsListedInTheMainWindow) {
  std::unique_ptr<PipedProcess> program = StartNamed([](Application& stored) { stored.settings.ring = 1; }, DiskSound(0));
  ASSERT_TRUE(program);
  std::optional<ShownWindow> main = WaitFor(MainWindowKind);
  ASSERT_TRUE(main) << program->ErrorText();
  const ScreenImage emptyList = X().GrabContent(*main, ListLeft, ListTop, ListRight, ListBottom);

  ChildProcess peer(PeerPath, {"call", Address(port), "--name", "Bob", "--duration", "20"});
  ASSERT_TRUE(peer.WaitForLine("ready")) << peer.Transcript();
  // The row names the caller: its window, opened from the row, is the caller's.
  std::optional<ShownWindow> info = OpenFirstCall(*main, emptyList, "Bob");
  EXPECT_TRUE(info) << "a double-click on the row opened no \"Info: Bob\" window";

  // The ring has played on the output.
  size_t loud = 0;
  PollUntil(
      [&] {
        std::vector<int16_t> played = LittleEndianSamples(home.ReadFile("played.raw"));
        loud = std::count_if(played.begin(), played.end(), [](int16_t s) { return std::abs(s) > 1000; });
        return loud > 1000;
      },
      5000, 50);
  EXPECT_GT(loud, 1000u) << "the output stayed quiet: no ring";

  // The caller hangs up: the call leaves the list.
  peer.Signal(SIGTERM);
  EXPECT_EQ(peer.Wait(), 0) << peer.Transcript();
  EXPECT_TRUE(WaitForListEmpty(*main, emptyList)) << "the ended call stayed listed";
  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();
}

// The peer hangs up while its call window has the keyboard: the window closes, the
// main window takes the keyboard back, and a key typed at once, with nothing else
// happening on the screen, reaches it.
TEST_F(CallWindowTest, AKeyTypedTheMomentAHungUpCallsWindowClosesReachesTheMainWindow) {
  std::unique_ptr<PipedProcess> program = StartNamed();
  ASSERT_TRUE(program);
  std::optional<ShownWindow> main = WaitFor(MainWindowKind);
  ASSERT_TRUE(main) << program->ErrorText();
  const ScreenImage emptyList = X().GrabContent(*main, ListLeft, ListTop, ListRight, ListBottom);

  ChildProcess peer(PeerPath, {"call", Address(port), "--name", "Bob", "--chat", "Bye soon", "--duration", "3"});
  ASSERT_TRUE(peer.WaitForLine("ready")) << peer.Transcript();
  std::optional<ShownWindow> info = OpenFirstCall(*main, emptyList, "Bob");
  ASSERT_TRUE(info) << "no call window";
  EXPECT_EQ(peer.Wait(20000), 0) << peer.Transcript();
  ASSERT_TRUE(X().WaitUntilGone(CallWindowKind("Bob").title)) << "the hung-up call's window stayed";
  EXPECT_EQ(QuitWithControlQ(*program), 0) << "Control+Q was not acted on\n" << program->ErrorText();
}

// Root mean square of the samples of each quarter second, from the first block
// louder than the threshold to the last.
std::vector<double> LoudQuarters(const std::vector<int16_t>& samples, uint32_t rate) {
  const size_t size = rate / 4;
  std::vector<double> loud;
  for (size_t at = 0; at + size <= samples.size(); at += size) {
    double sum = 0;
    for (size_t i = at; i < at + size; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    const double rms = std::sqrt(sum / static_cast<double>(size));
    if (rms > 500) loud.push_back(rms);
  }
  return loud;
}

TEST_F(CallWindowTest, TheVolumeSliderAtFiftyPercentHalvesWhatTheCallPlays) {
  constexpr uint32_t Rate = 11025;
  // Six seconds of a steady tone at half of full scale.
  std::string tone = home.PathOf("tone.wav");
  ASSERT_EQ(RunSox({"-n", "-r", std::to_string(Rate), "-c", "1", "-b", "16", "-e", "signed", tone, "synth", "6",
                    "sine", "440", "vol", "0.5"}),
            0);
  // 25 ms for each 23.2 ms buffer: the output plays a little slower than the peer
  // sends, so it never runs dry in the middle.
  std::vector<std::string> env = DiskSound(25); 
  std::unique_ptr<PipedProcess> program = StartNamed({}, env);
  ASSERT_TRUE(program);
  std::optional<ShownWindow> main = WaitFor(MainWindowKind);
  ASSERT_TRUE(main) << program->ErrorText();
  const ScreenImage emptyList = X().GrabContent(*main, ListLeft, ListTop, ListRight, ListBottom);

  ChildProcess peer(PeerPath, {"call", Address(port), "--name", "Bob", "--send-wav", tone, "--duration", "8"});
  ASSERT_TRUE(peer.WaitForLine("ready")) << peer.Transcript();
  std::optional<ShownWindow> info = OpenFirstCall(*main, emptyList, "Bob");
  ASSERT_TRUE(info) << "no call window";
  // Half a second of the tone at 100 % first.
  EXPECT_TRUE(PollUntil(
      [&] { return LoudQuarters(LittleEndianSamples(home.ReadFile("played.raw")), Rate).size() >= 2; }, 5000, 20))
      << "the tone did not play";
  // The slider runs from 0 % with its thumb's centre at x 21 to 200 % at x 316; a
  // click beside the thumb puts the thumb's centre there.
  const ScreenImage slider = X().GrabContent(*info, 10, 190, 330, 220);
  X().ClickContent(*info, 95, 205);
  EXPECT_TRUE(X().WaitForChange(*info, 10, 190, 330, 220, slider)) << "the slider did not move";

  EXPECT_EQ(peer.Wait(20000), 0) << peer.Transcript();
  // The call ends with the peer: its window goes.
  EXPECT_TRUE(X().WaitUntilGone(CallWindowKind("Bob").title));
  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();

  std::vector<double> loud = LoudQuarters(LittleEndianSamples(home.ReadFile("played.raw")), Rate);
  ASSERT_GE(loud.size(), 16u) << "less than four seconds of the tone were played";
  // The first half second played before the click; the last second (without the
  // quarter that may hold the end) after it.
  const double before = (loud[0] + loud[1]) / 2;
  const size_t n = loud.size();
  const double after = (loud[n - 5] + loud[n - 4] + loud[n - 3] + loud[n - 2]) / 4;
  EXPECT_NEAR(before, 0.5 * 32767 / std::sqrt(2.0), 1500) << "the tone did not play at 100 % first";
  EXPECT_NEAR(after / before, 0.5, 0.05) << "before " << before << ", after " << after;
}

}  // namespace
}  // namespace tandrel::testing
