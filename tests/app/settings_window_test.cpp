// The settings window on the in-memory screen with the real controls: opened once and
// raised after, filled from the settings, written back on Save (button or Return),
// dropped on Cancel, Escape and the close box; the port moves the listening socket
// (a port in use keeps the old one), a new name reaches the calls, the 44.1 kHz switch
// restarts a running capture, and the overdrive box warns only when ticked.
#include "app/settings_window.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_core.h"
#include "app/call.h"
#include "app/call_messages.h"
#include "app/commands.h"
#include "app/journal_window.h"
#include "app/port_mapping.h"
#include "app/settings_store.h"
#include "app/voice_path.h"
#include "base/byte_order.h"
#include "net/net_address.h"
#include "sound/sound_startup.h"
#include "tests/app/command_notice.h"
#include "tests/app/loopback_listener.h"
#include "tests/support/alert_capture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/screen_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/hot_key_field.h"
#include "ui/controls/popup_button.h"
#include "ui/look/appearance.h"
#include "ui/menu/menu_geometry.h"
#include "ui/menu/menu_window.h"
#include "ui/services/interface_services.h"
#include "ui/services/popup_control_menu.h"
#include "ui/text/text_field.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

using testing::AlertCapture;
using testing::PumpUntil;

using testing::Command;

// The string is sized from the editor's length and then cut to the count GetText returns, so no
// padding bytes remain if less was copied.
std::string Text(View* view) {
  auto& field = static_cast<TextField&>(*view);
  std::string text(field.Editor().Length(), '\0');
  text.resize(field.GetText(reinterpret_cast<uint8_t*>(text.data()), text.size()));
  return text;
}
// Replaces the whole content directly, without key events, so a field that was filled on opening
// needs no clearing first.
void Type(View* view, std::string_view text) {
  static_cast<TextField&>(*view).SetText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
// These casts are unchecked: the view passed in must really be of the type named.
CheckBox& Box(View* view) { return static_cast<CheckBox&>(*view); }
ControlMenu& MenuOf(View* view) { return static_cast<PopupButton&>(*view).Menu(); }
HotKeyField& Key(View* view) { return static_cast<HotKeyField&>(*view); }

// Asks the socket and not the settings, so tests can tell the real port from the stored one. The
// port is the big-endian 16-bit value at byte 8 of the address: bytes 0x27 0xD8 there read as
// 10200.
uint16_t ListeningPort(Application& app) {
  uint8_t address[NetAddressSize] = {};
  SocketLocalAddress(app.engine.listeningSocket.get(), address, sizeof address);
  return ReadU16BE(address + 8);
}

// A TCP socket listening on all interfaces on a port the system picks, as another
// program holding a port would.
class PortHolder {
 public:
  // The zeroed address carries port 0, which makes the system choose; getsockname then reads the
  // choice back. If bind or listen fails, port_ stays 0, which a test can check before relying on
  // it.
  PortHolder() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 1) != 0) return;
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~PortHolder() { Release(); }
  void Release() {
    if (fd_ >= 0) close(fd_);
    // Marks the descriptor as gone, so the destructor after an explicit Release does not close a
    // number that may by then belong to something else.
    fd_ = -1;
  }
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// Each test runs with the real command handler and starts without a settings folder, so what
// FileWritten finds was written during that test.
class SettingsWindowTest : public testing::ScreenTest {
 protected:
  SettingsWindowTest() {
    // The members are already initialised here, so settingsFolder is usable. This overload reports
    // a failure through the error code instead of throwing.
    std::filesystem::remove_all(settingsFolder, ignored);
    InstallInterfaceServices();
    SetAppCommandHandler([this](const ViewNotice& n) { HandleCommand(app, n); });
  }
  ~SettingsWindowTest() override {
    app.windows.settings.reset();
    app.windows.journal.reset();
    RemoveInterfaceServices();
    std::filesystem::remove_all(settingsFolder, ignored);
  }

  SettingsWindow* Open() {
    HandleCommand(app, Command(CmdSettings));
    screen.Settle();
    return OpenSettings(app);
  }
  // Listens on a port of the system's choice, which becomes the stored port.
  void Listen() {
    SocketLayerInit();
    StartListening(app, 0);
    // Storing the real port makes the field show it, so a plain Save finds no port change and
    // keeps the socket.
    app.settings.port = ListeningPort(app);
  }
  bool FileWritten() const { return std::filesystem::exists(settingsFolder / "Tandrel.stg"); }
  // Points are given in the window's own coordinates; At turns them into screen points for Click.
  Point SaveButton(SettingsWindow* w) { return At(w, 400, 323); }
  Point CancelButton(SettingsWindow* w) { return At(w, 285, 323); }
  Point OverdriveBox(SettingsWindow* w) { return At(w, 27, 169); }

  // The whole folder is deleted around each test, so XDG_CONFIG_HOME must be set, and to a place
  // meant for tests; a null pointer cannot make a path.
  std::filesystem::path settingsFolder = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "tandrel";
  std::error_code ignored;
  AlertCapture alerts;
  Application app;
};

TEST_F(SettingsWindowTest, OpeningTwiceRaisesTheFirstWindow) {
  SettingsWindow* first = Open();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->platform->title, "Tandrel Settings");
  EXPECT_EQ(screen.Stacking().back(), first->platform->backendId);
  const size_t windowCount = LiveWindows().Size();

  // A window on top of the first makes the raise visible; without it the settings window would be
  // last in the stacking anyway.
  Window* other = MakeWindow({100, 100, 300, 200});
  ASSERT_EQ(screen.Stacking().back(), Id(other));
  EXPECT_EQ(Open(), first);
  EXPECT_EQ(LiveWindows().Size(), windowCount + 1) << "only the other window was added";
  EXPECT_EQ(screen.Stacking().back(), first->platform->backendId);
}

TEST_F(SettingsWindowTest, FilledFromTheSettings) {
  // upnp, shid and r44d are left alone, so their unticked boxes below show the defaults.
  AppSettings& s = app.settings;
  s.name = PString::From("Alice");
  s.port = 10201;
  s.ring = 2;
  s.gest = false;
  s.tkon = true;
  s.vovr = true;
  s.arec = true;
  s.tkeyCode = 0x2C;
  s.tkeyModifiers = 0x02;
  SettingsWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Text(w->name), "Alice");
  EXPECT_EQ(Text(w->port), "10201");
  ControlMenu& ring = MenuOf(w->ring);
  ASSERT_EQ(ring.ItemCount(), 3u);
  EXPECT_EQ(ring.Item(0).text, "None");
  EXPECT_EQ(ring.Item(1).text, "Telephone");
  EXPECT_EQ(ring.Item(2).text, "Cowbell");
  EXPECT_EQ(ring.SelectedItem(), 2);
  EXPECT_FALSE(Box(w->gest).IsChecked());
  EXPECT_TRUE(Box(w->tkon).IsChecked());
  EXPECT_TRUE(Box(w->vovr).IsChecked());
  EXPECT_FALSE(Box(w->upnp).IsChecked());
  EXPECT_FALSE(Box(w->shid).IsChecked());
  EXPECT_TRUE(Box(w->arec).IsChecked());
  EXPECT_FALSE(Box(w->r44d).IsChecked());
  EXPECT_EQ(Box(w->shid).title.View(), "Start Tandrel Minimized");
  EXPECT_EQ(Key(w->tkey).keyCode, 0x2C);
  EXPECT_EQ(Key(w->tkey).modifiers, 0x02u);
  EXPECT_GE(MenuOf(w->aprm).ItemCount(), 2u);
  EXPECT_EQ(MenuOf(w->aprm).SelectedItem(), 0) << "the built-in appearance";
  EXPECT_EQ(static_cast<ContainerView&>(*w->root).focusedChild, w->name);
}

TEST_F(SettingsWindowTest, SaveWritesEveryBindingBackAndStoresTheFile) {
  Listen();
  SettingsWindow* w = Open();
  Type(w->name, "Bob");
  MenuOf(w->ring).SelectItem(0);
  SetCheckValue(&Box(w->gest), 0);
  SetCheckValue(&Box(w->vovr), 2);  // mixed counts as ticked
  SetCheckValue(&Box(w->shid), 1);
  SetCheckValue(&Box(w->arec), 1);
  // A cleared key would store push-to-talk as off, so a key code is set as well.
  SetCheckValue(&Box(w->tkon), 1);
  Key(w->tkey).keyCode = KeyA + 5;
  Key(w->tkey).modifiers = 0x08;
  screen.Click(SaveButton(w));
  EXPECT_EQ(OpenSettings(app), nullptr);

  const AppSettings& s = app.settings;
  EXPECT_EQ(s.name.View(), "Bob");
  EXPECT_EQ(s.ring, 0);
  EXPECT_FALSE(s.gest);
  EXPECT_TRUE(s.vovr && s.shid && s.arec && s.tkon);
  EXPECT_EQ(s.tkeyCode, KeyA + 5);
  EXPECT_EQ(s.tkeyModifiers, 0x08u);
  ASSERT_TRUE(FileWritten());
  // A second Application holds nothing from the window, so the values it has after LoadSettings
  // must come from the file.
  Application reloaded;
  LoadSettings(reloaded);
  EXPECT_EQ(reloaded.settings.name.View(), "Bob");
  EXPECT_TRUE(reloaded.settings.shid);
  EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(SettingsWindowTest, ReturnSavesAndCancelEscapeAndTheCloseBoxApplyNothing) {
  Listen();
  struct Case {
    const char* how;
    bool saves;
  };
  const Case cases[] = {{"Return", true}, {"Cancel", false}, {"Escape", false}, {"close box", false}};
  for (const Case& c : cases) {
    // Set again for each row, because the Return row leaves "After" behind.
    app.settings.name = PString::From("Before");
    SettingsWindow* w = Open();
    ASSERT_NE(w, nullptr) << c.how;
    Type(w->name, "After");
    const std::string how = c.how;
    if (how == "Return") screen.KeyDown(KeyReturn, '\r');
    if (how == "Cancel") screen.Click(CancelButton(w));
    if (how == "Escape") screen.KeyDown(KeyEscape, 27);
    if (how == "close box") screen.RequestClose(w->platform->backendId);
    EXPECT_EQ(OpenSettings(app), nullptr) << c.how;
    EXPECT_EQ(app.settings.name.View(), c.saves ? "After" : "Before") << c.how;
    EXPECT_EQ(FileWritten(), c.saves) << c.how;
    // Without this the file from the Return row would still be there when the Cancel row expects
    // none.
    std::filesystem::remove_all(settingsFolder, ignored);
  }
}

TEST_F(SettingsWindowTest, PortFieldsThatAreNoPortGiveTheDefault) {
  struct Case {
    const char* field;
    uint32_t port;
  };
  // Surrounding blanks and leading zeros are accepted, but the rest must be a whole number from 1
  // to 65535. "12ab" gives 10200 and not 12, and 65536 gives 10200 instead of wrapping to 0.
  const Case cases[] = {{"0", 10200}, {"", 10200},        {"letters", 10200}, {"12ab", 10200},
                        {"70000", 10200}, {"65536", 10200}, {"-5", 10200},      {" 10250 ", 10250},
                        {"1", 1},       {"65535", 65535},  {"00080", 80}};
  for (const Case& c : cases) EXPECT_EQ(PortFromField(c.field), c.port) << '"' << c.field << '"';

  // Stored 10200 and a field of letters: the same port, so the listening socket stays.
  Listen();
  AsyncSocket* before = app.engine.listeningSocket.get();
  // The socket really listens on the system's port, but the stored one is set to 10200 by hand.
  // "letters" also yields 10200, so Save compares the field with the stored port and not with the
  // socket's own.
  app.settings.port = 10200;
  SettingsWindow* w = Open();
  Type(w->port, "letters");
  HandleCommand(app, Command(CmdSaveSettings));
  EXPECT_EQ(app.settings.port, 10200u);
  EXPECT_EQ(app.engine.listeningSocket.get(), before);
}

TEST_F(SettingsWindowTest, ANewPortMovesTheListeningSocketAndOneInUseKeepsTheOld) {
  Listen();
  const uint32_t oldPort = app.settings.port;
  AsyncSocket* oldSocket = app.engine.listeningSocket.get();

  // Keeps its port bound until the test ends, so the move to it must fail.
  PortHolder taken;
  ASSERT_NE(taken.port(), 0);
  SettingsWindow* w = Open();
  Type(w->port, std::to_string(taken.port()));
  Type(w->name, "Renamed");
  // Save takes the name, then tries the port. When that fails it alerts, keeps the old socket and
  // port, and stops before the file is written; the window closes all the same.
  HandleCommand(app, Command(CmdSaveSettings));
  ASSERT_EQ(alerts.shown().size(), 1u);
  EXPECT_NE(alerts.shown()[0].text.find("Network address or port is already in use."), std::string::npos)
      << alerts.shown()[0].text;
  EXPECT_EQ(app.settings.port, oldPort);
  EXPECT_EQ(app.engine.listeningSocket.get(), oldSocket);
  EXPECT_EQ(ListeningPort(app), oldPort);
  EXPECT_FALSE(FileWritten()) << "the remaining steps are not done";
  EXPECT_EQ(OpenSettings(app), nullptr);
  EXPECT_EQ(app.settings.name.View(), "Renamed") << "the name was taken before the port";

  // A port that is free: the program listens there and no longer on the old one.
  uint16_t freePort = 0;
  {
    // The holder lives only in this block: its destructor frees the port before Save tries to
    // listen there.
    PortHolder probe;
    freePort = probe.port();
  }
  w = Open();
  Type(w->port, std::to_string(freePort));
  HandleCommand(app, Command(CmdSaveSettings));
  EXPECT_EQ(alerts.shown().size(), 1u);
  EXPECT_EQ(app.settings.port, freePort);
  EXPECT_EQ(ListeningPort(app), freePort);
  EXPECT_TRUE(FileWritten());
  PortHolder again;  // the old port is free again: something else may bind it
  (void)again;
}

// Without a listening socket the mapping only writes why it maps nothing, so no
// request leaves the machine; that line shows whether the mapping ran.
TEST_F(SettingsWindowTest, UpnpMapsAgainOnlyWhenSwitchedOnOrThePortChanged) {
  struct Case {
    bool before, after;
    bool maps;
  };
  // Only going from off to on maps. No row changes the port, so a setting that was already on does
  // not map again.
  const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}};
  for (const Case& c : cases) {
    // A fresh journal for each round; otherwise the line from the first row would be read as a
    // mapping in the later ones.
    app.windows.journal.reset();
    app.settings.upnp = c.before;
    SettingsWindow* w = Open();
    SetCheckValue(&Box(w->upnp), c.after ? 1 : 0);
    HandleCommand(app, Command(CmdSaveSettings));
    EXPECT_EQ(app.settings.upnp, c.after);
    EXPECT_EQ(JournalText(app) == JournalNotListening, c.maps) << c.before << " " << c.after;
  }
}

TEST_F(SettingsWindowTest, ClearedHotKeySavesPushToTalkOff) {
  app.settings.tkon = true;
  app.settings.tkeyCode = 0x2C;
  SettingsWindow* w = Open();
  ASSERT_TRUE(Box(w->tkon).IsChecked());
  // The push-to-talk box stays ticked in the window; it is the empty key that turns the stored
  // setting off.
  Key(w->tkey).keyCode = 0;
  Key(w->tkey).modifiers = 0;
  HandleCommand(app, Command(CmdSaveSettings));
  EXPECT_FALSE(app.settings.tkon);
  EXPECT_EQ(app.settings.tkeyCode, 0);
}

TEST_F(SettingsWindowTest, OverdriveWarnsWhenTickedOnlyNotWhenClearedNorOnSave) {
  SettingsWindow* w = Open();
  // A real click is needed: setting the box by SetCheckValue, as the Save test does, raises no
  // alert.
  screen.Click(OverdriveBox(w));
  ASSERT_TRUE(Box(w->vovr).IsChecked());
  ASSERT_EQ(alerts.shown().size(), 1u);
  const AlertCapture::Shown& shown = alerts.shown()[0];
  EXPECT_EQ(shown.title, "Loud Crunchy Rockers Mode");
  EXPECT_EQ(shown.text,
            "WARNING:  This option allows you to increase the volume of a person up to 400%, but 400% is very high and "
            "could be very loud, so you must be careful that you do not damage your speakers by setting the volume "
            "too high.  Also, overdriving the volume (increasing above 100%) may cause crunchy distortions.  Use at "
            "your own risk!");
  EXPECT_EQ(shown.icon, 3u);
  EXPECT_TRUE(shown.beep);
  EXPECT_EQ(shown.buttons, std::vector<std::string>{"OK"});

  screen.Click(OverdriveBox(w));
  EXPECT_FALSE(Box(w->vovr).IsChecked());
  screen.Click(OverdriveBox(w));
  EXPECT_EQ(alerts.shown().size(), 2u);
  HandleCommand(app, Command(CmdSaveSettings));
  EXPECT_TRUE(app.settings.vovr);
  EXPECT_EQ(alerts.shown().size(), 2u);
}

TEST_F(SettingsWindowTest, TheAppearancePopupSwitchesAtOnceAndCancelKeepsIt) {
  SettingsWindow* w = Open();
  ControlMenu& looks = MenuOf(w->aprm);
  ASSERT_GE(looks.ItemCount(), 2u);
  const size_t scheme = looks.ItemCount() - 1;  // the last scheme (or file)
  // The control's frame is relative to the window, so it is moved by the window's origin on the
  // screen to give a point to click.
  Rect button = RectOffset(w->aprm->frame, At(w, 0, 0).x, At(w, 0, 0).y);
  screen.Click({button.left + 20, button.top + 10});
  ASSERT_TRUE(looks.IsOpen());
  PopupMenu* menu = static_cast<PopupControlMenu&>(looks).Menu();
  Rect rows = PlatformGetFrame(menu->window->platform);
  // Row n starts n row heights below the menu's top, and 8 more lands inside it: index 2 gives top
  // + 2 * MenuRowHeight + 8.
  screen.Click({rows.left + 30, rows.top + int32_t(scheme) * MenuRowHeight + 8});
  EXPECT_FALSE(looks.IsOpen());
  // Copied into a string, because Cancel drops the window that owns the item list.
  const std::string chosen(w->appearances.items[scheme].text.View());
  EXPECT_EQ(ProgramAppearanceChoice().name.View(), chosen);

  HandleCommand(app, Command(CmdCancelSettings));
  EXPECT_EQ(ProgramAppearanceChoice().name.View(), chosen) << "Cancel does not undo the appearance";
  // The appearance is shared by the whole process, so it is put back for the tests that follow.
  SetAppearance(MemBlock(), 0);
  ProgramAppearanceChoice() = AppearanceChoice();
}

// With the sound layer on SDL's disk driver: calls open outputs, capture reads a file.
class SettingsSoundTest : public SettingsWindowTest {
 protected:
  SettingsSoundTest() {
    folder.WriteFile("captured.raw", std::string(44100, '\0'));
    // The environment members are set before this body runs; shutting down sound here makes its
    // next start use the disk driver settings.
    SoundShutdown();
  }
  ~SettingsSoundTest() override {
    // Calls and capture are released before the sound layer they use is shut down, and the
    // environment is restored only after this body.
    caller.engine.calls.clear();
    app.engine.calls.clear();
    app.engine.capture.reset();
    SoundShutdown();
  }
  // The emptiness checks come first, so calls[0] is not touched before both sides have a call.
  bool BothReady() {
    return !caller.engine.calls.empty() && !app.engine.calls.empty() && CallIsReady(*caller.engine.calls[0]) &&
           CallIsReady(*app.engine.calls[0]);
  }
  // A failed ASSERT here leaves only this helper, not the calling test.
  void SaveWithName(std::string_view name) {
    SettingsWindow* w = Open();
    ASSERT_NE(w, nullptr);
    Type(w->name, name);
    screen.KeyDown(KeyReturn, '\r');
    ASSERT_EQ(OpenSettings(app), nullptr);
  }

  testing::TempFolder folder;
  testing::ScopedEnvironment driver{"SDL_AUDIODRIVER", "disk"};
  testing::ScopedEnvironment played{"SDL_DISKAUDIOFILE", "/dev/null"};
  testing::ScopedEnvironment captured{"SDL_DISKAUDIOFILEIN", folder.PathOf("captured.raw").c_str()};
  Application caller;
};

TEST_F(SettingsSoundTest, OnlyAChangedNameReachesTheCallsAndLetterCaseCounts) {
  app.settings.name = PString::From("Lena");
  Listen();
  AppCreate(caller);
  caller.settings.name = PString::From("Carl");
  PlaceCall(caller, "", testing::LoopbackTarget(ListeningPort(app)), "", GuestKey);
  ASSERT_TRUE(PumpUntil([&] { return BothReady() && caller.engine.calls[0]->name.View() == "Lena"; }));
  Call& seen = *caller.engine.calls[0];
  // Overwrites what the caller holds for the peer, so a name message that should not come would
  // show by replacing "local".
  seen.name = PString::From("local");

  // Unchanged: nothing goes out. An audio format message sent afterwards marks the
  // point by which a name message would have arrived.
  SaveWithName("Lena");
  app.settings.rate = 22050;
  SendAudioFormat(app, *app.engine.calls[0]);
  ASSERT_TRUE(PumpUntil([&] { return seen.peerRate == 22050; }));
  EXPECT_EQ(seen.name.View(), "local");

  SaveWithName("lena");
  EXPECT_EQ(app.settings.name.View(), "lena");
  EXPECT_TRUE(PumpUntil([&] { return seen.name.View() == "lena"; }));

  // At most 63 bytes are kept and sent.
  SaveWithName(std::string(70, 'n'));
  EXPECT_EQ(app.settings.name.View(), std::string(63, 'n'));
  EXPECT_TRUE(PumpUntil([&] { return seen.name.View() == std::string(63, 'n'); }));
}

TEST_F(SettingsSoundTest, The44KhzSwitchRestartsCaptureOnlyWhileRecording) {
  app.settings.latency = 80;
  // The round without recording checks that the switch does not start a capture that was not
  // running.
  for (bool recording : {true, false}) {
    app.settings.r44d = false;
    if (recording) {
      StartCapture(app);
      ASSERT_NE(app.engine.capture, nullptr);
      // The work buffer's length depends on the 44.1 kHz switch, so it tells which setting the
      // capture was started with.
      ASSERT_EQ(app.engine.captureWork.length, CaptureLayoutFor(app.settings.rate, 80, false).workSize);
    }
    SettingsWindow* w = Open();
    SetCheckValue(&Box(w->r44d), 1);
    HandleCommand(app, Command(CmdSaveSettings));
    EXPECT_TRUE(app.settings.r44d);
    EXPECT_EQ(app.engine.capture != nullptr, recording) << recording;
    if (recording) {
      EXPECT_EQ(app.engine.captureWork.length, CaptureLayoutFor(app.settings.rate, 80, true).workSize)
          << "capturing at the new rate";
    }
    StopCapture(app);
  }
  // Saving with the switch unchanged leaves a running capture alone.
  StartCapture(app);
  const SoundInput* running = app.engine.capture.get();
  // r44d is still true from the last round and the box is filled from it, so this Save changes
  // nothing.
  Open();
  HandleCommand(app, Command(CmdSaveSettings));
  EXPECT_EQ(app.engine.capture.get(), running);
}

// The ring popup plays the chosen sound at once, on an output writing to a file.
class SettingsRingTest : public SettingsWindowTest {
 protected:
  SettingsRingTest() { SoundShutdown(); }
  // Runs before the members go, so sound is shut down while the folder it writes to still exists.
  ~SettingsRingTest() override { SoundShutdown(); }
  testing::TempFolder folder;
  testing::ScopedEnvironment driver{"SDL_AUDIODRIVER", "disk"};
  testing::ScopedEnvironment played{"SDL_DISKAUDIOFILE", folder.PathOf("played.raw").c_str()};
};

TEST_F(SettingsRingTest, ChoosingARingSoundPlaysIt) {
  app.settings.ring = 0;
  SettingsWindow* w = Open();
  ControlMenu& ring = MenuOf(w->ring);
  Rect button = RectOffset(w->ring->frame, At(w, 0, 0).x, At(w, 0, 0).y);
  screen.Click({button.left + 20, button.top + 10});
  ASSERT_TRUE(ring.IsOpen());
  Rect rows = PlatformGetFrame(static_cast<PopupControlMenu&>(ring).Menu()->window->platform);
  screen.Click({rows.left + 30, rows.top + 2 * MenuRowHeight + 8});  // "Cowbell"
  EXPECT_EQ(ring.SelectedItem(), 2);
  // Playing goes on while the loop is pumped; a file with bytes in it is the sign that sound was
  // put out.
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(folder.PathOf("played.raw")) &&
                                     std::filesystem::file_size(folder.PathOf("played.raw")) > 0; }));
  EXPECT_EQ(app.settings.ring, 0) << "stored only on Save";
  HandleCommand(app, Command(CmdSaveSettings));
  EXPECT_EQ(app.settings.ring, 2);
}

}  // namespace
}  // namespace tandrel
