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
#include "tests/support/alert_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/platform/xvfb_screen.h"
#include "ui/platform/clipboard.h"

#include <X11/Xlib.h>

namespace tandrel {
namespace {

ViewNotice Command(uint32_t command) {
  ViewNotice notice;
  notice.command = command;
  notice.kind = NoticeAction;
  return notice;
}

class ClipboardCommands : public testing::XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    // A skip or fatal failure inside the base SetUp only returns from that function, so it has to
    // be checked here before the application is started without a screen.
    if (IsSkipped() || HasFatalFailure()) return;
    AppCreate(app);
    // Set after AppCreate, which loads saved settings over them. Port 0 lets the system choose a
    // free one.
    app.settings.port = 0;
    app.settings.upnpOfferAnswered = true;
    AppStart(app);
    ASSERT_NE(app.engine.listeningSocket, nullptr);
  }
  void TearDown() override {
    // A test may end while the clipboard sound is still being sent, so that stops before the
    // screen goes. TearDown also runs after a skipped SetUp, when AppCreate was never called.
    StopSending(app);
    XvfbTest::TearDown();
  }

  testing::AlertCapture alerts;
  Application app;
};

TEST_F(ClipboardCommands, CopyAddressPutsTheListeningAddressAsText) {
  HandleCommand(app, Command(CmdCopyAddress));
  uint8_t address[NetAddressSize] = {};
  // The port is known only at run time, so the expected text is formatted from the socket's own
  // address.
  const size_t addressLength = SocketLocalAddress(app.engine.listeningSocket.get(), address, sizeof address);
  char expected[128];
  const size_t expectedLength = FormatNetAddress(address, addressLength, expected, sizeof expected - 1);
  size_t length = 0;
  MemBlock text = ClipboardGetText(&length);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.get()), length), std::string(expected, expectedLength));
  // Guards the comparison above, which two empty texts would also pass.
  EXPECT_NE(std::string(expected, expectedLength).find(':'), std::string::npos);
  EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(ClipboardCommands, SendClipboardSendsTheOfferedWave) {
  if (!testing::ToolOnPath("xclip")) GTEST_SKIP() << "xclip is not installed";
  // 0.1 s of 16-bit mono at 8000 Hz.
  std::string wav(44 + 1600, '\0');
  uint8_t* p = reinterpret_cast<uint8_t*>(wav.data());
  // The fields are little-endian: 0x1F40 is 8000 samples a second, 0x3E80 the 16000 bytes they
  // take, and 0x0640 the 1600 bytes of data.
  const uint8_t header[44] = {'R', 'I', 'F', 'F', 0x5C, 0x06, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                              16,  0,   0,   0,   1,    0,    1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0,
                              2,   0,   16,  0,   'd',  'a',  't', 'a', 0x40, 0x06, 0, 0};
  std::memcpy(p, header, sizeof header);
  testing::TempFolder folder;
  ASSERT_TRUE(folder.WriteFile("clip.wav", wav));
  testing::PipedProcess offer("xclip", {"-selection", "clipboard", "-t", "audio/x-wav", "-quiet", "-i", folder.PathOf("clip.wav")},
                              {"DISPLAY=" + server.Display()});
  // The clipboard belongs to xclip while it runs, so the process must live through the command. It
  // claims the selection some time after it starts, hence the wait of up to 5 seconds.
  Display* x = SdlX11Display();
  const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
  const uint64_t deadline = MonotonicMillis() + 5000;
  while (XGetSelectionOwner(x, clipboard) == None && MonotonicMillis() < deadline) SDL_Delay(10);

  HandleCommand(app, Command(CmdSendClipboard));
  EXPECT_EQ(app.engine.sending.soundName.View(), "Clipboard");
  EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(ClipboardCommands, SendClipboardWithoutASoundShowsCannotPaste) {
  HandleCommand(app, Command(CmdSendClipboard));
  ASSERT_EQ(alerts.shown().size(), 1u);
  EXPECT_EQ(alerts.shown()[0].title, "Cannot Paste");
}

}  // namespace
}  // namespace tandrel
