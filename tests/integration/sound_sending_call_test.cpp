// The program's chat and sound sending against a real tandrel-peer process over
// loopback: the program's own application record places the call, types chat lines
// and sends sox-made sound files while its local output runs on SDL's disk driver at
// its real pace; the peer prints what it hears and records the sound it receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/application.h"
#include "app/call.h"
#include "app/chat.h"
#include "app/chat_window.h"
#include "app/sound_sending.h"
#include "base/byte_order.h"
#include "base/file_item.h"
#include "sound/sound_channels.h"
#include "sound/sound_convert.h"
#include "sound/sound_file.h"
#include "sound/sound_startup.h"
#include "tests/app/app_screen.h"
#include "tests/integration/peer_process.h"
#include "tests/support/alert_capture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/scoped_environment.h"

namespace tandrel::integration {
namespace {

using testing::PumpUntil;
using testing::ScopedEnvironment;

// 16-bit mono samples of a sound file, read by the program's own loader (canonical:
// big-endian); its rate in rate.
std::vector<int16_t> LoadMono16(std::string_view bytes, uint32_t* rate) {
  if (bytes.empty()) return {};
  SoundImage image =
      SoundLoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
  const uint8_t* header = image.data.get();
  *rate = ReadU32BE(header + SoundHeaderRateAt);
  size_t start = ReadU16BE(header + SoundHeaderLengthAt);
  std::vector<int16_t> samples;
  for (size_t at = start; at + 1 < image.length; at += 2)
    samples.push_back(static_cast<int16_t>(ReadU16BE(image.data.get() + at)));
  return samples;
}

// Every packet of a sent sound carries one second (11025 samples) coded into 5513
// bytes, whose last nibble is padding and decodes to one sample more: the recording
// holds 11026 samples per second, the last of which is that extra one.
std::vector<int16_t> WithoutPadSamples(const std::vector<int16_t>& heard, size_t perPacket) {
  std::vector<int16_t> samples;
  for (size_t at = 0; at < heard.size(); at += perPacket + 1) {
    size_t count = std::min(perPacket, heard.size() - at);
    samples.insert(samples.end(), heard.begin() + static_cast<ptrdiff_t>(at),
                   heard.begin() + static_cast<ptrdiff_t>(at + count));
  }
  return samples;
}

// The program's application record calling a tandrel-peer listener, with the sound
// layer on the disk driver at real-time pace. The call's own output writes the same
// disk file as the local output of a send, so what was played here is checked by the
// unit tests, not here.
class ProgramSendsToPeerTest : public ::testing::Test {
 protected:
  void StartPeer(const std::vector<std::string>& options) {
    ASSERT_EQ(access("/usr/bin/sox", X_OK), 0) << "sox is not installed (make test installs it)";
    SoundShutdown();
    environment.push_back(std::make_unique<ScopedEnvironment>("SDL_AUDIODRIVER", "disk"));
    environment.push_back(std::make_unique<ScopedEnvironment>("SDL_DISKAUDIOFILE", folder.PathOf("played.raw").c_str()));
    environment.push_back(std::make_unique<ScopedEnvironment>("SDL_DISKAUDIODELAY", nullptr));
    std::vector<std::string> arguments = {"--name", "Lena"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    Listener listener(arguments);
    ASSERT_TRUE(listener.listening) << "the peer did not listen";
    peer = std::move(listener.process);
    address = Address(listener.port);
    AppCreate(app);
    app.settings.name = PString::From("Carl");
    PlaceCall(app, "", address, "", GuestKey);
    ASSERT_TRUE(
        PumpUntil([&] { return !app.engine.calls.empty() && app.engine.calls[0]->name.View() == "Lena"; }, 5000))
        << peer->Transcript();
    ASSERT_TRUE(peer->WaitForLine("format 11025 500")) << peer->Transcript();
  }

  void TearDown() override {
    StopSending(app);
    SoundShutdown();
  }

  // Hangs up and lets the peer finish its recording.
  void HangUp() {
    while (!app.engine.calls.empty()) CloseCall(app, app.engine.calls[0].get());
    EXPECT_TRUE(peer->WaitForLine("closed Remote host terminated connection.")) << peer->Transcript();
    peer->Signal(SIGTERM);
    EXPECT_EQ(peer->Wait(), 0) << peer->Transcript();
  }

  OwnedFile Open(const std::string& path, PString* name) {
    return OwnedFile(FileOpenNativePath(path, FileFlagRead, name->Ref(), nullptr));
  }

  struct Feed {
    uint64_t at;
    uint32_t position;  // counted from the start of the sample data
  };

  // Sends the file and follows the send to its end: when each chunk was read, and how
  // long the whole send took.
  std::vector<Feed> SendAndFollow(const std::string& path, uint32_t dataBytes, uint64_t* tookMs) {
    PString name;
    uint64_t start = NowMs();
    SendChosenFile(app, Open(path, &name), name);
    EXPECT_TRUE(IsSendingSound(app));
    chunk = app.engine.sending.chunkSize;
    const uint32_t dataStart = app.engine.sending.end - dataBytes;
    std::vector<Feed> feeds = {{0, app.engine.sending.position - dataStart}};
    EXPECT_TRUE(PumpUntil(
        [&] {
          if (IsSendingSound(app) && app.engine.sending.position - dataStart != feeds.back().position)
            feeds.push_back({NowMs() - start, app.engine.sending.position - dataStart});
          return !IsSendingSound(app);
        },
        30000));
    *tookMs = NowMs() - start;
    return feeds;
  }

  // The peer's packets: every line "packet N".
  std::vector<size_t> PacketSizes() const {
    std::vector<size_t> sizes;
    for (const std::string& line : peer->Lines())
      if (line.starts_with("packet ")) sizes.push_back(std::stoul(line.substr(7)));
    return sizes;
  }

  TempFolder folder;
  std::vector<std::unique_ptr<ScopedEnvironment>> environment;
  std::unique_ptr<ChildProcess> peer;
  std::string address;
  uint32_t chunk = 0;
  // The chat window that shows the lines.
  testing::AppScreen screen;
  Application app;
};

TEST_F(ProgramSendsToPeerTest, ChatLinesGoBothWays) {
  StartPeer({"--chat", "hello from Lena", "--chat", "/me waves"});
  ASSERT_TRUE(PumpUntil([&] { return ChatTranscriptText(app) == " <Lena> hello from Lena\r *** Lena waves"; }, 5000))
      << ChatTranscriptText(app);
  SetChatInputText(app, "hi\rthere");
  SendChat(app, false);
  SetChatInputText(app, "/ME nods");
  SendChat(app, false);
  SetChatInputText(app, "smiles");
  SendChat(app, true);
  EXPECT_EQ(ChatTranscriptText(app),
            " <Lena> hello from Lena\r *** Lena waves\r <Carl> hi\r <Carl> there\r *** Carl nods\r *** Carl smiles");
  for (const char* line : {"chat Carl: hi", "chat Carl: there", "action Carl nods", "action Carl smiles"})
    EXPECT_TRUE(peer->WaitForLine(line, 5000)) << line << "\n" << peer->Transcript();
  HangUp();
}

TEST_F(ProgramSendsToPeerTest, AStereoFileReachesThePeerAtItsOwnPace) {
  StartPeer({"--record-wav", folder.PathOf("heard.wav"), "--verbose"});
  // 5 s of 16-bit stereo at 44100 Hz, a different sweep on each side.
  std::string source = folder.PathOf("stereo.wav");
  ASSERT_EQ(RunSox({"-n", "-r", "44100", "-c", "2", "-b", "16", source, "synth", "5", "sine", "200-2000", "sine",
                    "3000-300", "gain", "-8"}),
            0);
  // What the peer should hear: both sides mixed, at the call's rate.
  std::string reference = folder.PathOf("reference.wav");
  ASSERT_EQ(RunSox({"-D", source, "-b", "16", reference, "remix", "1v0.5,2v0.5", "rate", "11025"}), 0);

  uint64_t took = 0;
  std::vector<Feed> feeds = SendAndFollow(source, 882000, &took);
  EXPECT_FALSE(IsSendingSound(app));
  // Chunks of 352800 bytes (2 s): two at the start, the third (the last second) once
  // the first has played.
  EXPECT_EQ(chunk, 352800u);
  ASSERT_EQ(feeds.size(), 2u);
  EXPECT_EQ(feeds[0].position, 705600u);
  EXPECT_EQ(feeds[1].position, 882000u);
  EXPECT_GE(feeds[1].at, 1500u);
  EXPECT_LE(feeds[1].at, 2600u);
  // The send lasts as long as the sound plays here, neither much less nor much more.
  EXPECT_GE(took, 4500u);
  EXPECT_LE(took, 6000u);
  std::printf("[ figures  ] 5.0 s of sound sent in %.2f s; the third chunk read after %.2f s\n", took / 1000.0,
              feeds[1].at / 1000.0);
  HangUp();

  // Five packets of one second each.
  EXPECT_EQ(PacketSizes(), std::vector<size_t>(5, 5513)) << peer->Transcript();
  uint32_t rate = 0;
  std::vector<int16_t> heard = WithoutPadSamples(LoadMono16(folder.ReadFile("heard.wav"), &rate), 11025);
  EXPECT_EQ(rate, 11025u);
  std::vector<int16_t> expected = LoadMono16(folder.ReadFile("reference.wav"), &rate);
  ASSERT_EQ(expected.size(), 55125u);
  ASSERT_EQ(heard.size(), expected.size());
  double snr = SnrDb(expected, heard);
  std::printf("[ figures  ] recording against the file mixed to mono at 11025 Hz by sox: SNR %.1f dB\n", snr);
  EXPECT_GT(snr, 20.0);
  // The share of that noise that comes from converting without coding: the
  // program's own mix and resampling against sox's.
  std::string file = folder.ReadFile("stereo.wav");
  SoundImage image =
      SoundLoadImage(reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size()));
  size_t start = ReadU16BE(image.data.get() + SoundHeaderLengthAt);
  SoundConverted converted = SoundConvertForCall(image.data.get() + start, image.length - start, 2, 44100, 16, 11025);
  std::vector<int16_t> convertedSamples;
  for (size_t at = 0; at + 1 < converted.length; at += 2)
    convertedSamples.push_back(static_cast<int16_t>(ReadU16BE(converted.data + at)));
  std::printf("[ figures  ] the conversion alone against sox's: SNR %.1f dB\n", SnrDb(expected, convertedSamples));
}

TEST_F(ProgramSendsToPeerTest, AnEightBitMonoFileGoesInChunksOfFourSeconds) {
  StartPeer({"--record-wav", folder.PathOf("heard.wav"), "--verbose"});
  // 6 s of 8-bit mono at 11025 Hz: a chunk of 44100 bytes (4 s), then one of 2 s.
  std::string source = folder.PathOf("mono8.wav");
  ASSERT_EQ(RunSox({"-n", "-r", "11025", "-c", "1", "-b", "8", "-e", "unsigned", source, "synth", "6", "sine",
                    "300-1500", "gain", "-3"}),
            0);
  uint64_t took = 0;
  PString name;
  OwnedFile file = Open(source, &name);
  SendChosenFile(app, std::move(file), name);
  EXPECT_EQ(app.engine.sending.chunkSize, 44100u);
  EXPECT_EQ(app.engine.sending.position, app.engine.sending.end) << "both chunks fed at the start";
  uint64_t start = NowMs();
  ASSERT_TRUE(PumpUntil([&] { return !IsSendingSound(app); }, 20000));
  took = NowMs() - start;
  EXPECT_GE(took, 5000u);
  EXPECT_LE(took, 7500u);
  std::printf("[ figures  ] 6.0 s of 8-bit sound sent in %.2f s\n", took / 1000.0);
  HangUp();

  EXPECT_EQ(PacketSizes(), std::vector<size_t>(6, 5513)) << peer->Transcript();
  uint32_t rate = 0;
  std::vector<int16_t> heard = WithoutPadSamples(LoadMono16(folder.ReadFile("heard.wav"), &rate), 11025);
  // The file's own samples, widened to 16 bits, are what was sent.
  std::string bytes = folder.ReadFile("mono8.wav");
  std::vector<int16_t> expected;
  for (size_t i = bytes.size() - 66150; i < bytes.size(); ++i)
    expected.push_back(static_cast<int16_t>((static_cast<uint8_t>(bytes[i]) - 0x80) * 256));
  ASSERT_EQ(heard.size(), expected.size());
  double snr = SnrDb(expected, heard);
  std::printf("[ figures  ] 8-bit recording against the file: SNR %.1f dB\n", snr);
  EXPECT_GT(snr, 20.0);
}

TEST_F(ProgramSendsToPeerTest, AnUnknownFormatSendsNothingAndLeavesNothingOpen) {
  StartPeer({"--verbose"});
  std::string source = folder.PathOf("notes.wav");
  ASSERT_TRUE(folder.WriteFile("notes.wav", std::string(5000, 'x')));
  testing::AlertCapture alerts;
  PString name;
  SError raised{};
  try {
    SendChosenFile(app, Open(source, &name), name);
  } catch (const SError& error) {
    raised = error;
  }
  EXPECT_EQ(raised.code, ErrDataFormat);
  EXPECT_NE(raised.flags & ErrorFlagReported, 0u);
  ASSERT_EQ(alerts.shown().size(), 1u);
  EXPECT_EQ(alerts.shown()[0].title, "Unknown Format");
  EXPECT_FALSE(IsSendingSound(app));
  // Only the call's own output is open.
  for (SoundOutput* output = FirstSoundOutput(); output; output = output->next)
    EXPECT_EQ(output, app.engine.calls[0]->output.get());
  PumpUntil([] { return false; }, 300);
  HangUp();
  EXPECT_TRUE(PacketSizes().empty()) << peer->Transcript();
}

// tandrel-peer --send-file sends a file as the program does, paced by a local output
// on the disk or dummy driver, or by the clock when no driver works.
TEST(PeerSendFile, SendsAFileAsTheProgramDoesWithOrWithoutSound) {
  ASSERT_EQ(access("/usr/bin/sox", X_OK), 0) << "sox is not installed (make test installs it)";
  TempFolder folder;
  std::string source = folder.PathOf("stereo.wav");
  ASSERT_EQ(RunSox({"-n", "-r", "44100", "-c", "2", "-b", "16", source, "synth", "3", "sine", "200-2000", "sine",
                    "3000-300", "gain", "-8"}),
            0);
  std::string reference = folder.PathOf("reference.wav");
  ASSERT_EQ(RunSox({"-D", source, "-b", "16", reference, "remix", "1v0.5,2v0.5", "rate", "11025"}), 0);
  uint32_t rate = 0;
  std::vector<int16_t> expected = LoadMono16(folder.ReadFile("reference.wav"), &rate);
  ASSERT_EQ(expected.size(), 33075u);

  for (std::string driver : {"disk", "dummy", "no-such-driver"}) {
    std::string recording = "heard-" + driver + ".wav";
    Listener listener({"--record-wav", folder.PathOf(recording), "--verbose"});
    ASSERT_TRUE(listener.listening);
    uint64_t start = NowMs();
    ChildProcess caller(PeerPath, {"call", Address(listener.port), "--send-file", source},
                        {"SDL_AUDIODRIVER=" + driver, "SDL_DISKAUDIOFILE=" + folder.PathOf("played.raw")});
    EXPECT_EQ(caller.Wait(15000), 0) << driver << "\n" << caller.Transcript();
    uint64_t took = NowMs() - start;
    std::printf("[ figures  ] --send-file on %s: 3.0 s of sound, call over after %.2f s\n", driver.c_str(),
                took / 1000.0);
    EXPECT_GE(took, 2700u) << driver;
    EXPECT_LE(took, 5000u) << driver;
    EXPECT_EQ(caller.Lines().back(), "stats sent=3/16539 received=0/0") << driver << "\n" << caller.Transcript();
    EXPECT_TRUE(listener->WaitForLine("closed Remote host terminated connection.")) << listener->Transcript();
    EXPECT_EQ(listener.Stop(), 0) << listener->Transcript();
    EXPECT_EQ(listener->Count("packet 5513"), 3u) << driver << "\n" << listener->Transcript();

    std::vector<int16_t> heard = WithoutPadSamples(LoadMono16(folder.ReadFile(recording), &rate), 11025);
    ASSERT_EQ(heard.size(), expected.size()) << driver;
    EXPECT_GT(SnrDb(expected, heard), 20.0) << driver;
  }

  // A file it cannot send is an error before any call; with --send-wav it is bad usage.
  ASSERT_TRUE(folder.WriteFile("notes.wav", ""));
  ChildProcess refused(PeerPath, {"call", "127.0.0.1:9", "--send-file", folder.PathOf("notes.wav")});
  EXPECT_EQ(refused.Wait(), 1) << refused.Transcript();
  EXPECT_EQ(refused.CountPrefix("error Data format is not compatible."), 1u) << refused.Transcript();
  ChildProcess both(PeerPath, {"call", "127.0.0.1:9", "--send-file", source, "--send-wav", source});
  EXPECT_EQ(both.Wait(), 2) << both.Transcript();
}

}  // namespace
}  // namespace tandrel::integration
