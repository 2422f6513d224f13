// Voice end to end on SDL's disk audio driver: speech from tandrel-peer played by the
// running program into its output file, and speech captured by the program from its
// input file recorded by a tandrel-peer listener. Each is aligned with the original
// by cross-correlation and must match it within the coding noise of 4-bit ADPCM.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/application.h"
#include "app/call.h"
#include "app/voice_path.h"
#include "base/byte_order.h"
#include "sound/sound_convert.h"
#include "sound/sound_startup.h"
#include "tests/integration/peer_process.h"
#include "tests/support/loop_pump.h"
#include "tests/support/scoped_environment.h"

namespace tandrel::integration {
namespace {

// 4-bit IMA ADPCM keeps speech some 20 dB above its coding noise; well below that
// means a lost, doubled or shifted block.
constexpr double MinimumSnrDb = 15.0;
constexpr uint32_t Rate = 11025;

void WriteLittleEndian(const TempFolder& folder, std::string_view name, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) WriteU16LE(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
  EXPECT_TRUE(folder.WriteFile(name, AsText(bytes)));
}

// Spoken English at 11025 Hz, 16-bit mono: espeak-ng's voice, converted by sox. The
// WAV is what the peer sends; the samples are the reference.
std::vector<int16_t> MakeSpeech(const TempFolder& folder, std::string* wav) {
  std::string spoken = folder.PathOf("spoken.wav");
  *wav = folder.PathOf("speech.wav");
  EXPECT_EQ(
      RunTool(EspeakPath, {"-w", spoken, "The quick brown fox jumps over the lazy dog, and the voice goes through."}),
      0);
  EXPECT_EQ(RunSox({spoken, "-r", std::to_string(Rate), "-c", "1", "-b", "16", "-e", "signed", *wav}), 0);
  return ParseWav(folder.ReadFile("speech.wav")).samples;
}

struct Alignment {
  size_t lag = 0;  // where the reference begins in what was heard
  double snrDb = -100;
};

size_t FirstSound(const std::vector<int16_t>& samples) {
  size_t i = 0;
  while (i < samples.size() && samples[i] == 0) ++i;
  return i;
}

// Coarse position from the first non-zero samples (silence codes to exact zeros),
// then the lag of highest cross-correlation within 256 samples of it; the SNR of
// what was heard against the reference over the reference's length.
Alignment Align(const std::vector<int16_t>& reference, const std::vector<int16_t>& heard) {
  Alignment best;
  ptrdiff_t coarse = static_cast<ptrdiff_t>(FirstSound(heard)) - static_cast<ptrdiff_t>(FirstSound(reference));
  double bestCorrelation = -1e300;
  for (ptrdiff_t lag = coarse - 256; lag <= coarse + 256; ++lag) {
    if (lag < 0 || static_cast<size_t>(lag) + reference.size() > heard.size()) continue;
    double sum = 0;
    for (size_t i = 0; i < reference.size(); ++i) sum += static_cast<double>(reference[i]) * heard[static_cast<size_t>(lag) + i];
    if (sum > bestCorrelation) bestCorrelation = sum, best.lag = static_cast<size_t>(lag);
  }
  if (bestCorrelation == -1e300) return best;
  best.snrDb = SnrDb(reference, std::span(heard).subspan(best.lag, reference.size()));
  return best;
}

class ProgramVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access("/usr/bin/sox", X_OK), 0) << "sox is not installed (make test installs it)";
    ASSERT_EQ(access("/usr/bin/espeak-ng", X_OK), 0) << "espeak-ng is not installed (make test installs it)";
    speech = MakeSpeech(folder, &speechWav);
    ASSERT_GT(speech.size(), Rate);
  }

  TempFolder folder;
  std::string speechWav;
  std::vector<int16_t> speech;
};

// The running program answers the peer's call and plays its speech on the disk
// driver. Its ring is off: every output on that driver writes the same file.
TEST_F(ProgramVoiceTest, PeerSpeechPlaysFromTheProgramsOutputAfterTheCushion) {
  std::string played = folder.PathOf("played.raw");
  WriteLittleEndian(folder, "captured.raw", {});
  // 25 ms for each 23.2 ms buffer: the output plays a little slower than the peer
  // sends, so it never runs dry in the middle and the speech lands in one piece.
  ProgramListener program(folder,
                          [](Application& stored) {
                            stored.settings.ring = 0;
                            stored.settings.name = PString::From("Program");
                          },
                          {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played,
                           "SDL_DISKAUDIOFILEIN=" + folder.PathOf("captured.raw"), "SDL_DISKAUDIODELAY=25"});
  ASSERT_TRUE(program.process) << "the program did not listen";
  uint16_t port = program.port;

  // The peer stays on the line a while after its last block, so that all of it plays.
  double seconds = static_cast<double>(speech.size()) / Rate + 2.5;
  ChildProcess peer(PeerPath, {"call", Address(port), "--name", "Speaker", "--send-wav", speechWav, "--duration",
                               std::to_string(seconds)});
  EXPECT_EQ(peer.Wait(30000), 0) << peer.Transcript();
  EXPECT_EQ(peer.Count("format 11025 500"), 1u) << peer.Transcript();
  program.process->Signal(SIGTERM);
  EXPECT_EQ(program.process->Wait(), 0) << program.process->ErrorText();
  EXPECT_EQ(program.process->ErrorText().find("Error"), std::string::npos) << program.process->ErrorText();

  std::vector<int16_t> heard = LittleEndianSamples(folder.ReadFile("played.raw"));
  Alignment alignment = Align(speech, heard);
  EXPECT_GT(alignment.snrDb, MinimumSnrDb) << "lag " << alignment.lag << " of " << heard.size();
  // Before the speech: nothing but silence, at least the 50 ms cushion of a peer
  // whose blocks last 500 ms.
  EXPECT_GE(alignment.lag, PrefillBytes(Rate, 500) / 2);
  for (size_t i = 0; i < alignment.lag && i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << i;
}

// The program's side runs in this process (it places the call, which needs no
// window here), capturing from the disk driver's input file with auto-record on; the
// peer listens and records what arrives, packet after packet.
TEST_F(ProgramVoiceTest, CapturedSpeechReachesAListeningPeerWithoutItsSilentBlocks) {
  // The speech, two seconds of digital silence, the speech again.
  std::vector<int16_t> input = speech;
  input.resize(input.size() + 2 * Rate, 0);
  input.insert(input.end(), speech.begin(), speech.end());
  WriteLittleEndian(folder, "captured.raw", input);
  std::string captured = folder.PathOf("captured.raw");

  Listener peer({"--record-wav", folder.PathOf("heard.wav"), "--verbose"});
  ASSERT_TRUE(peer.listening) << "the peer did not listen";
  uint16_t port = peer.port;

  testing::ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
  testing::ScopedEnvironment playedFile("SDL_DISKAUDIOFILE", folder.PathOf("played.raw").c_str());
  testing::ScopedEnvironment capturedFile("SDL_DISKAUDIOFILEIN", captured.c_str());
  SoundShutdown();
  {
    Application app;
    AppCreate(app);
    app.settings.arec = true;
    app.settings.silence = 100;
    std::string address = Address(port);
    PlaceCall(app, "", address, "", GuestKey);
    ASSERT_TRUE(testing::PumpUntil([&] { return app.engine.capture != nullptr; }, 10000)) << peer->Transcript();
    // The input is read in real time; zeros follow its end and are never sent.
    uint32_t inputMs = static_cast<uint32_t>(input.size() * 1000 / Rate);
    testing::PumpUntil([] { return false; }, inputMs + 1500);
    ASSERT_EQ(app.engine.calls.size(), 1u);
    uint64_t sent = app.engine.calls[0]->sent;
    CloseCall(app, app.engine.calls[0].get());
    EXPECT_EQ(app.engine.capture, nullptr) << "auto-record stops with the last call";

    // What the program should have sent: every block of the input at or above the
    // threshold, in order.
    CaptureLayout layout = CaptureLayoutFor(Rate, 500, false);
    size_t blockSamples = layout.blockBytes / 2;
    std::vector<int16_t> expected;
    size_t loudBlocks = 0, quietBlocks = 0;
    for (size_t at = 0; at < input.size(); at += blockSamples) {
      std::vector<uint8_t> block(layout.blockBytes, 0);
      for (size_t i = 0; i < blockSamples && at + i < input.size(); ++i)
        WriteU16BE(&block[2 * i], static_cast<uint16_t>(input[at + i]));
      if (SoundLevel(block.data(), block.size()) < app.settings.silence) {
        ++quietBlocks;
        continue;
      }
      ++loudBlocks;
      for (size_t i = 0; i < blockSamples; ++i) expected.push_back(at + i < input.size() ? input[at + i] : 0);
    }
    ASSERT_GE(quietBlocks, 3u) << "the gap holds whole silent blocks";
    EXPECT_EQ(sent, loudBlocks * (blockSamples / 2));

    ASSERT_TRUE(peer->WaitForLine("closed Remote host terminated connection.")) << peer->Transcript();
    EXPECT_EQ(peer.Stop(), 0) << peer->Transcript();
    EXPECT_EQ(peer->Count("packet " + std::to_string(blockSamples / 2)), loudBlocks) << peer->Transcript();

    std::vector<int16_t> heard = ParseWav(folder.ReadFile("heard.wav")).samples;
    ASSERT_EQ(heard.size(), expected.size());
    Alignment alignment = Align(expected, heard);
    EXPECT_EQ(alignment.lag, 0u);
    EXPECT_GT(alignment.snrDb, MinimumSnrDb);
  }
  SoundShutdown();
}

}  // namespace
}  // namespace tandrel::integration
