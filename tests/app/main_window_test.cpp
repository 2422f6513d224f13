/*
 * Drives the main window on an in-memory screen: its controls, its popups and menus, the list of
 * calls, the global shortcuts and the saved window places. A test makes an Application, then a
 * MainWindowScreen that builds the window on it, and checks the results in the settings, the call
 * list or the windows opened. The settings file, the loop's quit flag, the sound layer and the
 * context menu opener are shared by the whole process. Tests that touch them therefore reset them
 * before use and afterwards, and a new test must do the same.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/address_book_commands.h"
#include "app/app_core.h"
#include "app/call.h"
#include "app/call_window.h"
#include "app/commands.h"
#include "app/settings_store.h"
#include "app/window_places.h"
#include "base/error.h"
#include "base/main_loop.h"
#include "net/login_key.h"
#include "sound/sound_devices.h"
#include "sound/sound_startup.h"
#include "tests/app/loopback_listener.h"
#include "tests/app/main_window_screen.h"
#include "tests/sound/sound_device_fixture.h"
#include "tests/support/alert_capture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/scoped_environment.h"
#include "ui/controls/label.h"
#include "ui/controls/separator.h"
#include "ui/text/list_context_menu.h"
#include "ui/text/text_field.h"
#include "ui/view/container_view.h"
#include "ui/view/key_codes.h"
#include "ui/window/window_life.h"

namespace tandrel {
namespace {

using testing::MainWindowScreen;
using testing::PumpUntil;

// Needs XDG_CONFIG_HOME to be set, since getenv's result goes unchecked into the path.
std::filesystem::path SettingsFile() {
  return std::filesystem::path(getenv("XDG_CONFIG_HOME")) / "tandrel" / "Tandrel.stg";
}

// Separators come back as "-", so one comparison covers the texts, their order and the places of
// the separators.
std::vector<std::string> Texts(ControlMenu& menu) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < menu.ItemCount(); ++i)
    texts.push_back(menu.Item(i).flags & MenuItemSeparator ? "-" : menu.Item(i).text);
  return texts;
}

std::vector<uint32_t> Values(ControlMenu& menu) {
  std::vector<uint32_t> values;
  for (size_t i = 0; i < menu.ItemCount(); ++i) values.push_back(menu.Item(i).value);
  return values;
}

// The devices of SDL's disk driver fill the popups.
class MainWindowDevicesTest : public sound_test::DiskSoundTest {};

// The cast is to a reference, so a popup with another kind of menu throws std::bad_cast instead of
// giving a null pointer.
ListedMenu& Listed(PopupButton* popup) { return dynamic_cast<ListedMenu&>(popup->Menu()); }

// Identifiers follow the count: the first item gets 1, the second 2. That is unique only while
// nothing is deleted. The connect menu is not updated, so the caller rebuilds it.
void AddItem(Application& app, const char* name, const char* address) {
  auto item = std::make_unique<AddressBookItem>();
  item->name = PString::From(name);
  item->address = PString::From(address);
  item->identifier = static_cast<uint32_t>(app.addressBook.Count() + 1);
  app.addressBook.InsertItem(std::move(item));
}

TEST_F(MainWindowDevicesTest, HoldsEveryControlInItsPlace) {
  Application app;
  MainWindowScreen screen(app);
  MainWindow& w = screen.Main();
  // The length is given explicitly and counts the two leading bytes and the seven letters.
  EXPECT_EQ(w.platform->title, std::string("\x10\x20Tandrel", 9));
  // All four style bits are masked but just two expected, so this also checks that the window has
  // no zoom box and cannot be resized.
  EXPECT_EQ(w.platform->style & (WindowCloseBox | WindowMenuBox | WindowZoomBox | WindowResizable),
            WindowCloseBox | WindowMenuBox);
  EXPECT_EQ(RectWidth(PlatformGetFrame(w.platform)), 390);
  EXPECT_EQ(RectHeight(PlatformGetFrame(w.platform)), 326);
  EXPECT_EQ(w.closeCommand, CmdExit);
  EXPECT_FALSE(w.platform->visible) << "shown by the start, not when made";

  // The Start and Stop buttons share one frame and are told apart by their visibility, checked
  // below. Connect has command 0 because the lines of its menu carry the commands.
  struct Control {
    View* view;
    Rect frame;
    uint32_t command;
  } controls[] = {
      {w.connect, {10, 10, 160, 30}, 0},
      {w.startRecording, {190, 10, 340, 30}, CmdStartRecording},
      {w.stopRecording, {190, 10, 340, 30}, CmdStopRecording},
      {w.recordingSource, {160, 50, 380, 70}, CmdRecordingSource},
      {w.outputDevice, {160, 80, 380, 100}, CmdOutputDevice},
      {w.rate, {160, 110, 380, 130}, CmdRate},
      {w.latency, {160, 140, 270, 160}, CmdLatency},
      {w.silence, {160, 170, 270, 190}, CmdSilenceSensitivity},
      {w.calls, {10, 215, 380, 315}, CmdOpenCallWindow},
  };
  for (const Control& c : controls) {
    EXPECT_EQ(c.view->frame, c.frame) << c.command;
    EXPECT_EQ(c.view->command, c.command);
  }
  EXPECT_EQ(w.connect->title.View(), "Connect");
  // No line is chosen, so the button shows its own title and not an entry's text.
  EXPECT_EQ(w.connect->Menu().SelectedItem(), -1);
  EXPECT_TRUE(w.startRecording->IsVisible());
  EXPECT_FALSE(w.stopRecording->IsVisible());
  EXPECT_EQ(w.startRecording->title.View(), "Start Recording");
  EXPECT_EQ(w.stopRecording->title.View(), "Stop Recording");

  // The fixed texts and the two separators.
  std::vector<std::pair<std::string, Rect>> labels, expectedLabels = {
      {"Recording Source:", {10, 52, 150, 68}}, {"Output Device:", {10, 82, 150, 98}},
      {"Rate:", {10, 112, 85, 128}},            {"Latency:", {10, 142, 85, 158}},
      {"Silence Sensitivity:", {10, 172, 150, 188}}};
  std::vector<Rect> separators;
  auto& root = static_cast<ContainerView&>(*w.root);
  for (size_t i = 0; i < root.ChildCount(); ++i) {
    View* child = root.Child(i);
    // A view's class is known by the address of its class object, which must match before the
    // static cast to the label type.
    if (child->viewClass == &ConstLabel::Class()) {
      auto* label = static_cast<ConstLabel*>(child);
      // The label's text is taken with its length, not up to a terminator.
      labels.emplace_back(std::string(reinterpret_cast<const char*>(label->Text()), label->TextLength()), child->frame);
    }
    if (child->viewClass == &Separator::Class()) separators.push_back(child->frame);
  }
  EXPECT_EQ(labels, expectedLabels);
  EXPECT_EQ(separators, (std::vector<Rect>{{10, 39, 380, 43}, {10, 201, 380, 205}}));

  EXPECT_EQ(Texts(w.rate->Menu()), (std::vector<std::string>{"5512 Hz (2.7KB/sec)", "6000 Hz (3KB/sec)",
                                                              "11025 Hz (5.3KB/sec)", "22050 Hz (10.7KB/sec)",
                                                              "44100 Hz (21.5KB/sec)"}));
  // The values are what reaches the settings; the texts above are for the user. Both lists must
  // keep the same order.
  EXPECT_EQ(Values(w.rate->Menu()), (std::vector<uint32_t>{5512, 6000, 11025, 22050, 44100}));
  EXPECT_EQ(Texts(w.latency->Menu()), (std::vector<std::string>{"80 ms", "125 ms", "250 ms", "500 ms", "1000 ms",
                                                                 "1500 ms", "2000 ms", "3000 ms", "4000 ms",
                                                                 "5000 ms"}));
  EXPECT_EQ(Values(w.latency->Menu()),
            (std::vector<uint32_t>{80, 125, 250, 500, 1000, 1500, 2000, 3000, 4000, 5000}));
  // Each level is shown as its plain number, so one list serves for the values and the texts.
  const std::vector<uint32_t> levels = {25, 50, 75, 100, 150, 200, 250, 300, 400, 500, 600, 1000, 2000, 4000};
  EXPECT_EQ(Values(w.silence->Menu()), levels);
  for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(w.silence->Menu().Item(i).text, std::to_string(levels[i]));

  // The devices: every input with its identifier, the first chosen; "Default" (0),
  // a separator and every output.
  SoundDeviceListPtr inputs = SoundListInputs();
  SoundDeviceListPtr outputs = SoundListOutputs();
  // Without this check, a missing list would be dereferenced below.
  ASSERT_TRUE(inputs && outputs) << "the disk driver has devices";
  ControlMenu& sources = w.recordingSource->Menu();
  ASSERT_EQ(sources.ItemCount(), inputs->count);
  for (uint32_t i = 0; i < inputs->count; ++i) {
    EXPECT_EQ(sources.Item(i).value, inputs->Entries()[i].identifier);
    // Device names carry their length in the first byte, so the text starts one byte further on.
    EXPECT_EQ(sources.Item(i).text, std::string(reinterpret_cast<const char*>(inputs->Entries()[i].name + 1),
                                                inputs->Entries()[i].name[0]));
  }
  EXPECT_EQ(sources.SelectedItem(), 0);
  EXPECT_TRUE(w.recordingSource->IsEnabled());
  ControlMenu& devices = w.outputDevice->Menu();
  // "Default" and the separator come first, so output i is item 2 + i. The inputs have no such
  // lines, and there item i is input i.
  ASSERT_EQ(devices.ItemCount(), 2 + outputs->count);
  EXPECT_EQ(devices.Item(0).text, "Default");
  EXPECT_EQ(devices.Item(0).value, 0u);
  EXPECT_TRUE(devices.Item(1).flags & MenuItemSeparator);
  for (uint32_t i = 0; i < outputs->count; ++i) EXPECT_EQ(devices.Item(2 + i).value, outputs->Entries()[i].identifier);
  EXPECT_EQ(devices.SelectedItem(), 0);
}

// SDL has no driver of this name, so opening the sound layer fails and both device lists are
// missing.
TEST(MainWindow, WithoutDevicesOnlyDefaultIsOffered) {
  testing::ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
  // Closes a layer that an earlier test may have left open on a working driver. The shutdown at
  // the end keeps this failed state from the next test.
  SoundShutdown();
  Application app;
  MainWindowScreen screen(app);
  ASSERT_FALSE(SoundListOutputs());
  EXPECT_EQ(Texts(screen.Main().outputDevice->Menu()), (std::vector<std::string>{"Default"}));
  EXPECT_EQ(screen.Main().recordingSource->title.View(), "(none)");
  // With no input to choose, the popup is disabled as well as labelled; the output popup keeps its
  // one entry.
  EXPECT_FALSE(screen.Main().recordingSource->IsEnabled());
  SoundShutdown();
}

TEST_F(MainWindowDevicesTest, PopupsShowTheSettings) {
  Application app;
  MainWindowScreen screen(app);
  MainWindow& w = screen.Main();
  // The item numbers are positions in the menus: a rate of 11025 is entry 2, a latency of 500 is
  // entry 3 and a silence of 100 is entry 3. The last case has values that are in none of the
  // lists.
  struct Case {
    uint32_t rate, latency, silence;
    int32_t rateItem, latencyItem, silenceItem;
    std::string rateTitle;
  } cases[] = {
      {11025, 500, 100, 2, 3, 3, "11025 Hz"},
      {44100, 80, 4000, 4, 0, 13, "44100 Hz"},
      // A settings file may hold any value: it shows as itself, no item chosen.
      {8000, 77, 1, -1, -1, -1, "8000 Hz"},
  };
  for (const Case& c : cases) {
    app.settings.rate = c.rate;
    app.settings.latency = c.latency;
    app.settings.silence = c.silence;
    // Writing to the settings changes nothing on screen; this call carries the values over to the
    // popups.
    SelectMainWindowSettings(app);
    EXPECT_EQ(w.rate->Menu().SelectedItem(), c.rateItem) << c.rate;
    EXPECT_EQ(w.latency->Menu().SelectedItem(), c.latencyItem) << c.latency;
    EXPECT_EQ(w.silence->Menu().SelectedItem(), c.silenceItem) << c.silence;
    if (c.rateItem < 0) {
      EXPECT_EQ(w.rate->title.View(), c.rateTitle);
      EXPECT_EQ(w.latency->title.View(), "77 ms");
    }
  }
  // A stored source beyond the devices there are selects the first.
  app.settings.recordingSource = 40;
  // This call also writes to the settings: the source 40 becomes 0 there, not just in the popup.
  SelectMainWindowSettings(app);
  EXPECT_EQ(w.recordingSource->Menu().SelectedItem(), 0);
  EXPECT_EQ(app.settings.recordingSource, 0);

  // Choosing a rate reaches the settings through the command.
  ASSERT_TRUE(Listed(w.rate).Choose(3));
  EXPECT_EQ(app.settings.rate, 22050u);
  ASSERT_TRUE(Listed(w.silence).Choose(5));
  EXPECT_EQ(app.settings.silence, 200u);
}

TEST(MainWindow, MainMenuAndTheCloseBoxQuitting) {
  // The file must be absent at the start, or its existence at the end would not prove that
  // quitting saved it.
  std::filesystem::remove(SettingsFile());
  Application app;
  MainWindowScreen screen(app);
  MainWindow& w = screen.Main();
  struct Line {
    std::string text;
    uint32_t command;
  };
  // The commands are written as numbers rather than by their constants, so a change to a
  // constant's value fails here.
  std::vector<Line> expected = {
      {"Address Book", 14},  {"Text Chat", 31},      {"Settings", 200}, {"Copy Address To Clipboard", 15},
      {"Show UPnP Journal", 232}, {"-", 0},           {"Send Sound File...", 28}, {"Send Clipboard", 27},
      {"-", 0},              {"About", 36},          {"-", 0},          {"Exit Tandrel", 42}};
  WindowMenuItems items;
  w.onWindowMenu(w, items, 0);
  ASSERT_EQ(items.items.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const WindowMenuItem& item = items.items[i];
    EXPECT_EQ(item.separator ? "-" : item.text, expected[i].text);
    EXPECT_EQ(item.command, expected[i].command);
    // Every line but a separator can be chosen.
    EXPECT_EQ(item.enabled, !item.separator);
  }

  // The close box quits and saves the settings.
  ShowMainWindow(app);
  screen.screen.Settle();
  // The flag belongs to the process, so one left set by an earlier test would make the check after
  // the click pass by itself.
  ClearLoopQuitFlag();
  // The rectangle is relative to the window, so the window's corner is added below to get the
  // screen point at the middle of the box.
  Rect box = FramePartRect(*w.platform, PartCloseBox);
  ASSERT_FALSE(RectIsEmpty(box));
  Point at{w.platform->windowRect.left + (box.left + box.right) / 2,
           w.platform->windowRect.top + (box.top + box.bottom) / 2};
  screen.screen.Click(at);
  EXPECT_TRUE(LoopQuitFlag());
  EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
  // Cleared again, as a set flag would reach the tests that follow.
  ClearLoopQuitFlag();
  std::filesystem::remove(SettingsFile());
}

TEST(MainWindow, ConnectPopupOffersActionsAndKeepsItsTitle) {
  testing::AlertCapture alerts;
  std::filesystem::remove(SettingsFile());
  Application app;
  MainWindowScreen screen(app);
  AppCreate(app);
  AddItem(app, "Ann", "127.0.0.1:1");
  AddItem(app, "Bob", "");
  // The items were inserted directly into the book, so the menu does not know them until it is
  // rebuilt.
  RebuildConnectMenu(app);
  PopupButton* connect = screen.Main().connect;
  ShowMainWindow(app);
  screen.screen.Settle();
  // Opens the popup as a press does, then takes the line.
  auto choose = [&](size_t line) {
    // The windows a line opens are centred over the main window: bring it back first.
    PlatformBringToFront(screen.Main().platform);
    screen.screen.Settle();
    // The point (60, 20) lies within the Connect button, which spans 10 to 160 across and 10 to 30
    // down.
    screen.screen.Click(screen.At(&screen.Main(), 60, 20));
    EXPECT_TRUE(connect->Menu().IsOpen());
    return Listed(connect).Choose(line);
  };
  EXPECT_EQ(Texts(connect->Menu()), (std::vector<std::string>{"Connect To...", "New Item...", "-", "Ann", "Bob"}));
  EXPECT_EQ(connect->Menu().Item(0).command, CmdConnectTo);
  EXPECT_EQ(connect->Menu().Item(1).command, CmdNewItem);
  EXPECT_EQ(connect->Menu().Item(4).command, CmdCallAddressBookEntry);
  EXPECT_EQ(connect->Menu().Item(4).value, 1u);

  // "New Item..." opens an editor, and the button goes on saying "Connect".
  ASSERT_TRUE(choose(1));
  EXPECT_EQ(app.windows.itemEditors.size(), 1u);
  // A chosen line acts and is not kept as the selection. If it were, the title would change and
  // the same line could not act twice.
  EXPECT_EQ(connect->Menu().SelectedItem(), -1);
  // The same line again acts again; an entry with an address is called at once.
  ASSERT_TRUE(choose(1));
  EXPECT_EQ(app.windows.itemEditors.size(), 2u);
  ASSERT_TRUE(choose(3));
  ASSERT_EQ(app.engine.calls.size(), 1u);
  EXPECT_EQ(screen.Main().calls->Rows().RowCount(), 1);
  EXPECT_EQ(connect->Menu().SelectedItem(), -1);

  // A call still dialling has no address to show: its error, and no window.
  EXPECT_THROW(HandleCommand(app, ViewNotice{.command = CmdCallGetInfo, .kind = NoticeContextChoice}), SError);
  EXPECT_EQ(CallWindowOf(*app.engine.calls[0]), nullptr);

  // The selection stays with its call when a call above it goes.
  ASSERT_TRUE(choose(3));
  ASSERT_EQ(screen.Main().calls->Rows().RowCount(), 2);
  // Taken as a pointer, since the index changes from 1 to 0 when the first call is closed.
  Call* second = app.engine.calls[1].get();
  screen.Main().calls->SelectRow(1);
  CloseCall(app, app.engine.calls[0].get());
  EXPECT_EQ(screen.Main().calls->Rows().RowCount(), 1);
  // The selected call has moved up from row 1 to row 0, and the selection went with it. It becomes
  // -1 when no row is left.
  EXPECT_EQ(screen.Main().calls->SelectedRow(), 0);
  CloseCall(app, second);
  EXPECT_EQ(screen.Main().calls->Rows().RowCount(), 0);
  EXPECT_EQ(screen.Main().calls->SelectedRow(), -1);
}

// A connected call from this application to a listener of its own.
class ConnectedCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = testing::StartLoopbackListener(listener);
    ASSERT_NE(port, 0);
    listener.settings.ring = 0;
    app.settings.ring = 0;
    // An empty login with the guest key places a guest call, so the listener needs no entry in its
    // address book.
    PlaceCall(app, "", testing::LoopbackTarget(port), "", GuestKey);
    ASSERT_TRUE(PumpUntil([&] {
      // Waits for the caller to be ready and for the listener merely to have a call; the tests
      // work on the caller's side.
      return !app.engine.calls.empty() && CallIsReady(*app.engine.calls[0]) && !listener.engine.calls.empty();
    }));
  }
  // An opener set by a test refers to that test's local variables. Removing it here works even
  // when a failed assertion ends the test early.
  void TearDown() override { SetContextMenuOpener(nullptr); }

  Call& First() { return *app.engine.calls[0]; }
  // The list starts at y = 215 and rows are 18 high, so adding 9 hits the middle: row 0 is at 224,
  // row 3 at 278, still inside the list.
  Point RowPoint(int32_t row) { return screen.At(&screen.Main(), 40, 215 + 9 + 18 * row); }

  testing::AlertCapture alerts;
  Application listener;
  Application app;
  // Declared after app and so destroyed before it: its destructor goes through app's calls to
  // close their windows.
  MainWindowScreen screen{app};
  uint16_t port = 0;
};

TEST_F(ConnectedCallTest, CallsListOpensCallWindowsAndOffersItsContextMenu) {
  ShowMainWindow(app);
  screen.screen.Settle();
  EXPECT_EQ(screen.Main().calls->Rows().RowCount(), 1);
  std::vector<ContextMenuItem> offered;
  ContextMenuDone choose;
  // Keeps the callback instead of answering at once, so the test can look at the entries first and
  // then make its choice.
  SetContextMenuOpener([&](std::unique_ptr<ContextMenu> menu, Point, ContextMenuDone done) {
    offered = menu->items;
    choose = std::move(done);
  });

  // Away from the rows both entries are there, dimmed.
  screen.screen.Click(RowPoint(3), 2);
  // The one call is in row 0, so a click at row 3 is on the list but on no call.
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered[0].text, "Get Info");
  EXPECT_EQ(offered[0].command, CmdCallGetInfo);
  EXPECT_TRUE(offered[1].separator);
  EXPECT_EQ(offered[2].text, "Disconnect");
  EXPECT_EQ(offered[2].command, CmdCallDisconnect);
  EXPECT_FALSE(offered[0].enabled || offered[2].enabled);

  // On a row: "Get Info" opens the call window once; opening again raises it.
  screen.screen.Click(RowPoint(0), 2);
  ASSERT_TRUE(offered[0].enabled && offered[2].enabled);
  // Answers the menu that the last click opened; the number is the entry's position, and the
  // separator counts.
  choose(0);
  CallWindow* window = CallWindowOf(First());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->platform->title, "Info: " + std::string(First().name.View()));
  // A double-click is two presses whose last argument, the click count, goes from 1 to 2.
  screen.screen.Press(RowPoint(0), 1, 0, 1);
  screen.screen.Release(RowPoint(0));
  screen.screen.Press(RowPoint(0), 1, 0, 2);
  screen.screen.Release(RowPoint(0));
  // The same pointer means that the open window was raised and no second one made for the call.
  EXPECT_EQ(CallWindowOf(First()), window);
  // Closed, a double-click opens it again.
  CloseCallWindow(First());
  screen.screen.Press(RowPoint(0), 1, 0, 1);
  screen.screen.Release(RowPoint(0));
  screen.screen.Press(RowPoint(0), 1, 0, 2);
  screen.screen.Release(RowPoint(0));
  ASSERT_NE(CallWindowOf(First()), nullptr);
  EXPECT_TRUE(CallWindowOf(First())->platform->visible);

  // "Disconnect" ends the call and its row goes.
  screen.screen.Click(RowPoint(0), 2);
  // Entry 2 is "Disconnect", as the separator takes position 1.
  choose(2);
  EXPECT_TRUE(app.engine.calls.empty());
  EXPECT_EQ(screen.Main().calls->Rows().RowCount(), 0);
}

TEST(GlobalShortcuts, ActInEveryWindowAlsoWithAFocusedTextField) {
  std::filesystem::remove(SettingsFile());
  Application app;
  MainWindowScreen screen(app);
  AppCreate(app);
  app.settings.port = 0;
  app.settings.upnpOfferAnswered = true;
  AppStart(app);
  // Starting the application installs the whole table of shortcuts.
  ASSERT_EQ(AppShortcuts().size(), std::size(GlobalShortcuts));

  // A window that the application knows nothing about, so a shortcut that works here does not
  // depend on one of its own windows.
  WindowOwner<> other = CreateWindow<>({0, 0, 300, 100}, WindowCloseBox | 0x10, "Other");
  auto* root = CreateView<ContainerView>(other.get(), {0, 0, 300, 100}, OptionVisible);
  TextField* field = CreateTextField(root, {10, 10, 290, 36}, OptionVisible, 0, 0, 0);
  root->SetFocusChild(field);
  screen.screen.Settle();
  // Both are asserted, as the keys below test nothing unless they would otherwise reach the text
  // field.
  ASSERT_EQ(screen.screen.Focused(), other->platform->backendId);
  ASSERT_TRUE(field->IsFocused());

  const uint32_t command = ModControl | ModControlOrCommand;
  ClearLoopQuitFlag();
  screen.screen.KeyDown(KeyA + ('q' - 'a'), 'q', command);
  EXPECT_TRUE(LoopQuitFlag()) << "Command+Q quits";
  // Quitting also saves: the file was removed at the start of the test.
  EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
  ClearLoopQuitFlag();

  std::vector<uint32_t> seen;
  // Replaces the application's handler with one that just records. The commands are not carried
  // out, so no dialog opens and takes the focus from the field.
  SetAppCommandHandler([&](const ViewNotice& notice) {
    if (notice.command) seen.push_back(notice.command);
  });
  for (char key : {'k', 'b', 'h', 'f'}) screen.screen.KeyDown(static_cast<uint16_t>(KeyA + (key - 'a')), key, command);
  EXPECT_EQ(seen, (std::vector<uint32_t>{CmdConnectTo, CmdShowAddressBook, CmdShowChat, CmdSendSoundFile}));
  EXPECT_TRUE(field->IsEmpty()) << "the field saw none of them";
  // Without the Command bit the letters are the field's.
  screen.screen.KeyDown(KeyA + ('k' - 'a'), 'k');
  // Still four commands: without the modifiers the letter went to the field, which is no longer
  // empty.
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_FALSE(field->IsEmpty());
  other.reset();
  std::filesystem::remove(SettingsFile());
}

// Two applications in turn stand for a restart, and the settings file is all that passes between
// them. The address book and chat are plain windows made here, so their places are stored and
// restored by the test itself.
TEST(WindowPlaces, FramesSurviveASaveAndARestart) {
  std::filesystem::remove(SettingsFile());
  const uint32_t style = WindowCloseBox | PlaceCentred;
  Rect bookFrame, chatFrame;
  {
    Application first;
    MainWindowScreen screen(first);
    WindowOwner<> book = CreateWindow<>({0, 0, 290, 200}, style, "Tandrel Address Book");
    WindowOwner<> chat = CreateWindow<>({0, 0, 344, 268}, style, "Tandrel Chat");
    SetWindowFrame(first.windows.main.get(), {100, 120, 490, 446}, PlaceInside);
    SetWindowFrame(book.get(), {600, 300, 900, 560}, PlaceInside);
    SetWindowFrame(chat.get(), {40, 500, 400, 780}, PlaceInside);
    // Read back instead of assuming the frame asked for, since placing a window inside the screen
    // may move it.
    bookFrame = PlatformGetFrame(book->platform);
    chatFrame = PlatformGetFrame(chat->platform);
    StoreWindowPlace(book.get(), first.settings.addressBookFrame);
    StoreWindowPlace(chat.get(), first.settings.chatFrame);
    // Saving takes the main window's frame itself.
    SaveSettings(first);
  }
  Application second;
  MainWindowScreen screen(second);
  WindowOwner<> book = CreateWindow<>({0, 0, 290, 200}, style, "Tandrel Address Book");
  WindowOwner<> chat = CreateWindow<>({0, 0, 344, 268}, style, "Tandrel Chat");
  // Where the new window was put before any restore; used below to show that a skipped restore
  // leaves it there.
  const Rect placedChat = PlatformGetFrame(chat->platform);
  // Loading only fills the settings; the windows move with the restore calls that follow.
  LoadSettings(second);
  RestoreWindowPlaces(second);
  RestoreWindowPlace(book.get(), second.settings.addressBookFrame, false);
  RestoreWindowPlace(chat.get(), second.settings.chatFrame, false);
  EXPECT_EQ(PlatformGetFrame(second.windows.main->platform), (Rect{100, 120, 490, 446}));
  EXPECT_EQ(PlatformGetFrame(book->platform), bookFrame);
  EXPECT_EQ(PlatformGetFrame(chat->platform), chatFrame);

  // The main window only moves; a stored top of 0 leaves a window where it was put.
  SetWindowFrame(chat.get(), placedChat, PlaceInside);
  // This frame is 60 by 40, but the window stays 390 by 326: only the corner is used, so 200, 50
  // gives 590, 376.
  second.settings.mainFrame = {200, 50, 260, 90};
  RestoreWindowPlaces(second);
  // The left edge is 10 and the top 0. A top of 0 counts as no stored place, so the other numbers
  // are ignored too.
  RestoreWindowPlace(chat.get(), {10, 0, 300, 200}, false);
  EXPECT_EQ(PlatformGetFrame(second.windows.main->platform), (Rect{200, 50, 590, 376}));
  EXPECT_EQ(PlatformGetFrame(chat->platform), placedChat);
  second.settings.mainFrame.top = 0;
  RestoreWindowPlaces(second);
  // The left edge in the settings is still 200 and just the top was cleared, so the window stays
  // where the last restore put it.
  EXPECT_EQ(PlatformGetFrame(second.windows.main->platform), (Rect{200, 50, 590, 376}));
  // Without the windows, a save keeps the places it was given.
  StoreWindowPlaces(second);
  // This application has no address book window of its own, so storing must leave the loaded frame
  // as it was.
  EXPECT_EQ(second.settings.addressBookFrame.left, bookFrame.left);
  std::filesystem::remove(SettingsFile());
}

}  // namespace
}  // namespace tandrel
