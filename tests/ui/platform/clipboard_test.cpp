/*
 * Runs the clipboard functions against a real X server, with xclip playing the other program. For
 * reads, a test writes bytes to its temporary folder, Offer makes xclip own the selection with
 * them under one target, and the clipboard call then fetches them. For writes, RunPumping lets
 * xclip ask while this process keeps handling SDL events. Both depend on order: the offer must own
 * the selection before the read and must stay alive until it ends. One test replaces xclip with an
 * X client that ignores requests, and the last runs with no display.
 */
#include "ui/platform/clipboard.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstring>

#include "base/byte_order.h"
#include "base/error.h"
#include "tests/support/raised_code.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/platform/xvfb_screen.h"

#include <X11/Xlib.h>

namespace tandrel {
namespace {

using testing::PipedProcess;

// A mono 16-bit WAV of the given number of samples, each sample its own index.
std::string MakeWav(uint32_t samples) {
  // The header takes 44 bytes and each sample two, so 1000 samples make 2044 bytes.
  std::string wav(44 + samples * 2, '\0');
  uint8_t* p = reinterpret_cast<uint8_t*>(wav.data());
  auto le32 = [](uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto le16 = [](uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
  };
  std::memcpy(p, "RIFF", 4);
  // The RIFF size leaves out the tag and the size field themselves: 2036 for a file of 2044 bytes.
  le32(p + 4, static_cast<uint32_t>(wav.size() - 8));
  std::memcpy(p + 8, "WAVEfmt ", 8);
  // The format fields must agree with each other: tag 1 is PCM, and one channel of 16 bits gives 2
  // bytes per frame, hence 11025 * 2 = 22050 bytes per second.
  le32(p + 16, 16);
  le16(p + 20, 1);
  le16(p + 22, 1);
  le32(p + 24, 11025);
  le32(p + 28, 22050);
  le16(p + 32, 2);
  le16(p + 34, 16);
  std::memcpy(p + 36, "data", 4);
  le32(p + 40, samples * 2);
  // Sample i holds i * 7 cut to 16 bits, so neighbouring samples differ and a lost or shifted
  // piece shows up in a comparison.
  for (uint32_t i = 0; i < samples; ++i) le16(p + 44 + i * 2, static_cast<uint16_t>(i * 7));
  return wav;
}

class ClipboardOnScreen : public testing::XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!testing::ToolOnPath("xclip")) GTEST_SKIP() << "xclip is not installed";
  }

  // Keeps SDL answering the clipboard while the tool runs; the tool's output.
  std::string RunPumping(const std::vector<std::string>& arguments) {
    PipedProcess process("xclip", arguments, {"DISPLAY=" + server.Display()});
    EXPECT_TRUE(process.Started());
    // xclip gets its data from this process, so merely waiting for it to exit would leave each
    // side waiting for the other. The deadline ends the pumping after ten seconds, and the exit
    // check then reports the transcript.
    const uint64_t deadline = MonotonicMillis() + 10000;
    while (process.ReadFor(10) && MonotonicMillis() < deadline) SDL_PumpEvents();
    EXPECT_EQ(process.Wait(2000), 0) << process.Transcript();
    std::string text;
    for (size_t i = 0; i < process.Lines().size(); ++i) text += (i ? "\n" : "") + process.Lines()[i];
    return text;
  }

  // Starts xclip offering the file's bytes as the target until the test ends.
  std::unique_ptr<PipedProcess> Offer(const std::string& target, const std::string& path) {
    // With -quiet xclip stays in the foreground, so the process held here is the one that owns the
    // selection.
    auto process = std::make_unique<PipedProcess>(
        "xclip", std::vector<std::string>{"-selection", "clipboard", "-t", target, "-quiet", "-i", path},
        std::vector<std::string>{"DISPLAY=" + server.Display()});
    Display* x = SdlX11Display();
    const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
    // Starting the process does not mean it owns the selection yet, and a read made too early
    // would find nothing. Any owner ends this wait, so tests that offer several things keep each
    // offer local to one pass of their loop.
    const uint64_t deadline = MonotonicMillis() + 5000;
    while (XGetSelectionOwner(x, clipboard) == None && MonotonicMillis() < deadline) SDL_Delay(10);
    EXPECT_NE(XGetSelectionOwner(x, clipboard), None) << "xclip does not hold the clipboard";
    return process;
  }

  // Outlives the offers, which are locals of the test bodies.
  testing::TempFolder folder;
};

TEST_F(ClipboardOnScreen, TextGoesOutAsUtf8WithLineFeeds) {
  const char text[] = "caf\xE9\rsecond line";
  // The length leaves out the terminating zero. Byte E9 is one character in Windows-1252 and
  // becomes the two bytes C3 A9 in UTF-8.
  ClipboardPutText(text, sizeof text - 1);
  EXPECT_EQ(RunPumping({"-selection", "clipboard", "-o"}), "caf\xC3\xA9\r\nsecond line");
  // Our own text reads back without a trip through another program.
  size_t length = 0;
  MemBlock back = ClipboardGetText(&length);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back.get()), length), "caf\xE9\rsecond line");
  // And it is no sound.
  EXPECT_FALSE(ClipboardGetSoundBytes());
}

TEST_F(ClipboardOnScreen, TextComesInAsWindows1252WithReturns) {
  ASSERT_TRUE(folder.WriteFile("text", "caf\xC3\xA9\nna\xC3\xAFve \xE2\x82\xAC"));
  auto offer = Offer("UTF8_STRING", folder.PathOf("text"));
  size_t length = 0;
  MemBlock text = ClipboardGetText(&length);
  ASSERT_TRUE(text);
  // The euro sign shrinks from the three bytes E2 82 AC to the single byte 80, and the line feed
  // comes back as a carriage return.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.get()), length), "caf\xE9\rna\xEFve \x80");
  EXPECT_FALSE(ClipboardGetSoundBytes()) << "text alone is no sound";
}

TEST_F(ClipboardOnScreen, AWaveOfferedAsAudioIsReadWhole) {
  // Large enough that xclip hands it over in INCR pieces.
  const std::string wav = MakeWav(600000);
  ASSERT_TRUE(folder.WriteFile("clip.wav", wav));
  for (const char* target : {"audio/x-wav", "audio/wav"}) {
    auto offer = Offer(target, folder.PathOf("clip.wav"));
    std::optional<std::string> bytes = ClipboardGetSoundBytes();
    ASSERT_TRUE(bytes) << target;
    EXPECT_EQ(bytes->size(), wav.size()) << target;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, over a megabyte
    // each, on a mismatch.
    EXPECT_TRUE(*bytes == wav) << target;
  }
  auto offer = Offer("audio/x-wav", folder.PathOf("clip.wav"));
  size_t total = 0;
  SoundImage image = SoundFromClipboard(&total);
  ASSERT_TRUE(image.data);
  EXPECT_EQ(total, image.length);
  // The canonical image holds every sample, big-endian.
  EXPECT_GE(image.length, 600000u * 2);
  // The last sample sits in the final two bytes: 599999 * 7 = 4199993, which is 5689 in 16 bits. A
  // cut tail or unswapped bytes would give another value.
  const uint8_t* last = image.data.get() + image.length - 2;
  EXPECT_EQ(ReadU16BE(last), static_cast<uint16_t>(599999u * 7));
}

TEST_F(ClipboardOnScreen, AUriListNamingASoundFileGivesThatFile) {
  const std::string wav = MakeWav(1000);
  ASSERT_TRUE(folder.WriteFile("a sound.wav", wav));
  std::string path = folder.PathOf("a sound.wav");
  // The space is escaped as %20. The path is cut at its first space, so the temporary folder's own
  // path must not contain one.
  std::string uri = "file://" + path.substr(0, path.find(' ')) + "%20sound.wav\r\n";
  ASSERT_TRUE(folder.WriteFile("list", uri));
  auto offer = Offer("text/uri-list", folder.PathOf("list"));
  std::optional<std::string> bytes = ClipboardGetSoundBytes();
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(*bytes == wav);
}

TEST_F(ClipboardOnScreen, AUriListNamingAFolderOrAFifoIsNoSound) {
  // Nothing opens the writing end, so an ordinary blocking open for reading would hang the test
  // instead of failing.
  ASSERT_EQ(mkfifo(folder.PathOf("fifo").c_str(), 0600), 0);
  for (const char* name : {"", "fifo"}) {
    ASSERT_TRUE(folder.WriteFile("list", "file://" + folder.PathOf(name) + "\n"));
    auto offer = Offer("text/uri-list", folder.PathOf("list"));
    EXPECT_FALSE(ClipboardGetSoundBytes()) << name;
  }
}

TEST_F(ClipboardOnScreen, AnAiffOfferedAsAudioIsReadAsASound) {
  // 8-bit mono AIFF at 8000 Hz, made by sox.
  const std::string path = folder.PathOf("clip.aiff");
  PipedProcess sox("sox", {"-n", "-r", "8000", "-c", "1", "-b", "8", path, "synth", "0.1", "sine", "440"});
  ASSERT_EQ(sox.Wait(10000), 0) << sox.Transcript();
  for (const char* target : {"audio/x-aiff", "audio/aiff"}) {
    auto offer = Offer(target, path);
    size_t total = 0;
    SoundImage image = SoundFromClipboard(&total);
    ASSERT_TRUE(image.data) << target;
    EXPECT_EQ(std::memcmp(image.data.get(), "%SND", 4), 0);
    EXPECT_EQ(image.data.get()[SoundHeaderChannelsAt], 1) << target;
    EXPECT_EQ(image.data.get()[SoundHeaderBitsAt], 8) << target;
    EXPECT_EQ(ReadU32BE(image.data.get() + SoundHeaderRateAt), 8000u) << target;
    // 0.1 seconds at 8000 Hz is 800 samples of one byte each.
    EXPECT_EQ(ReadU32BE(image.data.get() + SoundHeaderDataLengthAt), 800u) << target;
  }
}

// What another program puts on the clipboard is hostile: a sound that is none is
// refused by the sound reader with its error, and a tiny one is no sound at all.
TEST_F(ClipboardOnScreen, GarbageOfferedAsASoundIsRefusedWithItsError) {
  std::string noise(5000, '\0');
  // Computed from the index, so each run offers the same bytes. The first is zero, so the data
  // cannot begin with a RIFF tag.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  // The format chunk's 16-byte body starts at offset 20, so 30 bytes end ten bytes into it.
  std::string truncated = MakeWav(100).substr(0, 30);
  std::string floating = MakeWav(100);
  floating[20] = 3;  // format tag 3: floating point
  struct Case {
    const char* what;
    std::string bytes;
    ErrorCode code;
  } cases[] = {
      {"noise", noise, ErrDataFormat},
      {"a cut header", truncated, ErrDataCorrupt},
      {"floating point", floating, ErrDataFormat},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(folder.WriteFile("bad", c.bytes));
    auto offer = Offer("audio/x-wav", folder.PathOf("bad"));
    EXPECT_EQ(testing::RaisedCode([] { SoundFromClipboard(nullptr); }), c.code) << c.what;
  }
  ASSERT_TRUE(folder.WriteFile("tiny", "RIFF"));
  auto offer = Offer("audio/x-wav", folder.PathOf("tiny"));
  EXPECT_FALSE(SoundFromClipboard(nullptr).data);
}

TEST_F(ClipboardOnScreen, ASoundOverTheLimitIsRefusedAndTheNextReadStillWorks) {
  // 2044 bytes go in one property, 1.2 MB in INCR pieces: both are cut off at the limit.
  for (uint32_t samples : {1000u, 600000u}) {
    const std::string wav = MakeWav(samples);
    ASSERT_TRUE(folder.WriteFile("big.wav", wav));
    auto offer = Offer("audio/x-wav", folder.PathOf("big.wav"));
    // The limit is inclusive: for the 2044-byte file, 2043 raises the error and 2044 returns
    // everything. Both reads use the same offer, so the second also shows that an abandoned
    // transfer does not block the next one.
    EXPECT_EQ(testing::RaisedCode([&] { ClipboardGetSoundBytes(wav.size() - 1); }), ErrLimitExceeded) << samples;
    std::optional<std::string> bytes = ClipboardGetSoundBytes(wav.size());
    ASSERT_TRUE(bytes) << samples;
    EXPECT_TRUE(*bytes == wav) << samples;
  }
  // A named file over the real limit is refused by its size, before it is read.
  const std::string huge = folder.PathOf("huge.wav");
  ASSERT_TRUE(folder.WriteFile("huge.wav", MakeWav(10)));
  // Lengthens the file to one byte over the limit without writing that much data.
  ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(ClipboardSoundLimit) + 1), 0);
  ASSERT_TRUE(folder.WriteFile("list", "file://" + huge + "\r\n"));
  auto offer = Offer("text/uri-list", folder.PathOf("list"));
  EXPECT_EQ(testing::RaisedCode([] { SoundFromClipboard(nullptr); }), ErrLimitExceeded);
}

TEST_F(ClipboardOnScreen, AnOwnerThatNeverAnswersIsAskedOnceNotForEveryTarget) {
  // Another client takes the clipboard and then handles none of its requests.
  Display* silent = XOpenDisplay(server.Display().c_str());
  ASSERT_NE(silent, nullptr);
  // The window needs neither mapping nor an event mask, since the server sends SelectionRequest to
  // the owner regardless.
  const Window owner = XCreateSimpleWindow(silent, DefaultRootWindow(silent), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(silent, "CLIPBOARD", False);
  XSetSelectionOwner(silent, clipboard, owner, CurrentTime);
  XSync(silent, False);
  ASSERT_EQ(XGetSelectionOwner(silent, clipboard), owner);

  EXPECT_FALSE(ClipboardGetSoundBytes());
  // Brings the events the server has already sent into the local queue before counting. False
  // keeps them; True would discard them and the count would be zero.
  XSync(silent, False);
  int requests = 0;
  while (XPending(silent) > 0) {
    XEvent event;
    XNextEvent(silent, &event);
    if (event.type == SelectionRequest) ++requests;
  }
  EXPECT_EQ(requests, 1) << "only its target list was asked for";
  XCloseDisplay(silent);
}

TEST(ClipboardWithoutScreen, NothingIsPutOrFound) {
  testing::ScopedEnvironment noDisplay("DISPLAY", nullptr);
  ClipboardPutText("abc", 3);
  // Starts nonzero so that the check below proves the call cleared it.
  size_t length = 7;
  EXPECT_FALSE(ClipboardGetText(&length));
  EXPECT_EQ(length, 0u);
  EXPECT_FALSE(ClipboardGetSoundBytes());
  EXPECT_FALSE(SoundFromClipboard(nullptr).data);
}

}  // namespace
}  // namespace tandrel
