// The application's clipboard commands on a real screen: "Copy Address To Clipboard"
// and "Send Clipboard".
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_core.h"
#include "app/commands.h"
#include "app/sound_sending.h"
#include "net/async_socket.h"
#include "net/net_address.h"
#include "tests/app/command_notice.h"
#include "tests/support/alert_capture.h"
#include "tests/support/raised_code.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/platform/xvfb_screen.h"
#include "ui/platform/clipboard.h"

#include <X11/Xlib.h>

namespace tandrel {
namespace {

using testing::Command;

// Each test gets an application that is already listening on the X server the base class runs.
// SetUp and TearDown nest inside the base class's: the screen exists before the application
// starts, and a sending ends before the base class tears down.
class ClipboardCommands : public testing::XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked here before the application is started.
    if (IsSkipped() || HasFatalFailure()) return;
    AppCreate(app);
    // Port 0 lets the system choose a free one, so the tests below ask the socket for its address.
    app.settings.port = 0;
    app.settings.upnpOfferAnswered = true;
    AppStart(app);
    ASSERT_NE(app.engine.listeningSocket, nullptr);
  }
  void TearDown() override {
    StopSending(app);
    XvfbTest::TearDown();
  }

  testing::AlertCapture alerts;
  Application app;
};

TEST_F(ClipboardCommands, CopyAddressPutsTheListeningAddressAsText) {
  HandleCommand(app, Command(CmdCopyAddress));
  uint8_t address[NetAddressSize] = {};
  const size_t addressLength = SocketLocalAddress(app.engine.listeningSocket.get(), address, sizeof address);
  char expected[128];
  // The returned length bounds the text in both comparisons below, so neither depends on a
  // terminator.
  const size_t expectedLength = FormatNetAddress(address, addressLength, expected, sizeof expected - 1);
  size_t length = 0;
  MemBlock text = ClipboardGetText(&length);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.get()), length), std::string(expected, expectedLength));
  // Two empty strings would pass the comparison above; the colon shows that an address was really
  // formatted.
  EXPECT_NE(std::string(expected, expectedLength).find(':'), std::string::npos);
  EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(ClipboardCommands, SendClipboardSendsTheOfferedWave) {
  if (!testing::ToolOnPath("xclip")) GTEST_SKIP() << "xclip is not installed";
  // 0.1 s of 16-bit mono at 8000 Hz.
  std::string wav(44 + 1600, '\0');
  uint8_t* p = reinterpret_cast<uint8_t*>(wav.data());
  // The fields are little-endian: 0x40 0x1F is 8000 samples a second, 0x80 0x3E is 16000 bytes a
  // second at 2 bytes a sample. The data length 0x40 0x06 is 1600 bytes, so 800 samples or 0.1 s.
  const uint8_t header[44] = {'R', 'I', 'F', 'F', 0x5C, 0x06, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                              16,  0,   0,   0,   1,    0,    1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0,
                              2,   0,   16,  0,   'd',  'a',  't', 'a', 0x40, 0x06, 0, 0};
  std::memcpy(p, header, sizeof header);
  testing::TempFolder folder;
  ASSERT_TRUE(folder.WriteFile("clip.wav", wav));
  testing::PipedProcess offer("xclip", {"-selection", "clipboard", "-t", "audio/x-wav", "-quiet", "-i", folder.PathOf("clip.wav")},
                              {"DISPLAY=" + server.Display()});
  Display* x = SdlX11Display();
  const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
  // xclip is a separate process and takes the selection some time after it starts. The wait ends
  // when there is an owner, or after five seconds so that a failed xclip cannot hang the test.
  const uint64_t deadline = MonotonicMillis() + 5000;
  while (XGetSelectionOwner(x, clipboard) == None && MonotonicMillis() < deadline) SDL_Delay(10);

  HandleCommand(app, Command(CmdSendClipboard));
  EXPECT_EQ(app.engine.sending.soundName.View(), "Clipboard");
  EXPECT_TRUE(alerts.shown().empty());
}

// A mono 16-bit WAV at 8000 Hz of the given number of samples.
std::string MakeWav(uint32_t samples) {
  std::string wav(44 + samples * 2, '\0');
  uint8_t* p = reinterpret_cast<uint8_t*>(wav.data());
  // The length is given because the literal holds zero bytes. The 40 bytes end with the "data"
  // tag; the two lengths, at offsets 4 and 40, are filled in below.
  std::memcpy(p, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1F\0\0\x80\x3E\0\0\x02\0\x10\0data", 40);
  const uint32_t riff = static_cast<uint32_t>(wav.size() - 8), data = samples * 2;
  // Writes both lengths low byte first. For 24000 samples the data is 48000 bytes, 0xBB80, stored
  // as 80 BB 00 00.
  for (int i = 0; i < 4; ++i) {
    p[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    p[40 + i] = static_cast<uint8_t>(data >> (8 * i));
  }
  // Sets just the high byte of each sample, which gives a ramp that starts over every 256 samples
  // instead of silence.
  for (uint32_t i = 0; i < samples; ++i) p[44 + 2 * i + 1] = static_cast<uint8_t>(i);
  return wav;
}

// Puts the bytes on the clipboard as audio/x-wav through xclip, which holds it while
// the returned process lives.
std::unique_ptr<testing::PipedProcess> OfferWave(const testing::XvfbServer& server, const testing::TempFolder& folder,
                                                 const std::string& name, const std::string& bytes) {
  EXPECT_TRUE(folder.WriteFile(name, bytes));
  auto offer = std::make_unique<testing::PipedProcess>(
      "xclip", std::vector<std::string>{"-selection", "clipboard", "-t", "audio/x-wav", "-quiet", "-i", folder.PathOf(name)},
      std::vector<std::string>{"DISPLAY=" + server.Display()});
  Display* x = SdlX11Display();
  const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
  // An earlier owner may still hold the selection, so the wait is for a change of owner, not
  // merely for one to exist.
  const ::Window before = XGetSelectionOwner(x, clipboard);
  const uint64_t deadline = MonotonicMillis() + 5000;
  while (XGetSelectionOwner(x, clipboard) == before && MonotonicMillis() < deadline) SDL_Delay(10);
  EXPECT_NE(XGetSelectionOwner(x, clipboard), before) << "xclip did not take the clipboard";
  return offer;
}

// A clipboard that is no sound is refused with the reader's error (shown by the
// dispatch guard); while a sound is being sent the command only raises the sending
// window and does not even look at the clipboard.
TEST_F(ClipboardCommands, SendClipboardRefusesGarbageButOnlyRaisesWhileSending) {
  if (!testing::ToolOnPath("xclip")) GTEST_SKIP() << "xclip is not installed";
  testing::TempFolder folder;
  const std::string garbage(3000, '\x5a');
  {
    // The offer lives in this block alone, so its xclip is gone before the sound is offered.
    auto offer = OfferWave(server, folder, "garbage", garbage);
    EXPECT_EQ(testing::RaisedCode([&] { HandleCommand(app, Command(CmdSendClipboard)); }), ErrDataFormat);
    EXPECT_FALSE(IsSendingSound(app));
  }
  // Three seconds of sound: still playing when the second command comes.
  auto sound = OfferWave(server, folder, "clip.wav", MakeWav(24000));
  HandleCommand(app, Command(CmdSendClipboard));
  ASSERT_TRUE(IsSendingSound(app));
  // Both lengths are compared at the end: a second read of the clipboard would have replaced this
  // copy.
  const size_t copied = app.engine.sending.clipboardCopy.length;
  // Ends the xclip that offered the sound. The sending must go on without it, as the check after
  // the second command shows.
  sound.reset();
  auto offer = OfferWave(server, folder, "garbage", garbage);
  // The same garbage raised ErrDataFormat above, so a code of 0 here means that the clipboard was
  // not read.
  EXPECT_EQ(testing::RaisedCode([&] { HandleCommand(app, Command(CmdSendClipboard)); }), 0u);
  EXPECT_TRUE(IsSendingSound(app));
  EXPECT_EQ(app.engine.sending.clipboardCopy.length, copied);
  EXPECT_TRUE(alerts.shown().empty());
}

// Nothing is offered here, and an empty clipboard takes another path than garbage: the command
// shows an alert itself and raises no error.
TEST_F(ClipboardCommands, SendClipboardWithoutASoundShowsCannotPaste) {
  HandleCommand(app, Command(CmdSendClipboard));
  ASSERT_EQ(alerts.shown().size(), 1u);
  EXPECT_EQ(alerts.shown()[0].title, "Cannot Paste");
}

}  // namespace
}  // namespace tandrel
