#include "app/voice_path.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/application.h"
#include "app/call.h"
#include "app/call_messages.h"
#include "app/commands.h"
#include "base/byte_order.h"
#include "net/socket_layer.h"
#include "net/txp_message.h"
#include "sound/adpcm.h"
#include "sound/adpcm_packet.h"
#include "sound/sound_devices.h"
#include "sound/sound_output.h"
#include "sound/sound_startup.h"
#include "ui/view/key_codes.h"
#include "tests/app/loopback_listener.h"
#include "tests/app/main_window_screen.h"
#include "tests/sound/sound_device_fixture.h"
#include "tests/support/alert_capture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/piped_process.h"
#include "tests/support/raised_code.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace tandrel {
namespace {

using testing::AlertCapture;
using testing::LightOf;
using testing::MainWindowScreen;
using testing::PumpUntil;
using testing::RaisedCode;
using testing::ScopedEnvironment;
using testing::TempFolder;

// 16-bit big-endian samples of alternating sign: the level is exactly the magnitude.
std::vector<uint8_t> LevelBlock(size_t samples, int16_t magnitude) {
  std::vector<uint8_t> block(samples * 2);
  for (size_t i = 0; i < samples; ++i)
    WriteU16BE(&block[i * 2], static_cast<uint16_t>(i % 2 ? -magnitude : magnitude));
  return block;
}

std::vector<int16_t> Sine(size_t samples, double hertz, uint32_t rate, double amplitude) {
  std::vector<int16_t> out(samples);
  for (size_t i = 0; i < samples; ++i)
    out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hertz * i / rate)));
  return out;
}

std::vector<uint8_t> BigEndian(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) WriteU16BE(&bytes[i * 2], static_cast<uint16_t>(samples[i]));
  return bytes;
}

std::vector<uint8_t> Packet(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> pcm = BigEndian(samples);
  std::vector<uint8_t> packet(AdpcmEncodedSize(samples.size()));
  packet.resize(AdpcmEncodePacket(pcm.data(), pcm.size(), packet.data(), packet.size()));
  return packet;
}

std::vector<uint8_t> FormatPayload(uint32_t rate, uint16_t latency) {
  AudioFormat format;
  format.rate = rate;
  format.latency = latency;
  std::vector<uint8_t> payload(AudioFormatSize);
  WriteAudioFormat(format, payload.data());
  return payload;
}

uint16_t Volume(SoundOutput* output) {
  uint16_t volume = 0;
  SoundGetVolume(output, &volume, 1);
  return volume;
}

TEST(VoiceLayout, CaptureBlockAndWorkBufferSizes) {
  struct Case {
    uint32_t rate, latency;
    bool r44d;
    uint32_t captureRate, block, work;
  } cases[] = {
      // 80 ms at 11025 Hz: 1764 bytes rounded up to 1792, coded into 448.
      {11025, 80, false, 11025, 1792, 480},
      // At 44100 Hz: 7056 bytes rounded up to 7072, resampled to 1768 of 1824.
      {11025, 80, true, 44100, 7072, 1824},
      // 500 ms: 11040-byte blocks (5520 samples) make 2760-byte packets.
      {11025, 500, false, 11025, 11040, 2816},
      // With r44d the work buffer holds a whole block at the call's rate, even when
      // that is 44100 Hz and nothing is resampled.
      {44100, 80, true, 44100, 7072, 7104},
      {5512, 5000, false, 5512, 55136, 13824},
  };
  for (const Case& c : cases) {
    CaptureLayout layout = CaptureLayoutFor(c.rate, c.latency, c.r44d);
    EXPECT_EQ(layout.captureRate, c.captureRate) << c.rate << " " << c.latency;
    EXPECT_EQ(layout.blockBytes, c.block) << c.rate << " " << c.latency;
    EXPECT_EQ(layout.workSize, c.work) << c.rate << " " << c.latency;
  }
}

TEST(VoiceLayout, PrefillIsATenthOfThePeersLatencyWithinLimits) {
  struct Case {
    uint32_t rate;
    uint16_t latency;
    uint32_t bytes;
  } cases[] = {
      {11025, 80, 800},      // 35 ms at least: 771 bytes, rounded up
      {11025, 2000, 4416},   // 200 ms: 4410 bytes, rounded up
      {11025, 5000, 11040},  // 500 ms
      {11025, 60000, 11040},  // 500 ms at most
      {44100, 500, 4416},    // 50 ms
      {0, 500, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PrefillBytes(c.rate, c.latency), c.bytes) << c.latency;
}

TEST(VoicePushToTalk, KeyDownAndTheBlockAfterItPass) {
  Application app;
  app.settings.tkeyModifiers = 0;
  struct Step {
    bool down;
    bool allowed;
  } steps[] = {{false, false}, {true, true}, {true, true}, {false, true}, {false, false}, {true, true}, {false, true}};
  for (const Step& step : steps) EXPECT_EQ(PushToTalkAllows(app, step.down, 0), step.allowed);
  EXPECT_FALSE(app.engine.keyWasDown);
}

TEST(VoicePushToTalk, EveryStoredModifierMustBeHeld) {
  struct Case {
    uint32_t mask, held;
    bool pressed;
  } cases[] = {
      {0x08, 0x00, false}, {0x08, 0x08, true},  {0x08, 0x0a, true},   // extra modifiers do not matter
      {0x09, 0x08, false}, {0x20, 0x01, true},  {0x20, 0x10, true},   // Control or a Windows key is Command
      {0x20, 0x02, false}, {0x00, 0x00, true},
  };
  for (const Case& c : cases) {
    Application app;
    app.settings.tkeyModifiers = c.mask;
    EXPECT_EQ(PushToTalkAllows(app, true, c.held), c.pressed) << c.mask << " " << c.held;
    EXPECT_EQ(app.engine.keyWasDown, c.pressed);
  }
}

TEST(VoiceFormat, MessageCarriesRateLatencyAndCodec) {
  Application app;
  app.settings.rate = 22050;
  app.settings.latency = 125;
  uint8_t place[16];
  MakeAudioFormat(app, place);
  const uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 0x56, 0x22, 'A', 'D', 'P', 'C', 0, 125, 1, 16};
  EXPECT_EQ(std::vector<uint8_t>(place, place + 16), std::vector<uint8_t>(expected, expected + 16));
}

// The sound layer on SDL's disk driver, with the capture file there from the start
// and the samples of both files read and written as the voice path sees them.
class DiskSoundTest : public sound_test::DiskSoundTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.WriteFile("captured.raw", std::string()));
    SoundShutdown();
    sound_test::DiskSoundTest::SetUp();
    ASSERT_TRUE(SoundAvailable());
  }

  std::vector<int16_t> Played() const {
    std::string bytes = folder.ReadFile("played.raw");
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return samples;
  }

  // Little-endian samples into the file the capture device reads.
  void SetCaptured(const std::vector<int16_t>& samples) const {
    std::string bytes;
    for (int16_t sample : samples) {
      bytes += static_cast<char>(sample & 0xff);
      bytes += static_cast<char>((sample >> 8) & 0xff);
    }
    ASSERT_TRUE(folder.WriteFile("captured.raw", bytes));
  }
};

TEST_F(DiskSoundTest, CaptureShowsItsStateAndKeepsAWorkBuffer) {
  Application app;
  MainWindowScreen screen(app);
  app.settings.latency = 80;
  app.settings.r44d = true;
  StartCapture(app);
  ASSERT_NE(app.engine.capture, nullptr);
  EXPECT_EQ(LightOf(app), StatusLightQuiet);
  EXPECT_FALSE(StartRecordingShown(app));
  EXPECT_EQ(app.engine.captureWork.length, 1824u);
  EXPECT_NE(app.engine.captureWork.data, nullptr);
  // A stored source beyond the devices there are records from the first.
  HandleCommand(app, ViewNotice{.command = CmdRecordingSource, .argument = 5});
  EXPECT_NE(app.engine.capture, nullptr);
  HandleCommand(app, ViewNotice{.command = CmdStopRecording});
  EXPECT_EQ(app.engine.capture, nullptr);
  EXPECT_EQ(LightOf(app), StatusLightOff);
  EXPECT_TRUE(StartRecordingShown(app));
  // Changing the source while stopped only selects it.
  SetRecordingSource(app, 0);
  EXPECT_EQ(app.engine.capture, nullptr);
}

TEST_F(DiskSoundTest, SpaceBarTapTogglesAndAHoldRecordsWhileHeld) {
  struct Case {
    uint32_t heldMs;
    bool recordingAfter;
  } cases[] = {{200, true}, {300, true}, {301, false}, {400, false}};
  for (const Case& c : cases) {
    Application app;
    MainWindowScreen screen(app);
    ShowMainWindow(app);
    // The key reaches the window, not the focused control: here the calls list.
    screen.screen.Click(screen.At(&screen.Main(), 100, 260));
    screen.screen.SetTime(1000);
    screen.screen.KeyDown(KeySpace, ' ');
    EXPECT_NE(app.engine.capture, nullptr);
    EXPECT_TRUE(screen.Main().stopRecording->IsVisible());
    EXPECT_FALSE(screen.Main().startRecording->IsVisible());
    // Automatic repeats while the key is held change nothing.
    screen.screen.SetTime(1100);
    screen.screen.KeyDown(KeySpace, ' ', 0, true);
    screen.screen.SetTime(1000 + c.heldMs);
    screen.screen.KeyUp(KeySpace, ' ');
    EXPECT_EQ(app.engine.capture != nullptr, c.recordingAfter) << c.heldMs;
    EXPECT_EQ(StartRecordingShown(app), !c.recordingAfter);
    // A key up without its key down does nothing.
    screen.screen.SetTime(5000);
    screen.screen.KeyUp(KeySpace, ' ');
    EXPECT_EQ(app.engine.capture != nullptr, c.recordingAfter) << c.heldMs;
  }
}

TEST(VoiceCapture, WithoutAnyInputDeviceCannotRecord) {
  ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
  SoundShutdown();
  AlertCapture alerts;
  Application app;
  MainWindowScreen screen(app);
  // Nothing to record from: the source popup says so and cannot be opened.
  EXPECT_EQ(screen.Main().recordingSource->title.View(), "(none)");
  EXPECT_FALSE(screen.Main().recordingSource->IsEnabled());
  HandleCommand(app, ViewNotice{.command = CmdStartRecording});
  EXPECT_EQ(app.engine.capture, nullptr);
  EXPECT_EQ(LightOf(app), StatusLightOff);
  EXPECT_TRUE(StartRecordingShown(app));
  ASSERT_EQ(alerts.shown().size(), 1u);
  const AlertCapture::Shown& shown = alerts.shown()[0];
  EXPECT_EQ(shown.title, "Cannot Record");
  EXPECT_EQ(shown.text, "Tandrel cannot record because there are no sources to record from.");
  EXPECT_EQ(shown.icon, 1u);
  EXPECT_TRUE(shown.beep);
  EXPECT_EQ(shown.buttons, std::vector<std::string>{"OK"});
  SoundShutdown();
}

TEST_F(DiskSoundTest, PacketsBeforeAnyFormatAndEmptyPacketsAreNotCounted) {
  Application app;
  Call call(app);
  std::vector<uint8_t> packet = Packet(Sine(896, 440, 11025, 8000));
  ReceiveSoundPacket(app, call, packet);
  EXPECT_EQ(call.received, 0u);
  // A format of 15 bytes is no format.
  std::vector<uint8_t> format = FormatPayload(11025, 80);
  ReceiveAudioFormat(app, call, std::span(format.data(), 15));
  EXPECT_EQ(call.output, nullptr);
  EXPECT_EQ(call.peerLatency, 0u);
  ReceiveAudioFormat(app, call, format);
  ASSERT_NE(call.output, nullptr);
  ReceiveSoundPacket(app, call, std::span(packet.data(), 0));
  EXPECT_EQ(call.received, 0u);
  ReceiveSoundPacket(app, call, packet);
  EXPECT_EQ(call.received, packet.size());
}

TEST_F(DiskSoundTest, ARateChangeRestartsTheOutputAndRatesThatCannotBeSentPlayNothing) {
  Application app;
  Call call(app);
  std::vector<uint8_t> format = FormatPayload(11025, 500);
  ReceiveAudioFormat(app, call, format);
  ASSERT_NE(call.output, nullptr);
  EXPECT_EQ(call.peerRate, 11025u);
  EXPECT_EQ(call.prefill, 1120u);
  SetCallVolume(call, 0x2000);

  // Same rate, new latency: the prefill follows, the output (and its volume) stays.
  format = FormatPayload(11025, 2000);
  ReceiveAudioFormat(app, call, format);
  EXPECT_EQ(call.peerLatency, 2000u);
  EXPECT_EQ(call.prefill, 4416u);
  EXPECT_EQ(Volume(call.output.get()), 0x2000u);

  // A new rate: the same channel starts afresh at 100 %, what it held dropped.
  std::vector<uint8_t> packet = Packet(Sine(5520, 440, 11025, 8000));
  ReceiveSoundPacket(app, call, packet);
  ASSERT_TRUE(SoundIsPlaying(call.output.get()));
  SoundOutput* before = call.output.get();
  format = FormatPayload(22050, 2000);
  ReceiveAudioFormat(app, call, format);
  EXPECT_EQ(call.peerRate, 22050u);
  EXPECT_EQ(call.output.get(), before);
  EXPECT_EQ(Volume(call.output.get()), 0x1000u);
  EXPECT_FALSE(SoundIsPlaying(call.output.get()));

  // A rate the program could not send itself cannot be played: the error is raised,
  // the call has no output and ignores its packets; a usable rate brings it back.
  for (uint32_t rate : {0u, 1u, 2u, 5511u, 44101u, 1000000u, 0xffffffffu}) {
    SCOPED_TRACE(rate);
    format = FormatPayload(rate, 2000);
    EXPECT_EQ(RaisedCode([&] { ReceiveAudioFormat(app, call, format); }), ErrInvalidValue);
    EXPECT_EQ(call.output, nullptr);
    uint64_t received = call.received;
    ReceiveSoundPacket(app, call, packet);
    EXPECT_EQ(call.received, received);
    format = FormatPayload(rate % 2 ? 5512 : 44100, 2000);
    ReceiveAudioFormat(app, call, format);
    ASSERT_NE(call.output, nullptr);
  }
}

// Where in the played samples the decoded packet starts; played.size() if nowhere.
size_t FindDecoded(const std::vector<int16_t>& played, const std::vector<uint8_t>& packet, size_t from = 0) {
  SoundBuffer decoded = AdpcmDecodePacket(packet.data(), packet.size());
  std::vector<int16_t> samples(decoded.length / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(ReadU16BE(decoded.data.get() + 2 * i));
  auto found = std::search(played.begin() + static_cast<ptrdiff_t>(from), played.end(), samples.begin(), samples.end());
  return static_cast<size_t>(found - played.begin());
}

TEST_F(DiskSoundTest, SoundPlaysBehindSilenceWheneverTheOutputRanDry) {
  Application app;
  Call call(app);
  std::vector<uint8_t> format = FormatPayload(11025, 2000);
  ReceiveAudioFormat(app, call, format);
  ASSERT_NE(call.output, nullptr);
  std::vector<uint8_t> first = Packet(Sine(896, 440, 11025, 12000));
  std::vector<uint8_t> second = Packet(Sine(896, 660, 11025, 12000));

  ReceiveSoundPacket(app, call, first);
  EXPECT_TRUE(SoundIsPlaying(call.output.get()));
  ASSERT_TRUE(PumpUntil([&] { return !SoundIsPlaying(call.output.get()); }));
  ReceiveSoundPacket(app, call, second);
  ASSERT_TRUE(PumpUntil([&] { return !SoundIsPlaying(call.output.get()); }));
  call.output.reset();

  std::vector<int16_t> played = Played();
  size_t at = FindDecoded(played, first);
  ASSERT_LT(at, played.size()) << "the first packet was not played";
  // 200 ms of silence (2208 samples) at least, from the prefill, lead into each.
  EXPECT_GE(at, 2208u);
  EXPECT_TRUE(std::all_of(played.begin(), played.begin() + static_cast<ptrdiff_t>(at), [](int16_t s) { return s == 0; }));
  size_t next = FindDecoded(played, second, at + 896);
  ASSERT_LT(next, played.size()) << "the second packet was not played";
  EXPECT_GE(next, at + 896 + 2208);
  EXPECT_TRUE(std::all_of(played.begin() + static_cast<ptrdiff_t>(at + 896), played.begin() + static_cast<ptrdiff_t>(next),
                          [](int16_t s) { return s == 0; }));
}

TEST_F(DiskSoundTest, AFullOutputDropsPacketsWithoutAWord) {
  Application app;
  Call call(app);
  std::vector<uint8_t> format = FormatPayload(11025, 500);
  ReceiveAudioFormat(app, call, format);
  std::vector<uint8_t> packet = Packet(Sine(5520, 440, 11025, 8000));
  // 128 slots: the cushion and 127 packets fit, the rest are dropped.
  for (int i = 0; i < 140; ++i) ASSERT_EQ(RaisedCode([&] { ReceiveSoundPacket(app, call, packet); }), 0u);
  EXPECT_EQ(call.received, 140u * packet.size());
  EXPECT_EQ(SoundQueue(call.output.get(), SoundAllocateBlock(2)), ErrLimitExceeded);
}

TEST_F(DiskSoundTest, OutputHoldsABoundedAmountOfSoundWhateverThePacketSizes) {
  Application app;
  Call call(app);
  std::vector<uint8_t> format = FormatPayload(11025, 500);
  ReceiveAudioFormat(app, call, format);
  // The largest packet a call takes decodes to four megabytes.
  std::vector<uint8_t> huge(CallMaxMessage, 0x77);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(RaisedCode([&] { ReceiveSoundPacket(app, call, huge); }), 0u);
  EXPECT_EQ(call.received, 10u * huge.size());
  EXPECT_GE(SoundQueuedBytes(call.output.get()), CallOutputQueueLimit);
  EXPECT_LT(SoundQueuedBytes(call.output.get()), CallOutputQueueLimit + AdpcmDecodedSize(huge.size()));
  call.output.reset();
}

// Two applications in one process with a call between them; the listener rings with
// no sound, so that the only output is the call's own.
class VoiceCallTest : public DiskSoundTest {
 protected:
  void SetUp() override {
    DiskSoundTest::SetUp();
    port = testing::StartLoopbackListener(listener);
    ASSERT_NE(port, 0);
    listener.settings.ring = 0;
    AppCreate(caller);
    caller.settings.upnpOfferAnswered = true;
    caller.settings.ring = 0;
  }

  void Connect() {
    std::string address = testing::LoopbackTarget(port);
    PlaceCall(caller, "", address, "", GuestKey);
    ASSERT_TRUE(PumpUntil([&] {
      return !caller.engine.calls.empty() && !listener.engine.calls.empty() && Outgoing().output && Incoming().output;
    }));
  }

  Call& Outgoing() { return *caller.engine.calls[0]; }
  Call& Incoming() { return *listener.engine.calls[0]; }

  // A work buffer as StartCapture makes it, without a device running.
  void PrepareWork(Application& app) {
    CaptureLayout layout = CaptureLayoutFor(app.settings.rate, app.settings.latency, app.settings.r44d);
    app.engine.captureWork.data = MemBlockAllocate(layout.workSize);
    app.engine.captureWork.length = layout.workSize;
  }

  Application listener;
  Application caller;
  MainWindowScreen screen{caller};
  uint16_t port = 0;
};

TEST_F(VoiceCallTest, ReadyCallsExchangeFormatsAndOpenOutputs) {
  AlertCapture alerts;
  caller.settings.rate = 22050;
  caller.settings.latency = 80;
  Connect();
  EXPECT_EQ(Incoming().peerRate, 22050u);
  EXPECT_EQ(Incoming().peerLatency, 80u);
  EXPECT_EQ(Incoming().prefill, PrefillBytes(22050, 80));
  EXPECT_EQ(Outgoing().peerRate, 11025u);
  EXPECT_EQ(Outgoing().peerLatency, 500u);
  EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(VoiceCallTest, ABlockAtTheThresholdIsSentOneBelowIsNot) {
  caller.settings.latency = 80;
  caller.settings.silence = 300;
  PrepareWork(caller);
  Connect();
  struct Case {
    int16_t magnitude;
    uint32_t silence;
    bool sent;
  } cases[] = {{299, 300, false}, {300, 300, true}, {0, 1, false}, {0, 0, true}};
  uint64_t expected = 0;
  for (const Case& c : cases) {
    caller.settings.silence = c.silence;
    std::vector<uint8_t> block = LevelBlock(896, c.magnitude);
    HandleCapturedBlock(caller, block.data(), block.size());
    if (c.sent) expected += 448;
    EXPECT_EQ(Outgoing().sent, expected) << c.magnitude << " " << c.silence;
    EXPECT_EQ(LightOf(caller), c.sent ? StatusLightSound : StatusLightQuiet) << c.magnitude;
  }
  EXPECT_TRUE(PumpUntil([&] { return Incoming().received == expected; }));
}

TEST_F(VoiceCallTest, PushToTalkSendsTheBlockAfterTheKeyWentUpAndNothingMore) {
  caller.settings.latency = 80;
  caller.settings.tkon = true;
  caller.engine.keyWasDown = true;
  PrepareWork(caller);
  Connect();
  std::vector<uint8_t> loud = LevelBlock(896, 5000);
  // No key is held: the block right after it was let go still goes, the next does not.
  HandleCapturedBlock(caller, loud.data(), loud.size());
  EXPECT_EQ(Outgoing().sent, 448u);
  HandleCapturedBlock(caller, loud.data(), loud.size());
  EXPECT_EQ(Outgoing().sent, 448u);
  EXPECT_EQ(LightOf(caller), StatusLightSound);
}

TEST_F(VoiceCallTest, HighRateCaptureIsResampledToTheCallsRate) {
  caller.settings.latency = 80;
  caller.settings.r44d = true;
  PrepareWork(caller);
  Connect();
  std::vector<uint8_t> block = BigEndian(Sine(3536, 441, 44100, 9000));
  HandleCapturedBlock(caller, block.data(), block.size());
  // 3536 samples at 44100 Hz are 884 at 11025 Hz, coded into 442 bytes.
  EXPECT_EQ(Outgoing().sent, 442u);
  // Nothing goes out while a sound is being sent, though the light still moves.
  caller.engine.sending.active = true;
  SetStatusLight(caller, StatusLightQuiet);
  HandleCapturedBlock(caller, block.data(), block.size());
  EXPECT_EQ(Outgoing().sent, 442u);
  EXPECT_EQ(LightOf(caller), StatusLightSound);
  caller.engine.sending.active = false;
}

TEST_F(VoiceCallTest, FullSendQueuesAndCallsNotReadyAreSkipped) {
  Connect();
  std::vector<uint8_t> packet(448, 0x5a);
  // A second call that never gets past dialling.
  std::string nowhere = "127.0.0.1:1";
  PlaceCall(caller, "", nowhere, "", GuestKey);
  SendSoundPacket(caller, packet.data(), packet.size());
  EXPECT_EQ(Outgoing().sent, 448u);
  EXPECT_EQ(caller.engine.calls[1]->sent, 0u);
  // Fill the send queue past 1 MiB without letting the loop flush it.
  std::vector<uint8_t> big(CallMaxMessage - 64, 1);
  while (SocketQueuedBytes(Outgoing().socket.get()) < VoiceSendQueueLimit)
    TxpSend(Outgoing().transport.get(), 999, 0, big.data(), big.size());
  SendSoundPacket(caller, packet.data(), packet.size());
  EXPECT_EQ(Outgoing().sent, 448u);
}

TEST_F(VoiceCallTest, CapturedSoundReachesThePeerAndQuietSoundDoesNot) {
  caller.settings.latency = 80;
  // 0.4 s of tone, then silence.
  std::vector<int16_t> sound = Sine(4410, 440, 11025, 8000);
  sound.resize(11025, 0);
  SetCaptured(sound);
  Connect();
  StartCapture(caller);
  ASSERT_TRUE(PumpUntil([&] { return Incoming().received >= 4 * 448; }));
  // The silence after it is measured but not sent.
  ASSERT_TRUE(PumpUntil([&] { return LightOf(caller) == StatusLightQuiet; }));
  uint64_t sent = Outgoing().sent;
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(Outgoing().sent, sent);
  EXPECT_EQ(LightOf(caller), StatusLightQuiet);
  EXPECT_LE(sent, 6u * 448);
}

TEST_F(VoiceCallTest, AutoRecordRunsWhileThereAreCalls) {
  caller.settings.arec = true;
  AutoRecordCheck(caller);
  EXPECT_EQ(caller.engine.capture, nullptr);
  Connect();
  EXPECT_NE(caller.engine.capture, nullptr);
  EXPECT_EQ(LightOf(caller), StatusLightQuiet);
  CloseCall(caller, &Outgoing());
  EXPECT_EQ(caller.engine.capture, nullptr);
  EXPECT_EQ(LightOf(caller), StatusLightOff);
  // Without arec the calls do not decide.
  EXPECT_EQ(listener.engine.capture, nullptr);
}

TEST_F(VoiceCallTest, RateAndLatencyChangesRestartCaptureAndReachThePeer) {
  Connect();
  StartCapture(caller);
  HandleCommand(caller, ViewNotice{.command = CmdRate, .argument2 = 22050});
  EXPECT_NE(caller.engine.capture, nullptr);
  EXPECT_EQ(caller.engine.captureWork.length, CaptureLayoutFor(22050, 500, false).workSize);
  ASSERT_TRUE(PumpUntil([&] { return Incoming().peerRate == 22050; }));
  HandleCommand(caller, ViewNotice{.command = CmdLatency, .argument2 = 80});
  EXPECT_EQ(caller.engine.captureWork.length, CaptureLayoutFor(22050, 80, false).workSize);
  ASSERT_TRUE(PumpUntil([&] { return Incoming().peerLatency == 80; }));
  EXPECT_EQ(Incoming().prefill, PrefillBytes(22050, 80));
  // 0 and the current value change nothing.
  SetRate(caller, 0);
  SetRate(caller, 22050);
  SetLatency(caller, 0);
  EXPECT_EQ(caller.settings.rate, 22050u);
  EXPECT_EQ(caller.settings.latency, 80u);
}

TEST_F(VoiceCallTest, ChangingTheOutputDeviceReopensEveryCallAtFullVolume) {
  Connect();
  SetCallVolume(Incoming(), 0x3000);
  EXPECT_EQ(Volume(Incoming().output.get()), 0x3000u);
  HandleCommand(listener, ViewNotice{.command = CmdOutputDevice, .argument2 = 0});
  ASSERT_NE(Incoming().output, nullptr);
  EXPECT_EQ(Volume(Incoming().output.get()), 0x1000u);
  // A call whose peer has sent no usable format stays without an output.
  listener.engine.calls.push_back(std::make_unique<Call>(listener));
  SetOutputDevice(listener, 0);
  EXPECT_EQ(listener.engine.calls.back()->output, nullptr);
  EXPECT_NE(Incoming().output, nullptr);
  // A call at a rate no device takes fails, and the calls after it still move.
  Call& playing = Incoming();
  auto unplayable = std::make_unique<Call>(listener);
  unplayable->peerRate = 0xFFFFFFFF;
  Call* failing = unplayable.get();
  listener.engine.calls.insert(listener.engine.calls.begin(), std::move(unplayable));
  SetCallVolume(playing, 0x3000);
  EXPECT_NE(RaisedCode([&] { SetOutputDevice(listener, 0); }), 0u);
  EXPECT_EQ(failing->output, nullptr);
  ASSERT_NE(playing.output, nullptr);
  EXPECT_EQ(Volume(playing.output.get()), 0x1000u) << "the call after the failing one was not reopened";
}

// A sound server of the test's own with two speakers.
class VoiceOutputLossTest : public sound_test::SoundDriverTest {
 protected:
  void SetUp() override {
    std::string reason;
    ASSERT_TRUE(server.Start({{"first", "First_Speaker"}, {"second", "Second_Speaker"}}, &reason))
        << "the test's own PulseAudio server could not start: " << reason;
    SoundShutdown();
    server.UseFromThisProcess(environment);
    SoundStartup();
    ASSERT_TRUE(SoundAvailable()) << "SDL could not reach the server";
  }
  void TearDown() override {
    SoundShutdown();
    server.Stop();
  }

  // The identifier of the listed output with that name, or 0.
  static uint32_t OutputNamed(const std::string& name) {
    SoundDeviceListPtr list = SoundListOutputs();
    for (uint32_t i = 0; list && i < list->count; ++i) {
      const uint8_t* entry = list->Entries()[i].name;
      if (std::string(reinterpret_cast<const char*>(entry + 1), entry[0]) == name) return list->Entries()[i].identifier;
    }
    return 0;
  }

  // Plays on the chosen speaker until it is removed and the loss is seen.
  void PlayUntilLost(Application& app, Call& call, const std::string& speaker, const std::string& sink) {
    app.settings.outputDevice = OutputNamed(speaker);
    ASSERT_NE(app.settings.outputDevice, 0u);
    std::vector<uint8_t> format = FormatPayload(11025, 500);
    ReceiveAudioFormat(app, call, format);
    ASSERT_NE(call.output, nullptr);
    ReceiveSoundPacket(app, call, packet);
    PumpUntil([] { return false; }, 200);
    ASSERT_TRUE(server.RemoveSink(sink));
    // Until the loss is noticed, the probe's tiny blocks simply queue.
    ASSERT_TRUE(PumpUntil([&] { return SoundQueue(call.output.get(), SoundAllocateBlock(2)) == ErrSoundOutput; }, 5000))
        << "the loss was not noticed";
  }

  sound_test::PulseServer server{folder};
  std::vector<uint8_t> packet = Packet(Sine(5520, 440, 11025, 8000));
};

TEST_F(VoiceOutputLossTest, ALostOutputIsReopenedOnceAndPlaysWithoutAWord) {
  AlertCapture alerts;
  Application app;
  Call call(app);
  // The first speaker goes; once the system's list has caught up, the chosen entry
  // names the second.
  PlayUntilLost(app, call, "First_Speaker", "first");
  ASSERT_TRUE(PumpUntil([] { return OutputNamed("First_Speaker") == 0; }, 5000));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(RaisedCode([&] { ReceiveSoundPacket(app, call, packet); }), 0u);
  ASSERT_NE(call.output, nullptr);
  EXPECT_TRUE(SoundIsPlaying(call.output.get()));
  EXPECT_EQ(call.received, 4 * packet.size());
  EXPECT_TRUE(alerts.shown().empty());
  // It really plays there: its blocks finish one after another.
  EXPECT_TRUE(PumpUntil([&] { return !SoundIsPlaying(call.output.get()); }, 5000));
}

TEST_F(VoiceOutputLossTest, AnOutputThatCannotBeReopenedFailsOnceThenTheCallIsSilent) {
  Application app;
  app.engine.calls.push_back(std::make_unique<Call>(app));
  Call& call = *app.engine.calls.back();
  PlayUntilLost(app, call, "Second_Speaker", "second");
  EXPECT_EQ(RaisedCode([&] { ReceiveSoundPacket(app, call, packet); }), ErrSoundOutput);
  EXPECT_EQ(call.output, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RaisedCode([&] { ReceiveSoundPacket(app, call, packet); }), 0u);
  EXPECT_EQ(call.received, 2 * packet.size());
  // Choosing a device that is there brings the sound back.
  SetOutputDevice(app, 0);
  ASSERT_NE(call.output, nullptr);
  ReceiveSoundPacket(app, call, packet);
  EXPECT_TRUE(SoundIsPlaying(call.output.get()));
}

// Two real peers, one of which stops reading (stopped by a signal): the stalled
// call's queue fills, and the healthy call gets every packet all the same.
TEST_F(DiskSoundTest, AStalledCallLeavesTheHealthyCallsSending) {
  const std::string peerPath = std::string(TANDREL_BINARY_DIR) + "/tools/tandrel-peer";
  struct Peer {
    uint16_t port = 0;
    std::unique_ptr<testing::PipedProcess> process;
  } peers[2];
  for (Peer& peer : peers) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      peer.port = testing::FreePort();
      peer.process = std::make_unique<testing::PipedProcess>(
          peerPath, std::vector<std::string>{"listen", "--port", std::to_string(peer.port), "--duration", "60"});
      if (testing::WaitUntilListening(peer.process->Pid(), peer.port)) break;
    }
  }
  Application caller;
  AppCreate(caller);
  caller.settings.upnpOfferAnswered = true;
  caller.settings.ring = 0;
  for (Peer& peer : peers) {
    std::string address = testing::LoopbackTarget(peer.port);
    PlaceCall(caller, "", address, "", GuestKey);
  }
  ASSERT_TRUE(PumpUntil([&] {
    return caller.engine.calls.size() == 2 && CallIsReady(*caller.engine.calls[0]) && CallIsReady(*caller.engine.calls[1]);
  }));
  Call& stalled = *caller.engine.calls[0];
  Call& healthy = *caller.engine.calls[1];
  peers[0].process->Signal(SIGSTOP);

  // More packets than the whole send-node pool could hold. The healthy peer is a
  // process of its own that a busy machine may not run for a while: the sender waits
  // while the healthy queue holds half its share, as a voice stream's pacing would,
  // so its own share never runs out; only the stalled call may take nodes from it.
  constexpr uint32_t Packets = 3000;
  std::vector<uint8_t> packet(448, 0x5a);
  const size_t healthyLimit = size_t{SendNodeShare / 2} * packet.size();
  for (uint32_t i = 0; i < Packets; ++i) {
    SendSoundPacket(caller, packet.data(), packet.size());
    RunMessageLoopOnce(0);
    if (SocketQueuedBytes(healthy.socket.get()) > healthyLimit) {
      ASSERT_TRUE(PumpUntil([&] { return SocketQueuedBytes(healthy.socket.get()) <= healthyLimit; }));
    }
  }
  EXPECT_EQ(healthy.sent, uint64_t{Packets} * packet.size());
  EXPECT_LT(stalled.sent, uint64_t{Packets} * packet.size());
  ASSERT_TRUE(PumpUntil([&] { return SocketQueuedBytes(healthy.socket.get()) == 0; }));
  CloseCall(caller, &healthy);
  // The peer reads all that was sent before it sees the close; only then may it stop
  // (a busy machine may leave packets unread in its socket for a while).
  auto sawClose = [&] {
    for (const std::string& line : peers[1].process->Lines())
      if (line.starts_with("closed")) return true;
    return false;
  };
  for (int round = 0; round < 100 && !sawClose(); ++round) peers[1].process->ReadFor(100);
  peers[1].process->Signal(SIGTERM);
  peers[1].process->Wait(10000);
  unsigned long long received = 0;
  for (const std::string& line : peers[1].process->Lines()) {
    unsigned long long sp = 0, sb = 0, rp = 0, rb = 0;
    if (std::sscanf(line.c_str(), "stats sent=%llu/%llu received=%llu/%llu", &sp, &sb, &rp, &rb) == 4) received = rp;
  }
  EXPECT_EQ(received, Packets);
  peers[0].process->Signal(SIGKILL);
  peers[0].process->Signal(SIGCONT);
  peers[0].process->Wait(10000);
}

}  // namespace
}  // namespace tandrel
