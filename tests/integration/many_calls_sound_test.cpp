// Twenty callers speaking at once to the running program, with its ring on and a
// chat line that plays the chat sound, through a PulseAudio server of the test's
// own: every caller's voice must be heard together in the speaker's monitor, and no
// output may fail to open.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/application.h"
#include "base/byte_order.h"
#include "tests/integration/peer_process.h"
#include "tests/sound/sound_device_fixture.h"

namespace tandrel::integration {
namespace {

constexpr uint32_t Rate = 11025;
constexpr int Callers = 20;

double ToneOf(int caller) { return 400.0 + 100.0 * caller; }
// Between two callers' tones: nothing should stand out there.
double GapAfter(int caller) { return 450.0 + 100.0 * caller; }

// seconds of a sine at 11025 Hz, 16-bit mono, as a WAV file.
std::string WriteTone(const TempFolder& folder, const std::string& name, double hertz, double seconds) {
  const uint32_t count = static_cast<uint32_t>(seconds * Rate);
  std::vector<uint8_t> bytes(44 + 2 * count);
  std::memcpy(bytes.data(), "RIFF", 4);
  WriteU32LE(&bytes[4], 36 + 2 * count);
  std::memcpy(&bytes[8], "WAVEfmt ", 8);
  WriteU32LE(&bytes[16], 16);
  WriteU16LE(&bytes[20], 1);
  WriteU16LE(&bytes[22], 1);
  WriteU32LE(&bytes[24], Rate);
  WriteU32LE(&bytes[28], 2 * Rate);
  WriteU16LE(&bytes[32], 2);
  WriteU16LE(&bytes[34], 16);
  std::memcpy(&bytes[36], "data", 4);
  WriteU32LE(&bytes[40], 2 * count);
  for (uint32_t i = 0; i < count; ++i) {
    double value = 1200 * std::sin(2 * std::numbers::pi * hertz * i / Rate);
    WriteU16LE(&bytes[44 + 2 * i], static_cast<uint16_t>(static_cast<int16_t>(std::lround(value))));
  }
  EXPECT_TRUE(folder.WriteFile(name, AsText(bytes)));
  return folder.PathOf(name);
}

// The power of one frequency in samples [from, from + count).
double Power(const std::vector<int16_t>& samples, size_t from, size_t count, double hertz) {
  double coefficient = 2 * std::cos(2 * std::numbers::pi * hertz / Rate);
  double previous = 0, before = 0;
  for (size_t i = from; i < from + count; ++i) {
    double next = samples[i] + coefficient * previous - before;
    before = previous;
    previous = next;
  }
  return previous * previous + before * before - coefficient * previous * before;
}

TEST(ManyCallsSound, TwentyCallersTheRingAndTheChatSoundAreHeardAtOnce) {
  TempFolder home;
  TempFolder serverFolder;
  sound_test::PulseServer server(serverFolder);
  std::string reason;
  ASSERT_TRUE(server.Start({{"speaker", "Speaker"}}, &reason))
      << "the test's own PulseAudio could not start: " << reason;
  sound_test::EnvironmentChanges environment;
  server.UseFromThisProcess(environment);

  std::string recording = home.PathOf("monitor.raw");
  pid_t recorder = sound_test::SpawnProgram({"pacat", "-r", "--raw", "--format=s16le", "--rate=11025", "--channels=1",
                                             "--latency-msec=20", "--device=speaker.monitor"},
                                            {}, recording);
  ASSERT_GT(recorder, 0) << "pacat could not be started";

  ProgramListener program(home, [](Application& stored) { stored.settings.ring = 1; }, {});
  ASSERT_TRUE(program.process);

  std::vector<std::unique_ptr<ChildProcess>> callers;
  for (int i = 0; i < Callers; ++i) {
    std::string tone = WriteTone(home, "tone" + std::to_string(i) + ".wav", ToneOf(i), 4.0);
    std::vector<std::string> arguments = {"call", Address(program.port), "--name", "Caller" + std::to_string(i),
                                          "--send-wav", tone, "--duration", "6"};
    if (i == Callers - 1) arguments.insert(arguments.end(), {"--chat", "can you hear us all?"});
    callers.push_back(std::make_unique<ChildProcess>(PeerPath, arguments));
  }
  for (auto& caller : callers) {
    EXPECT_EQ(caller->Wait(30000), 0) << caller->Transcript();
    EXPECT_EQ(caller->Count("ready"), 1u) << caller->Transcript();
  }
  sound_test::EndProgram(recorder);
  program.process->Signal(SIGTERM);
  EXPECT_EQ(program.process->Wait(), 0) << program.process->ErrorText();
  EXPECT_EQ(program.process->ErrorText().find("Failed to open sound output"), std::string::npos)
      << program.process->ErrorText();

  std::vector<int16_t> heard = LittleEndianSamples(home.ReadFile("monitor.raw"));
  ASSERT_GT(heard.size(), 3u * Rate) << "the monitor recorded too little";
  // The second in which the weakest caller stands out most above the gaps between
  // the tones: all twenty must be there in that same second.
  double best = 0;
  size_t bestAt = 0;
  for (size_t at = 0; at + Rate <= heard.size(); at += Rate / 4) {
    double weakest = 1e300, loudestGap = 1;
    for (int i = 0; i < Callers; ++i) {
      weakest = std::min(weakest, Power(heard, at, Rate, ToneOf(i)));
      loudestGap = std::max(loudestGap, Power(heard, at, Rate, GapAfter(i)));
    }
    if (weakest / loudestGap > best) best = weakest / loudestGap, bestAt = at;
  }
  std::printf("weakest caller %.1f dB above the loudest gap, at %.2f s\n", 10 * std::log10(best),
              static_cast<double>(bestAt) / Rate);
  // Each tone alone would stand some 60 dB above its coding noise; a caller not
  // heard would be far below the gaps.
  EXPECT_GT(10 * std::log10(best), 15.0) << "not every caller was heard at once";
}

}  // namespace
}  // namespace tandrel::integration
