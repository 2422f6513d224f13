// The sound devices against a real sound server: a PulseAudio daemon of the test's
// own with null sinks. What is played into a sink comes back through its monitor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/sound_channels.h"
#include "sound/sound_devices.h"
#include "sound/sound_input.h"
#include "sound/sound_output.h"
#include "sound/sound_startup.h"
#include "tests/sound/sound_device_fixture.h"
#include "tests/support/loop_pump.h"

namespace tandrel {
namespace {

using sound_test::PulseServer;
using testing::PumpUntil;

constexpr uint32_t Rate = 11025;
// Longer than the 63 characters that a device name can hold, to show where it is cut.
const std::string LongDescription(70, 'L');

// Gives each test its own server with three sinks. The order matters: the server runs first, then
// the environment points this process at it, and only then does SoundStartup connect. TearDown
// goes the other way, so the sound system lets go before the server stops.
class SoundServer : public sound_test::SoundDriverTest {
 protected:
  void SetUp() override {
    std::string reason;
    ASSERT_TRUE(server.Start({{"speaker", "Speaker_caf\xc3\xa9"},
                              {"vanishing", "Vanishing_Speaker"},
                              {"long", LongDescription}},
                             &reason))
        << "the test's own PulseAudio server could not start: " << reason;
    server.UseFromThisProcess(environment);
    SoundStartup();
    ASSERT_TRUE(SoundAvailable()) << "SDL could not reach the server";
  }
  void TearDown() override {
    SoundShutdown();
    server.Stop();
  }

  // The identifier of the listed device with this (Windows-1252) name, or 0.
  static uint32_t DeviceNamed(const SoundDeviceListPtr& list, const std::string& name) {
    // A null list gives 0, as does a name that is not found. Listed identifiers carry 0x5351 or
    // 0x5349 in their upper half, so 0 cannot be one of them.
    for (uint32_t i = 0; list && i < list->count; ++i) {
      const uint8_t* entry = list->Entries()[i].name;
      // The name's first byte is its length and the text follows without relying on a terminator.
      if (std::string(reinterpret_cast<const char*>(entry + 1), entry[0]) == name) return list->Entries()[i].identifier;
    }
    return 0;
  }

  // Built from the base class's folder, which is already constructed when this member is.
  PulseServer server{folder};
};

struct Played {
  int done = 0;
};

void CountPlayed(void* userData, SoundOutput*, uint32_t event) {
  if (event == EventSoundBlockDone) ++static_cast<Played*>(userData)->done;
}

struct Captured {
  std::vector<int16_t> samples;
  int notices = 0;
};

// Drains the waiting blocks on each filled notice and turns their big-endian bytes into native
// samples, so they can be compared with the sweep directly.
void TakeCaptured(void* userData, SoundInput* input, uint32_t event) {
  Captured* captured = static_cast<Captured*>(userData);
  if (event != EventSoundBlockFilled) return;
  ++captured->notices;
  bool more = true;
  while (more) {
    SoundBuffer block = SoundNextBlock(input, &more);
    if (!block.data) break;
    std::vector<int16_t> samples = sound_test::FromBigEndian(block.data.get(), block.length);
    captured->samples.insert(captured->samples.end(), samples.begin(), samples.end());
  }
}

// Copies count samples starting at from, high byte first: 1000 becomes 03 e8. The range must lie
// inside samples, as it is not checked.
SoundBuffer Block(const std::vector<int16_t>& samples, size_t from, size_t count) {
  SoundBuffer block = SoundAllocateBlock(count * 2);
  for (size_t i = 0; i < count; ++i) {
    uint16_t sample = static_cast<uint16_t>(samples[from + i]);
    block.data[2 * i] = static_cast<uint8_t>(sample >> 8);
    block.data[2 * i + 1] = static_cast<uint8_t>(sample);
  }
  return block;
}

TEST_F(SoundServer, ListsNameTheServersDevicesInWindows1252) {
  SoundDeviceListPtr outputs = SoundListOutputs();
  ASSERT_TRUE(outputs);
  ASSERT_EQ(outputs->count, 3u);
  // An identifier is the kind in the upper half and the list position in the lower: the third
  // output is 0x53510002.
  for (uint32_t k = 0; k < outputs->count; ++k) EXPECT_EQ(outputs->Entries()[k].identifier, 0x53510000u | k);
  // The sink was described in UTF-8 with the bytes c3 a9, which must arrive as the single byte e9.
  EXPECT_NE(DeviceNamed(outputs, "Speaker_caf\xe9"), 0u);
  EXPECT_NE(DeviceNamed(outputs, std::string(63, 'L')), 0u) << "a long name is cut to 63 characters";

  SoundDeviceListPtr inputs = SoundListInputs();
  ASSERT_TRUE(inputs);
  for (uint32_t k = 0; k < inputs->count; ++k) EXPECT_EQ(inputs->Entries()[k].identifier, 0x53490000u | k);
  EXPECT_NE(DeviceNamed(inputs, "Monitor of Speaker_caf\xe9"), 0u);
}

// How one playback of the sweep came back through the monitor.
struct Heard {
  // Stays false if capture, queueing, playing or listening failed or ran out of time; the figures
  // for correlation, level and exact matches are then not computed.
  bool complete = false;
  double correlation = 0;
  double levelRatio = 0;
  // Samples of the sweep that came back with exactly the same value at the best alignment.
  size_t exact = 0;
  size_t samples = 0;
};

// Plays the sweep into speaker while recording from monitor, then finds it in the recording and
// measures how closely it matches. Every return closes the channels that were opened, which
// matters because captured and log are locals that the callbacks write to.
Heard PlaySweepAndListen(uint32_t speaker, uint32_t monitor, const std::vector<int16_t>& sweep) {
  Heard result;
  Captured captured;
  SoundInput* input = SoundOpenInput(TakeCaptured, &captured, monitor, 2 * 1102, 1, Rate, 16, 0);
  SoundStartInput(input);
  // Playing starts once the capture runs.
  if (!PumpUntil([&] { return captured.notices >= 1; }, 10000)) {
    SoundCloseInput(input);
    return result;
  }
  // A silent lead-in (a new stream's first milliseconds never reach the monitor),
  // one second of sweep, then silence.
  std::vector<int16_t> played(Rate / 2, 0);
  played.insert(played.end(), sweep.begin(), sweep.end());
  // 5512 samples of silence on each side of the 11025 of the sweep make 22049 in all.
  played.resize(played.size() + Rate / 2, 0);
  Played log;
  SoundOutput* output = SoundOpenOutput(CountPlayed, &log, speaker, 1, Rate, 16, 0, SoundOutputManySlots);
  const size_t piece = 1102;
  int pieces = 0;
  bool queued = true;
  // 22049 samples in pieces of 1102 make 21 blocks, the last with only 9 samples. After one
  // refusal the && skips the remaining calls.
  for (size_t at = 0; at < played.size(); at += piece, ++pieces)
    queued = queued && SoundQueue(output, Block(played, at, std::min(piece, played.size() - at))) == 0;
  bool allPlayed = queued && PumpUntil([&] { return log.done == pieces; }, 10000);
  bool drained = allPlayed && !SoundIsPlaying(output);
  // The last block is done before its sound has come back through the monitor, so another half
  // second of recording is awaited.
  size_t wanted = captured.samples.size() + Rate / 2;
  bool heardAll = drained && PumpUntil([&] { return captured.samples.size() >= wanted; }, 5000);
  SoundCloseOutput(output);
  SoundCloseInput(input);
  const std::vector<int16_t>& heard = captured.samples;
  result.samples = heard.size();
  if (!heardAll || heard.size() <= sweep.size()) return result;

  // Align by cross-correlation of the sweep's start, then compare the whole sweep.
  const size_t window = 2048;
  size_t bestLag = 0;
  double best = -1;
  // The bound keeps a whole sweep inside the recording at each lag, so bestLag + i stays in range
  // in the comparison below.
  for (size_t lag = 0; lag + sweep.size() <= heard.size(); ++lag) {
    double sum = 0;
    // Only the first 2048 samples are used to search, which keeps the work per lag small; the full
    // sweep is compared once, at the best lag.
    for (size_t i = 0; i < window; ++i) sum += static_cast<double>(heard[lag + i]) * sweep[i];
    if (sum > best) best = sum, bestLag = lag;
  }
  double cross = 0, energyPlayed = 0, energyHeard = 0, levelPlayed = 0, levelHeard = 0;
  for (size_t i = 0; i < sweep.size(); ++i) {
    double a = sweep[i], b = heard[bestLag + i];
    cross += a * b, energyPlayed += a * a, energyHeard += b * b;
    levelPlayed += std::abs(a), levelHeard += std::abs(b);
    result.exact += sweep[i] == heard[bestLag + i];
  }
  result.complete = true;
  // Dividing by both energies takes loudness out: a quieter copy of the same shape still gives 1.
  // The level is therefore measured on its own.
  result.correlation = cross / std::sqrt(energyPlayed * energyHeard);
  result.levelRatio = levelHeard / levelPlayed;
  return result;
}

TEST_F(SoundServer, WhatIsPlayedComesBackThroughTheMonitor) {
  uint32_t speaker = DeviceNamed(SoundListOutputs(), "Speaker_caf\xe9");
  uint32_t monitor = DeviceNamed(SoundListInputs(), "Monitor of Speaker_caf\xe9");
  ASSERT_NE(speaker, 0u);
  ASSERT_NE(monitor, 0u);
  std::vector<int16_t> sweep = sound_test::Sweep(Rate);
  // The server runs in real time: on a machine starved by other work an underrun can
  // cut a gap into one playback, so a gapped one is played again (at most three times).
  Heard heard;
  // Stops at the first playback without a differing sample; otherwise the result of the last
  // attempt is judged.
  for (int attempt = 0; attempt < 3 && heard.exact != sweep.size(); ++attempt)
    heard = PlaySweepAndListen(speaker, monitor, sweep);
  ASSERT_TRUE(heard.complete) << "heard " << heard.samples << " samples";
  EXPECT_GT(heard.correlation, 0.999);
  EXPECT_NEAR(heard.levelRatio, 1.0, 0.01);
  // 11025 Hz stereo sinks pass 16-bit mono through unchanged.
  EXPECT_EQ(heard.exact, sweep.size());
}

// Every channel mixed into the stream of a device that vanishes goes quiet; a
// channel on another device plays on.
TEST_F(SoundServer, OutputsWhoseDeviceVanishesGoQuiet) {
  uint32_t vanishing = DeviceNamed(SoundListOutputs(), "Vanishing_Speaker");
  uint32_t staying = DeviceNamed(SoundListOutputs(), "Speaker_caf\xe9");
  ASSERT_NE(vanishing, 0u);
  ASSERT_NE(staying, 0u);
  Played log, second, other;
  SoundOutput* output = SoundOpenOutput(CountPlayed, &log, vanishing, 1, Rate, 16, 0, SoundOutputManySlots);
  // A different format from the first channel on the same device, so both are mixed into one
  // stream and must lose it together.
  SoundOutput* also = SoundOpenOutput(CountPlayed, &second, vanishing, 2, 22050, 8, 0, SoundOutputManySlots);
  SoundOutput* elsewhere = SoundOpenOutput(CountPlayed, &other, staying, 1, Rate, 16, 0, SoundOutputManySlots);
  ASSERT_EQ(also->stream, output->stream);
  // Each block lasts about 50 ms: 551 samples at 11025 Hz, or 2204 bytes of 8-bit stereo at 22050
  // Hz. Forty of them are two seconds, enough for the sink to vanish while much is still queued.
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(SoundQueue(output, Block(std::vector<int16_t>(551, 1000), 0, 551)), 0u);
    ASSERT_EQ(SoundQueue(also, SoundAllocateBlock(2204)), 0u);
  }
  // Both channels must really be playing before the sink is removed.
  ASSERT_TRUE(PumpUntil([&] { return log.done >= 2 && second.done >= 2; }, 10000));
  ASSERT_TRUE(server.RemoveSink("vanishing"));

  ASSERT_TRUE(PumpUntil([&] { return !output->stream && !also->stream; }, 5000)) << "the loss was not noticed";
  int doneAtLoss = log.done;
  // Fewer than 40 shows that the device was lost before the queue had played out.
  EXPECT_LT(doneAtLoss, 40);
  for (SoundOutput* quiet : {output, also}) {
    EXPECT_FALSE(SoundIsPlaying(quiet));
    // The channel itself is still open, so the error is about its device and not ErrInvalidObject.
    // It still has to be closed below.
    EXPECT_EQ(SoundQueue(quiet, Block(std::vector<int16_t>(551, 1000), 0, 551)), ErrSoundOutput);
  }
  // The other device's stream is untouched.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(SoundQueue(elsewhere, Block(std::vector<int16_t>(551, 1000), 0, 551)), 0u);
  EXPECT_TRUE(PumpUntil([&] { return other.done == 3; }, 5000));
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(log.done, doneAtLoss) << "a channel without its device reports nothing more";
  SoundCloseOutput(output);
  SoundCloseOutput(also);
  SoundCloseOutput(elsewhere);
}

// The monitor belongs to the sink, so removing the sink takes the input's device away. The channel
// must then stop by itself, as if SoundStopInput had been called: not running, no device, no
// blocks waiting.
TEST_F(SoundServer, AnInputWhoseDeviceVanishesStops) {
  uint32_t monitor = DeviceNamed(SoundListInputs(), "Monitor of Vanishing_Speaker");
  ASSERT_NE(monitor, 0u);
  Captured captured;
  SoundInput* input = SoundOpenInput(TakeCaptured, &captured, monitor, 2 * 551, 1, Rate, 16, 0);
  SoundStartInput(input);
  ASSERT_TRUE(PumpUntil([&] { return captured.notices >= 2; }, 10000));
  ASSERT_TRUE(server.RemoveSink("vanishing"));

  ASSERT_TRUE(PumpUntil([&] { return !input->running; }, 5000)) << "the loss was not noticed";
  int noticesAtLoss = captured.notices;
  EXPECT_EQ(input->device, nullptr);
  bool more = true;
  EXPECT_FALSE(SoundNextBlock(input, &more).data);
  // Runs the loop for its full limit so that a late notice would be counted.
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(captured.notices, noticesAtLoss) << "a channel without its device reports nothing more";
  // An input that stopped by itself is still open and needs its close.
  SoundCloseInput(input);
}

}  // namespace
}  // namespace tandrel
