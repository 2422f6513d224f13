/*
 * Sends sound files and clipboard images through the real sound layer and compares what the device
 * recorded with the source samples. A send keeps its state in app.engine.sending: starting it
 * feeds the first chunks at once, and the main loop then brings the output's requests for more
 * until the sound has played. Tests therefore start a send, pump the loop until IsSendingSound
 * turns false, and check that no output, file or descriptor is left. The environment has to be set
 * before the sound layer starts, and the descriptor baseline taken after it. The last fixture adds
 * a second application in a call, to count the bytes that a send or the microphone puts on the
 * line.
 */
#include "app/sound_sending.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/application.h"
#include "app/call.h"
#include "app/commands.h"
#include "app/voice_path.h"
#include "base/byte_order.h"
#include "base/file_item.h"
#include "base/main_loop.h"
#include "net/async_socket.h"
#include "ui/controls/label.h"
#include "ui/controls/progress_bar.h"
#include "sound/sound_channels.h"
#include "sound/sound_devices.h"
#include "sound/sound_file.h"
#include "sound/sound_startup.h"
#include "app/sending_window.h"
#include "tests/app/app_screen.h"
#include "tests/app/loopback_listener.h"
#include "tests/sound/sound_test_tools.h"
#include "tests/support/alert_capture.h"
#include "tests/app/main_window_screen.h"
#include "tests/support/loop_pump.h"
#include "tests/support/raised_code.h"
#include "tests/support/scoped_environment.h"

namespace tandrel {
namespace {

using sound_test::ReadBytes;
using sound_test::RunTool;
using testing::AlertCapture;
using testing::PumpUntil;
using testing::ScopedEnvironment;

// The count includes ".", ".." and the descriptor opendir itself uses. These are the same in each
// call, so only differences between two counts mean anything.
size_t OpenDescriptors() {
  size_t count = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (readdir(folder)) ++count;
    closedir(folder);
  }
  return count;
}

// Names what each descriptor points to, for the failure message of ExpectNothingOpen. Errors are
// ignored because an entry may vanish while the folder is being walked.
std::string DescriptorList() {
  std::string list;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ignored))
    list += entry.path().filename().string() + " " + std::filesystem::read_symlink(entry.path(), ignored).string() + "\n";
  return list;
}

// Walks the sound layer's own linked list, so it also counts outputs that app no longer points to.
size_t OpenOutputs() {
  size_t count = 0;
  for (SoundOutput* output = FirstSoundOutput(); output; output = output->next) ++count;
  return count;
}

// The sample data of a WAV file as the file holds it (sox writes a plain header).
std::vector<uint8_t> WavData(const std::vector<uint8_t>& file) {
  uint32_t offset = 0;
  uint32_t length = 0;
  uint8_t header[SoundHeaderCapacityMin];
  SoundParseHeader(file.data(), static_cast<uint32_t>(file.size()), static_cast<uint32_t>(file.size()), header,
                   sizeof header, &offset, &length, nullptr);
  // The parser reports where the samples start and how many bytes they take, so chunks after the
  // samples are left out as well.
  return std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + length);
}

// The sound layer on SDL's disk driver running as fast as it can: a sound plays in a
// moment and what was played is in played.raw, in the device's sample format.
class SoundSendingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever ran before may have left the layer up on another driver; SDL picks its driver when
    // it starts, so it is stopped before the variables change.
    SoundShutdown();
    environment.emplace_back(std::make_unique<ScopedEnvironment>("SDL_AUDIODRIVER", "disk"));
    environment.emplace_back(std::make_unique<ScopedEnvironment>("SDL_DISKAUDIOFILE", Played().c_str()));
    environment.emplace_back(std::make_unique<ScopedEnvironment>("SDL_DISKAUDIODELAY", "0"));
    SoundStartup();
    ASSERT_TRUE(SoundAvailable());
    // What the layers open once for good (the first device, the first file, the main
    // loop's wake-up) is not counted as left open.
    SoundCloseOutput(SoundOpenOutput([](void*, SoundOutput*, uint32_t) {}, nullptr, 0, 1, 8000, 8, 0, 0));
    sound_test::WriteBytes(folder.PathOf("warm"), {1});
    FileClose(FileOpenNativePath(folder.PathOf("warm"), FileFlagRead, nullptr, nullptr));
    RunMessageLoopOnce(0);
    // Taken last, once everything above has opened what it keeps; ExpectNothingOpen compares with
    // this number.
    descriptors = OpenDescriptors();
  }
  void TearDown() override {
    // Some tests end in the middle of a send, so it is stopped while the sound layer is still up.
    StopSending(app);
    SoundShutdown();
  }

  std::string Played() const { return folder.PathOf("played.raw"); }

  // Whether played.raw holds the device bytes whole, after the silence the device
  // played before the first block came.
  ::testing::AssertionResult PlayedWhole(const std::vector<uint8_t>& expected, uint8_t silence) {
    std::vector<uint8_t> played = ReadBytes(Played());
    // Leading silence is skipped on both sides, since the sound itself may begin with zero bytes.
    // Expected 00 00 05 07 against played 00 00 00 05 07 00 compares 05 07 with 05 07; what
    // follows in the recording is ignored.
    auto sound = [silence](const std::vector<uint8_t>& bytes) {
      return std::find_if(bytes.begin(), bytes.end(), [silence](uint8_t b) { return b != silence; });
    };
    auto from = sound(played);
    auto wanted = sound(expected);
    size_t length = static_cast<size_t>(expected.end() - wanted);
    if (static_cast<size_t>(played.end() - from) < length)
      return ::testing::AssertionFailure() << "played " << played.end() - from << " bytes of " << length;
    // This form of std::mismatch does not check the end of the second range; the length test above
    // guarantees enough played bytes.
    auto differs = std::mismatch(wanted, expected.end(), from);
    if (differs.first != expected.end())
      return ::testing::AssertionFailure() << "played other bytes from byte " << differs.first - wanted << " of "
                                           << length;
    return ::testing::AssertionSuccess();
  }
  // A zero sample has two zero bytes, so this holds in either byte order.
  static constexpr uint8_t silence16 = 0x00;

  // A file made by sox from a synthesised tone: format arguments, then seconds.
  std::string Sox(const std::string& name, std::vector<std::string> format, const std::string& seconds) {
    std::string path = folder.PathOf(name);
    std::vector<std::string> arguments = {"sox", "-n"};
    arguments.insert(arguments.end(), format.begin(), format.end());
    // The tone sweeps from 300 to 3000 Hz, so pieces played out of order or twice give other
    // bytes, which a steady tone could hide.
    arguments.insert(arguments.end(), {path, "synth", seconds, "sine", "300-3000"});
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(RunTool(arguments, folder.PathOf("sox.log")), 0) << sound_test::ReadLog(folder.PathOf("sox.log"));
    return path;
  }

  // The caller owns the file returned. The name that the file layer reports is copied out only
  // when asked for.
  OwnedFile Open(const std::string& path, PString* name = nullptr) {
    PString shown;
    FileItem* file = FileOpenNativePath(path, FileFlagRead, shown.Ref(), nullptr);
    if (name) *name = shown;
    return OwnedFile(file);
  }

  void Send(const std::string& path) {
    PString name;
    OwnedFile file = Open(path, &name);
    // Ownership of the file passes to the send, so Send has nothing to close, even when an error
    // is raised through it.
    SendChosenFile(app, std::move(file), name);
  }

  // Nothing of a send is left: no output, no file, the state idle.
  void ExpectNothingOpen() {
    EXPECT_FALSE(IsSendingSound(app));
    EXPECT_EQ(app.engine.sending.output, nullptr);
    EXPECT_EQ(app.engine.sending.file, nullptr);
    EXPECT_EQ(app.engine.sending.clipboardCopy.data, nullptr);
    EXPECT_EQ(OpenOutputs(), 0u);
    EXPECT_EQ(OpenDescriptors(), descriptors) << DescriptorList();
  }

  // Members are destroyed in reverse order: app goes first, while the screen, the environment
  // settings and the folder with its files still exist.
  sound_test::TempFolder folder;
  std::vector<std::unique_ptr<ScopedEnvironment>> environment;
  size_t descriptors = 0;
  // The sending window's screen.
  testing::AppScreen screen;
  Application app;
};

// Two seconds are channels * rate * bits / 8 * 2 bytes, doubled when that is below 262144. At
// 65535 Hz, 16-bit mono, two seconds are 262140 bytes, just short of the limit, so the chunk is
// 524280.
TEST(SoundSendChunk, TwoSecondsOrFourWhenTwoAreSmall) {
  struct Case {
    uint32_t channels, rate, bits, chunk;
  } cases[] = {
      {2, 44100, 16, 352800},  // 2 s
      {1, 11025, 8, 44100},    // 4 s
      {1, 44100, 16, 352800},  // 176400 is below the limit: 4 s
      {2, 22050, 16, 352800},
      {1, 65536, 16, 262144},  // exactly the limit: 2 s
      {1, 65535, 16, 524280},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SoundSendChunkSize(c.channels, c.rate, c.bits), c.chunk) << c.channels << " " << c.rate << " " << c.bits;
}

TEST_F(SoundSendingTest, ASoundShorterThanAChunkGoesInOneFeedAndEndsWhenItHasPlayed) {
  std::string path = Sox("short.wav", {"-r", "44100", "-c", "2", "-b", "16", "-e", "signed"}, "0.5");
  std::vector<uint8_t> data = WavData(ReadBytes(path));
  // 0.5 s * 44100 * 2 channels * 2 bytes, a quarter of the 352800-byte chunk.
  ASSERT_EQ(data.size(), 88200u);

  Send(path);
  ASSERT_TRUE(IsSendingSound(app));
  EXPECT_TRUE(app.engine.sending.windowShown);
  EXPECT_EQ(app.engine.sending.soundName.View(), "short.wav");
  // K is 1024 bytes: 88200 / 1024 is 86.13.
  EXPECT_EQ(app.engine.sending.sizeText.View(), "86.1K");
  EXPECT_EQ(app.engine.sending.chunkSize, 352800u);
  EXPECT_EQ(app.engine.sending.encoding, SoundEncodingLittleEndian | SoundEncoding16Bit | SoundEncodingStereo);
  // Everything has been read before the main loop runs once, yet the send still counts as active
  // until the output has played it.
  EXPECT_EQ(app.engine.sending.position, app.engine.sending.end);
  EXPECT_EQ(OpenOutputs(), 1u);

  ASSERT_TRUE(PumpUntil([&] { return !IsSendingSound(app); }, 5000));
  ExpectNothingOpen();
  // The whole sound played before the output closed (little-endian on the device, as
  // in the file).
  EXPECT_TRUE(PlayedWhole(data, silence16));
}

TEST_F(SoundSendingTest, ALongSoundIsReadAChunkAtATimeAsTheOutputAsks) {
  // 8-bit mono at 11025 Hz: chunks of 44100 bytes (4 s); 10 s make three of them.
  std::string path = Sox("long.wav", {"-r", "11025", "-c", "1", "-b", "8", "-e", "unsigned"}, "10");
  std::vector<uint8_t> data = WavData(ReadBytes(path));
  ASSERT_EQ(data.size(), 110250u);
  // Some four times faster than real time, not as fast as it can: faster, a piece
  // can finish before a busy machine has queued the next, and a gap is played.
  ScopedEnvironment pace("SDL_DISKAUDIODELAY", "6");

  Send(path);
  ASSERT_TRUE(IsSendingSound(app));
  EXPECT_EQ(app.engine.sending.chunkSize, 44100u);
  // Position and end count from the start of the file, header included; taking off the sample
  // bytes gives the offset of the first sample.
  const uint32_t start = app.engine.sending.end - 110250;
  // Two chunks are ahead at the start, the third waits for the output.
  EXPECT_EQ(app.engine.sending.position, start + 88200);
  std::vector<uint32_t> positions = {app.engine.sending.position};
  ASSERT_TRUE(PumpUntil(
      [&] {
        // Notes a position only when it has changed and the send is still active, so the list
        // holds each step once and nothing from after the end.
        if (IsSendingSound(app) && app.engine.sending.position != positions.back())
          positions.push_back(app.engine.sending.position);
        return !IsSendingSound(app);
      },
      10000));
  // The third chunk has only 110250 - 88200 = 22050 bytes left, so it goes straight to the end and
  // there is no fourth step.
  EXPECT_EQ(positions, (std::vector<uint32_t>{start + 88200, start + 110250}));
  ExpectNothingOpen();
  std::vector<uint8_t> samples = data;
  // Flipping the top bit turns unsigned into signed: the midpoint 0x80 becomes 0 and 0xFF becomes
  // 0x7F.
  for (uint8_t& sample : samples) sample ^= 0x80;  // unsigned in the file
  EXPECT_TRUE(PlayedWhole(sound_test::Widened8(samples), silence16));
}

TEST_F(SoundSendingTest, AiffAndOwnFormatFilesAreSentToo) {
  std::string aiff = Sox("tone.aiff", {"-r", "22050", "-c", "1", "-b", "16"}, "0.2");
  Send(aiff);
  // AIFF samples are big-endian, so the little-endian flag that a WAV file gets is absent.
  EXPECT_EQ(app.engine.sending.encoding, SoundEncoding16Bit | SoundEncodingMono);
  // Two seconds are 88200 bytes, below the limit, so the chunk covers four.
  EXPECT_EQ(app.engine.sending.chunkSize, 176400u);
  ASSERT_TRUE(PumpUntil([&] { return !IsSendingSound(app); }));

  // A %SND file: header of 48 bytes, then 8-bit signed samples.
  std::vector<uint8_t> own(48 + 1000, 0);
  // Header numbers are big-endian, and fields not written here stay 0 from the vector.
  WriteU32BE(own.data(), SoundHeaderMagic);
  WriteU16BE(own.data() + SoundHeaderVersionAt, 1);
  own[SoundHeaderChannelsAt] = 1;
  own[SoundHeaderBitsAt] = 8;
  WriteU32BE(own.data() + SoundHeaderRateAt, 8000);
  WriteU32BE(own.data() + SoundHeaderDataLengthAt, 1000);
  WriteU16BE(own.data() + SoundHeaderLengthAt, 48);
  // Swings between -64 (0xC0) and 64 (0x40). No sample is zero, so PlayedWhole lines up on the
  // very first one.
  for (size_t i = 0; i < 1000; ++i) own[48 + i] = static_cast<uint8_t>(i % 2 ? 0x40 : 0xC0);
  sound_test::WriteBytes(folder.PathOf("tone.snd"), own);
  Send(folder.PathOf("tone.snd"));
  EXPECT_EQ(app.engine.sending.encoding, SoundEncoding8Bit | SoundEncodingMono);
  ASSERT_TRUE(PumpUntil([&] { return !IsSendingSound(app); }));
  ExpectNothingOpen();
  // The signed samples reach the device widened to 16 bits.
  std::vector<uint8_t> device = sound_test::Widened8(std::vector<uint8_t>(own.begin() + 48, own.end()));
  // The comparison starts at the first sound in played.raw, so it passes only if the second send
  // began the recording anew.
  EXPECT_TRUE(PlayedWhole(device, silence16));
}

TEST_F(SoundSendingTest, AnUnrecognisedFormatShowsUnknownFormatAndLeavesNothingOpen) {
  // The last two entries are only paths; their files are written below, before the loop.
  std::vector<std::string> files = {
      Sox("three.wav", {"-r", "8000", "-c", "3", "-b", "16"}, "0.1"),
      Sox("deep.wav", {"-r", "8000", "-c", "1", "-b", "24"}, "0.1"),
      Sox("float.wav", {"-r", "8000", "-c", "1", "-b", "32", "-e", "floating-point"}, "0.1"),
      Sox("tone.aifc", {"-r", "8000", "-c", "1", "-b", "16"}, "0.1"),
      folder.PathOf("text.wav"),
      folder.PathOf("empty.wav"),
  };
  sound_test::WriteBytes(folder.PathOf("text.wav"), std::vector<uint8_t>(100, 'x'));
  sound_test::WriteBytes(folder.PathOf("empty.wav"), {});
  for (const std::string& path : files) {
    AlertCapture alerts;
    // Fresh for each file, so a Send that raises nothing cannot pass on the error of the file
    // before.
    SError raised{};
    try {
      Send(path);
    } catch (const SError& error) {
      raised = error;
    }
    EXPECT_EQ(raised.code, ErrDataFormat) << path;
    // The flag tells whoever catches the error that the user has already seen an alert.
    EXPECT_EQ(raised.flags & ErrorFlagReported, ErrorFlagReported) << path;
    ASSERT_EQ(alerts.shown().size(), 1u) << path;
    const AlertCapture::Shown& shown = alerts.shown()[0];
    EXPECT_EQ(shown.title, "Unknown Format");
    EXPECT_EQ(shown.text,
              "The format of the file could not be recognized.  You can choose a sound file in Brisel format, "
              "uncompressed WAV, or uncompressed AIFF format.");
    EXPECT_EQ(shown.icon, 1u);
    EXPECT_TRUE(shown.beep);
    EXPECT_EQ(shown.buttons, (std::vector<std::string>{"OK"}));
    // The file was open when the error was raised, so this checks that it is closed on that way
    // out too.
    ExpectNothingOpen();
  }
}

TEST_F(SoundSendingTest, AnOutputThatCannotOpenClosesTheFileAndRaises) {
  std::string path = Sox("tone.wav", {"-r", "11025", "-c", "1", "-b", "16"}, "0.2");
  // The file itself is good, so the failure comes only when the output is opened, after the header
  // has been accepted.
  app.settings.outputDevice = SoundOutputDeviceKind | 40;
  AlertCapture alerts;
  EXPECT_EQ(testing::RaisedCode([&] { Send(path); }), ErrSoundOutput);
  EXPECT_TRUE(alerts.shown().empty()) << "the dispatcher shows it";
  ExpectNothingOpen();

  // No file chosen: nothing happens.
  SendChosenFile(app, OwnedFile(), PString::From("none"));
  ExpectNothingOpen();
}

TEST_F(SoundSendingTest, StopEndsThePlaybackAtOnceAndClosesEverything) {
  std::string path = Sox("long.wav", {"-r", "11025", "-c", "1", "-b", "16"}, "30");
  // Without the variable the driver keeps its own pace, so 30 s of sound cannot run out during the
  // 200 ms below.
  ScopedEnvironment realTime("SDL_DISKAUDIODELAY", nullptr);
  SoundShutdown();
  SoundStartup();
  // The restart may change what the sound layer holds open, so the baseline from SetUp no longer
  // serves.
  descriptors = OpenDescriptors();
  Send(path);
  ASSERT_TRUE(IsSendingSound(app));
  // The condition is never true, so this simply runs the main loop for the whole 200 ms.
  PumpUntil([] { return false; }, 200);
  ViewNotice stop;
  stop.command = CmdStopSending;
  HandleCommand(app, stop);
  // Checked without pumping: everything must be closed by the time the command returns.
  ExpectNothingOpen();
  // Notices of blocks that were still playing find nothing.
  PumpUntil([] { return false; }, 100);
  ExpectNothingOpen();
}

TEST_F(SoundSendingTest, TheSendingWindowShowsTheSoundFollowsItsPositionAndStops) {
  screen.Serve(app);
  const std::string name = "a rather long name for a recording of the whole evening's conversation.wav";
  std::string path = Sox(name, {"-r", "11025", "-c", "1", "-b", "16"}, "30");
  // Some four times faster than real time: the third chunk comes within a second.
  ScopedEnvironment pace("SDL_DISKAUDIODELAY", "6");
  SoundShutdown();
  SoundStartup();
  descriptors = OpenDescriptors();
  Send(path);
  SendingWindow* window = app.windows.sending.get();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->platform->title, "Sending Sound");
  EXPECT_TRUE(testing::AppScreen::Shown(window));
  EXPECT_EQ(std::string(window->name->owned.begin(), window->name->owned.end()), name);
  EXPECT_EQ(std::string(window->size->owned.begin(), window->size->owned.end()), "646.0K");
  // The name stays inside the window, however long it is.
  EXPECT_LE(window->name->frame.right, RectWidth(PlatformGetFrame(window->platform)) - 10);
  // The bar shows the same file offsets as the send, header included.
  EXPECT_EQ(window->progress->done, app.engine.sending.position);
  EXPECT_EQ(window->progress->total, app.engine.sending.end);
  const uint64_t shown = window->progress->done;
  // A chunk is 88200 bytes, or 4 s, and two are fed at the start. The position moves again only
  // when the output asks for the third, about a second later at this pace.
  ASSERT_TRUE(PumpUntil([&] { return app.engine.sending.position > shown; }, 8000));
  // The loop has not run since the position moved, so the bar must be updated in the same step as
  // the position.
  EXPECT_EQ(window->progress->done, app.engine.sending.position);

  // "Stop" ends it all, the window with it.
  const View* stop = nullptr;
  // Finds the button by its command, so its place in the window may change.
  for (size_t i = 0; i < DialogRoot(*window).ChildCount(); ++i)
    if (DialogRoot(*window).Child(i)->command == CmdStopSending) stop = DialogRoot(*window).Child(i);
  ASSERT_NE(stop, nullptr);
  screen.ClickView(window, stop);
  // Asked through app, because the window pointer taken above is no longer valid after the click.
  EXPECT_EQ(app.windows.sending, nullptr);
  ExpectNothingOpen();
}

SoundImage LoadImage(const std::string& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  return SoundLoadImage(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

TEST_F(SoundSendingTest, TheClipboardSoundIsSentFromItsImage) {
  std::string path = Sox("clip.wav", {"-r", "22050", "-c", "2", "-b", "16"}, "0.3");
  std::vector<uint8_t> data = WavData(ReadBytes(path));
  SoundImage image = LoadImage(path);
  // Read before the move below gives the image away.
  size_t imageLength = image.length;
  SendClipboardSound(app, std::move(image));
  ASSERT_TRUE(IsSendingSound(app));
  EXPECT_EQ(app.engine.sending.soundName.View(), "Clipboard");
  EXPECT_EQ(app.engine.sending.clipboardCopy.length, imageLength);
  // The image's samples are canonical already: big-endian, nothing to convert.
  EXPECT_EQ(app.engine.sending.encoding, SoundEncoding16Bit | SoundEncodingStereo);
  // An image is a 48-byte header and then the samples: 0.3 s of 22050 Hz stereo is 26460 bytes, so
  // the end is 26508.
  EXPECT_EQ(app.engine.sending.end, 48u + data.size());
  EXPECT_EQ(app.engine.sending.position, app.engine.sending.end);
  ASSERT_TRUE(PumpUntil([&] { return !IsSendingSound(app); }));
  ExpectNothingOpen();
  // The WAV data is little-endian and the image big-endian, so a match also proves that the byte
  // order is turned back for the device.
  EXPECT_TRUE(PlayedWhole(data, silence16));
}

TEST_F(SoundSendingTest, NoSoundOnTheClipboardShowsCannotPaste) {
  AlertCapture alerts;
  // An absent sound is answered with an alert and a normal return, whereas the damaged images
  // below raise an error and show no alert.
  SendClipboardSound(app, SoundImage{});
  ASSERT_EQ(alerts.shown().size(), 1u);
  EXPECT_EQ(alerts.shown()[0].title, "Cannot Paste");
  EXPECT_EQ(alerts.shown()[0].text, "There is no sound on the clipboard.");
  EXPECT_EQ(alerts.shown()[0].icon, 1u);
  EXPECT_TRUE(alerts.shown()[0].beep);
  ExpectNothingOpen();
}

TEST_F(SoundSendingTest, DamagedOrUnsupportedClipboardImagesAreRefused) {
  std::string path = Sox("clip.wav", {"-r", "8000", "-c", "1", "-b", "16"}, "0.2");
  std::vector<uint8_t> good = ReadBytes(path);
  SoundImage model = SoundLoadImage(good.data(), static_cast<uint32_t>(good.size()));
  // Builds a changed copy of one good image, cut to the given length, and leaves the model alone.
  // Lengths here never exceed the model's, so no byte is left unset.
  auto variant = [&](size_t length, auto change) {
    SoundImage image{MemBlockAllocate(length), length};
    std::memcpy(image.data.get(), model.data.get(), std::min(length, model.length));
    change(image.data.get());
    return image;
  };
  auto unchanged = [](uint8_t*) {};
  struct Case {
    const char* what;
    SoundImage image;
    ErrorCode code;
  };
  std::vector<Case> cases;
  // 47 is one byte less than the header; the next case has the whole header and not one sample.
  cases.push_back({"shorter than a header", variant(47, unchanged), ErrDataCorrupt});
  cases.push_back({"no data", variant(48, unchanged), ErrDataCorrupt});
  cases.push_back({"data length 0", variant(model.length, [](uint8_t* p) { WriteU32BE(p + 20, 0); }),
                   ErrDataCorrupt});
  // The image is 48 + 3200 = 3248 bytes, so a header length of 60000 would put the samples beyond
  // its end.
  cases.push_back({"header past the end", variant(model.length, [](uint8_t* p) { WriteU16BE(p + 40, 60000); }),
                   ErrDataCorrupt});
  // From here the lengths agree and only the kind of sound is unsupported, hence ErrDataFormat and
  // not ErrDataCorrupt.
  cases.push_back({"three channels", variant(model.length, [](uint8_t* p) { p[6] = 3; }), ErrDataFormat});
  cases.push_back({"24 bits", variant(model.length, [](uint8_t* p) { p[7] = 24; }), ErrDataFormat});
  // By reference, because each image is moved into the call.
  for (Case& c : cases) {
    AlertCapture alerts;
    EXPECT_EQ(testing::RaisedCode([&] { SendClipboardSound(app, std::move(c.image)); }), c.code) << c.what;
    EXPECT_TRUE(alerts.shown().empty()) << c.what;
    ExpectNothingOpen();
  }

  // A data length past the end of the image plays what is there.
  SendClipboardSound(app, variant(model.length, [](uint8_t* p) { WriteU32BE(p + 20, 0xFFFFFFF0); }));
  EXPECT_EQ(app.engine.sending.end, model.length);
}

TEST_F(SoundSendingTest, WhileASoundIsSentTheOtherCommandsOnlyRaiseItsWindow) {
  std::string path = Sox("long.wav", {"-r", "11025", "-c", "1", "-b", "8"}, "30");
  ScopedEnvironment realTime("SDL_DISKAUDIODELAY", nullptr);
  SoundShutdown();
  SoundStartup();
  Send(path);
  ASSERT_TRUE(IsSendingSound(app));
  uint32_t position = app.engine.sending.position;

  AlertCapture alerts;
  // A good image, which would be sent if nothing else were going on; only the running send holds
  // it back.
  SendClipboardSound(app, LoadImage(Sox("clip.wav", {"-r", "8000", "-c", "1", "-b", "16"}, "0.2")));
  EXPECT_TRUE(alerts.shown().empty());
  EXPECT_EQ(app.engine.sending.soundName.View(), "long.wav");
  EXPECT_EQ(app.engine.sending.clipboardCopy.data, nullptr);
  // True means that there was a window to raise and the caller should start nothing; after
  // StopSending below it is false.
  EXPECT_TRUE(RaiseSendingOrChooser(app));
  // One sound at a time.
  PString name;
  OwnedFile second = Open(path, &name);
  // The other name would show up in soundName if the second file replaced any of the running
  // send's state.
  SendChosenFile(app, std::move(second), PString::From("second"));
  EXPECT_EQ(app.engine.sending.soundName.View(), "long.wav");
  EXPECT_EQ(app.engine.sending.position, position);
  EXPECT_EQ(OpenOutputs(), 1u);
  StopSending(app);
  EXPECT_FALSE(RaiseSendingOrChooser(app));
}

// Two applications in a call over loopback.
class SendToCallsTest : public SoundSendingTest {
 protected:
  void SetUp() override {
    // The base brings the sound layer up first, since the listener opens an output as soon as the
    // call is set up.
    SoundSendingTest::SetUp();
    uint16_t port = testing::StartLoopbackListener(listener);
    ASSERT_NE(port, 0);
    std::string target = testing::LoopbackTarget(port);
    AppCreate(app);
    PlaceCall(app, "", target, "", GuestKey);
    // The listener has an output for the call once the caller's format has come.
    ASSERT_TRUE(PumpUntil([&] {
      // Both lists are checked for being empty before their first call is touched; the two ends
      // get their call at different moments.
      return !app.engine.calls.empty() && !listener.engine.calls.empty() && CallIsReady(*app.engine.calls[0]) &&
             listener.engine.calls[0]->output != nullptr;
    }));
  }

  Application listener;
};

TEST_F(SendToCallsTest, PiecesOfOneSecondAtTheCallRate) {
  // 2.5 s of 16-bit stereo at 44100 Hz: 27562 samples at 11025 Hz, sent as pieces of
  // 11025, 11025 and 5512 samples, coded in half a byte per sample.
  std::vector<uint8_t> samples(110250 * 4);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> copy = samples;
  SendSoundToCalls(app, samples.data(), samples.size(), 2, 44100, 16);
  EXPECT_EQ(samples, copy) << "the caller's samples are left alone";
  // Two samples share a byte and an odd one takes a byte of its own: 11025 samples make 5513 bytes
  // and 5512 make 2756.
  EXPECT_EQ(app.engine.calls[0]->sent, 5513u + 5513u + 2756u);
  ASSERT_TRUE(PumpUntil([&] { return listener.engine.calls[0]->received == app.engine.calls[0]->sent; }));
}

TEST_F(SendToCallsTest, CapturedVoiceIsMeasuredButNotSentWhileASoundIsSent) {
  testing::MainWindowScreen screen(app);
  // No capture is running to provide this work buffer, so the test sets it up itself.
  app.engine.captureWork.data = MemBlockAllocate(4096);
  app.engine.captureWork.length = 4096;
  std::vector<uint8_t> loud(2048);
  // Big-endian samples that swing between -20000 (0xB1E0) and 20000, loud enough to count as
  // sound.
  for (size_t i = 0; i < loud.size(); i += 2) WriteU16BE(loud.data() + i, i % 4 ? 20000 : 0xB1E0);

  ScopedEnvironment realTime("SDL_DISKAUDIODELAY", nullptr);
  Send(Sox("long.wav", {"-r", "11025", "-c", "1", "-b", "16"}, "30"));
  ASSERT_TRUE(IsSendingSound(app));
  uint64_t sent = app.engine.calls[0]->sent;
  EXPECT_GT(sent, 0u) << "the two chunks fed at the start";
  // Set to quiet first, so that the light seen afterwards can only come from the captured block.
  SetStatusLight(app, StatusLightQuiet);
  HandleCapturedBlock(app, loud.data(), loud.size());
  EXPECT_EQ(testing::LightOf(app), StatusLightSound);
  // The block was measured for the light but added nothing to the call.
  EXPECT_EQ(app.engine.calls[0]->sent, sent);

  StopSending(app);
  HandleCapturedBlock(app, loud.data(), loud.size());
  // With the send stopped the same block goes out: 2048 bytes are 1024 samples, and at half a byte
  // each they make 512.
  EXPECT_EQ(app.engine.calls[0]->sent, sent + 512);
}

}  // namespace
}  // namespace tandrel
