/*
 * Checks chat from the formatting of one entry up to lines travelling between two applications
 * over loopback. The entry tests call the formatter directly and look at prefixes, the line limit
 * and the buffer limit. The call tests put text in the input, send it by command and compare the
 * whole transcript at both ends, so a lost, doubled or reordered line shows up. Two last tests
 * feed raw payloads to the receiver and compare the chat sound, byte for byte, with what the disk
 * sound driver wrote.
 */
#include "app/chat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/application.h"
#include "app/call.h"
#include "app/call_messages.h"
#include "app/commands.h"
#include "base/byte_order.h"
#include "net/async_socket.h"
#include "sound/builtin_sounds.h"
#include "sound/sound_channels.h"
#include "sound/sound_file.h"
#include "sound/sound_startup.h"
#include "app/chat_window.h"
#include "tests/app/app_screen.h"
#include "tests/app/loopback_listener.h"
#include "tests/support/alert_capture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace tandrel {
namespace {

using testing::AlertCapture;
using testing::PumpUntil;

// The formatter fills a buffer of ChatEntryCapacity bytes and returns the length used; the string
// is cut to that length.
std::string Entry(std::string_view name, std::string_view text, uint16_t flags, bool first = false) {
  std::vector<char> out(ChatEntryCapacity);
  size_t length = BuildChatEntry(name, text, flags, first, out.data());
  return std::string(out.data(), length);
}

// Each line repeats one letter taken from its index, so a test can tell which line came last.
// Lines(3, 2) gives "aa\rbb\rcc", with no break at the end.
std::string Lines(size_t count, size_t width) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) text += '\r';
    text += std::string(width, static_cast<char>('a' + i % 26));
  }
  return text;
}

// The search goes on one character after each match, so overlapping matches count too. The
// prefixes looked for here cannot overlap.
size_t CountOf(const std::string& text, std::string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Breaks at the end are dropped, while an empty line in the middle keeps its prefix, and a text of
// nothing but breaks still shows one prefix. The first entry of a transcript goes without the
// leading break. The literal with \xA0 is split in two because the 'b' of "break" would otherwise
// be read as another hex digit.
TEST(ChatEntry, PrefixesOnEveryLineTrailingBreaksAndSpaces) {
  struct Case {
    std::string text;
    uint16_t flags;
    bool first;
    std::string shown;
  } cases[] = {
      {"hello", 0, false, "\r <Bob> hello"},
      {"hello", 0, true, " <Bob> hello"},
      {"waves", ChatFlagAction, false, "\r *** Bob waves"},
      {"waves", ChatFlagAction, true, " *** Bob waves"},
      {"a\rb", 0, false, "\r <Bob> a\r <Bob> b"},
      {"a\rb", ChatFlagAction, false, "\r *** Bob a\r *** Bob b"},
      {"hi\r\r\r", 0, false, "\r <Bob> hi"},
      {"a\r\rb", 0, false, "\r <Bob> a\r <Bob> \r <Bob> b"},
      {"no\xA0" "break", 0, false, "\r <Bob> no break"},
      {"\r\r", 0, false, "\r <Bob> "},
      // Only bit 0 of the flags means anything.
      {"x", 0xFFFE, false, "\r <Bob> x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Entry("Bob", c.text, c.flags, c.first), c.shown) << c.text;
}

TEST(ChatEntry, AMessageShowsAtMostOneHundredLines) {
  // The prefix takes 8 bytes, so 100 such lines need 1100 bytes, far less than the buffer. It is
  // the line limit that stops the entry here.
  std::string shown = Entry("Bob", Lines(150, 3), 0);
  EXPECT_EQ(CountOf(shown, "\r <Bob> "), ChatLinesMax);
  // The 100th line is the last one shown ('a' + 99 % 26 is 'v').
  EXPECT_TRUE(shown.ends_with("\r <Bob> vvv")) << shown.substr(shown.size() - 20);

  // Exactly 100 lines pass uncut.
  EXPECT_EQ(CountOf(Entry("Bob", Lines(100, 3), 0), "\r <Bob> "), 100u);
}

TEST(ChatEntry, TheEntryStaysWithinItsBufferAndEndsOnAWholeLine) {
  // One long line fills the buffer exactly.
  std::string shown = Entry("Bob", std::string(5000, 'x'), 0);
  // The 8 bytes of prefix count towards the limit, so the text is cut to what is left after them.
  EXPECT_EQ(shown.size(), ChatEntryCapacity);

  // Lines of 48 characters take 56 bytes with their prefix: after 73 of them 8 bytes
  // are left, no more than a prefix, so the entry stops there instead of writing a
  // prefix with nothing after it.
  shown = Entry("Bob", Lines(80, 48), 0);
  EXPECT_EQ(shown.size(), 73u * 56u);
  EXPECT_EQ(CountOf(shown, "\r <Bob> "), 73u);
  // The 73rd line has index 72, and 72 % 26 is 20, the letter 'u'. All 48 of its characters are
  // there.
  EXPECT_TRUE(shown.ends_with(std::string(48, static_cast<char>('a' + 72 % 26))));
}

// Two applications in a call over loopback, the chat sound playing nowhere.
class ChatCallTest : public ::testing::Test {
 protected:
  // The variable is set after any running sound has been shut down and before the applications
  // start, so sound started from then on finds the dummy driver.
  void SetUp() override {
    SoundShutdown();
    driver = std::make_unique<testing::ScopedEnvironment>("SDL_AUDIODRIVER", "dummy");
    uint16_t port = testing::StartLoopbackListener(listener);
    ASSERT_NE(port, 0);
    listener.settings.name = PString::From("Lena");
    std::string target = testing::LoopbackTarget(port);
    AppCreate(caller);
    caller.settings.name = PString::From("Carl");
    PlaceCall(caller, "", target, "", GuestKey);
    // The transcript shows a line under the name its call has at that moment, so the names must
    // have arrived before a test sends anything.
    ASSERT_TRUE(PumpUntil([&] {
      return !caller.engine.calls.empty() && !listener.engine.calls.empty() &&
             caller.engine.calls[0]->name.View() == "Lena" && listener.engine.calls[0]->name.View() == "Carl";
    }));
  }
  // Runs before the members are destroyed, so the sound stops while the driver variable is still
  // set.
  void TearDown() override { SoundShutdown(); }

  // Types the text in the caller's chat input and presses Return (with Alt or not).
  void Type(const std::string& text, bool alt = false) {
    // Places the text directly and issues the command; no key events are involved. The kind of the
    // notice is what carries Alt.
    SetChatInputText(caller, text);
    ViewNotice notice;
    notice.command = CmdSendChat;
    notice.kind = alt ? NoticeAltAction : NoticeAction;
    HandleCommand(caller, notice);
  }

  bool ListenerShows(const std::string& transcript) {
    return PumpUntil([&] { return ChatTranscriptText(listener) == transcript; }, 3000);
  }

  std::unique_ptr<testing::ScopedEnvironment> driver;
  // Both programs' chat windows on one screen.
  testing::AppScreen screen;
  Application listener;
  Application caller;
};

TEST_F(ChatCallTest, LinesAndActionsReachThePeerAndBothTranscripts) {
  AlertCapture alerts;
  Type("hello there");
  EXPECT_EQ(ChatInputText(caller), "");
  // The first line of a transcript has no break before it; the cases below each begin with one.
  EXPECT_EQ(ChatTranscriptText(caller), " <Carl> hello there");
  ASSERT_TRUE(ListenerShows(" <Carl> hello there")) << ChatTranscriptText(listener);

  // The action word may start with a slash or a backslash, in upper or lower case, but needs a
  // space and some text after it: "/me" and "/mex" go out as plain lines. Alt makes an action of
  // the line by itself, and a typed "/me " is then still taken off, not shown.
  struct Case {
    std::string typed;
    bool alt;
    std::string shown;
  } cases[] = {
      {"/me waves", false, "\r *** Carl waves"},
      {"/Me waves", false, "\r *** Carl waves"},
      {"\\ME bows", false, "\r *** Carl bows"},
      {"/me", false, "\r <Carl> /me"},
      {"/mex", false, "\r <Carl> /mex"},
      {"/ me x", false, "\r <Carl> / me x"},
      {"nods", true, "\r *** Carl nods"},
      {"/me nods", true, "\r *** Carl nods"},
      {"a\rb", false, "\r <Carl> a\r <Carl> b"},
  };
  std::string transcript = ChatTranscriptText(caller);
  for (const Case& c : cases) {
    Type(c.typed, c.alt);
    // The expected transcript grows with each case, so every comparison covers the earlier lines
    // as well.
    transcript += c.shown;
    EXPECT_EQ(ChatTranscriptText(caller), transcript) << c.typed;
    EXPECT_TRUE(ListenerShows(transcript)) << c.typed << "\n" << ChatTranscriptText(listener);
  }

  // The peer's lines come back under the peer's name.
  SetChatInputText(listener, "/me smiles");
  SendChat(listener, false);
  transcript += "\r *** Lena smiles";
  EXPECT_TRUE(PumpUntil([&] { return ChatTranscriptText(caller) == transcript; }, 3000))
      << ChatTranscriptText(caller);
  EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(ChatCallTest, EmptyTextsDoNothingAndLongOnesAreCut) {
  // "/me " is an action without text and counts as empty, whereas "/me" without the space is sent
  // as it stands.
  for (std::string typed : {"", "/me ", "\\me "}) {
    Type(typed);
    EXPECT_EQ(ChatInputText(caller), typed) << "an empty line keeps the input";
    EXPECT_EQ(ChatTranscriptText(caller), "");
  }

  // The sender's transcript shows the cut text as well, so both ends agree on what was said.
  Type(std::string(3000, 'x'));
  std::string shown = " <Carl> " + std::string(ChatTextMax, 'x');
  EXPECT_EQ(ChatTranscriptText(caller), shown);
  EXPECT_TRUE(ListenerShows(shown)) << ChatTranscriptText(listener).size();
}

TEST_F(ChatCallTest, EscapeAndCommandBackspaceEmptyTheInputAndTheTranscript) {
  Type("one");
  SetChatInputText(caller, "half typed");
  ViewNotice notice;
  notice.command = CmdClearChatInput;
  HandleCommand(caller, notice);
  EXPECT_EQ(ChatInputText(caller), "");
  // Clearing the input leaves the transcript alone; the second command clears that.
  EXPECT_EQ(ChatTranscriptText(caller), " <Carl> one");
  notice.command = CmdClearChatTranscript;
  HandleCommand(caller, notice);
  EXPECT_EQ(ChatTranscriptText(caller), "");
  // The next line is the first again.
  Type("two");
  EXPECT_EQ(ChatTranscriptText(caller), " <Carl> two");
}

TEST(ReceiveChat, PayloadsWithoutTextAreIgnoredAndTheSecondFieldUnused) {
  testing::AppScreen screen;
  Application app;
  Call call(app);
  call.name = PString::From("Bob");
  // The flags come first, high byte first, so {0, 1} marks an action. The next two bytes are the
  // unused field, and the text starts at byte 4.
  uint8_t payload[8] = {0, 1, 0xAB, 0xCD, 'h', 'i', '\r', '\r'};
  // Four bytes are a complete head with no text behind it, the longest payload that must still be
  // ignored.
  for (size_t length : {0, 1, 4}) ReceiveChat(app, call, std::span(payload, length));
  EXPECT_EQ(ChatTranscriptText(app), "");
  // The fifth byte is the first of the text, so the line is just "h". The full payload further
  // down shows "hi" without its two trailing breaks.
  ReceiveChat(app, call, std::span(payload, 5));
  EXPECT_EQ(ChatTranscriptText(app), " *** Bob h");
  payload[1] = 0;
  ReceiveChat(app, call, payload);
  EXPECT_EQ(ChatTranscriptText(app), " *** Bob h\r <Bob> hi");
}

TEST(ChatSound, EveryLinePlaysTheBuiltInChatSoundOnce) {
  testing::TempFolder folder;
  std::string played = folder.PathOf("played.raw");
  SoundShutdown();
  testing::ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
  testing::ScopedEnvironment file("SDL_DISKAUDIOFILE", played.c_str());
  SoundStartup();
  ASSERT_TRUE(SoundAvailable());

  Application app;
  ShowChatLine(app, "Bob", "hi", 0);
  // The output exists as soon as the call returns, so the wait below cannot pass merely because
  // the sound has not begun.
  ASSERT_NE(FirstSoundOutput(), nullptr);
  // The sound's output closes itself once the sound has played.
  EXPECT_TRUE(PumpUntil([] { return FirstSoundOutput() == nullptr; }, 3000));
  SoundShutdown();

  // The disk driver writes the 8-bit samples widened to 16 bits, little-endian.
  std::span<const uint8_t> image = BuiltinSoundImage(BuiltinSoundChat);
  // The header of the image gives the offset of the samples, their count and their rate, high byte
  // first.
  uint32_t start = ReadU16BE(image.data() + SoundHeaderLengthAt);
  uint32_t length = ReadU32BE(image.data() + SoundHeaderDataLengthAt);
  // The comparison expects one written sample for each stored one, so the rate is pinned down
  // first.
  ASSERT_EQ(ReadU32BE(image.data() + SoundHeaderRateAt), 22050u);
  std::string expected;
  // A stored byte 0x40 becomes the bytes 00 40: the low byte is zero and the sample is the high
  // byte.
  for (uint32_t i = 0; i < length; ++i) expected += {'\0', static_cast<char>(image[start + i])};
  // A busy machine may let the device ask for its first buffer before the sound is
  // queued: silence before the sound is fine, anything else is not.
  std::string written = folder.ReadFile("played.raw");
  size_t at = written.find(expected);
  ASSERT_NE(at, std::string::npos) << "the chat sound was not played whole";
  EXPECT_EQ(written.substr(0, at), std::string(at, '\0'));
  EXPECT_EQ(written.find(expected, at + 1), std::string::npos) << "the chat sound was played twice";
}

}  // namespace
}  // namespace tandrel
