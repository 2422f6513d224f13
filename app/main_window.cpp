#include "app/main_window.h"

#include <string>

#include "app/app_core.h"
#include "app/application.h"
#include "app/call.h"
#include "app/commands.h"
#include "app/dialog_window.h"
#include "app/status_light.h"
#include "app/voice_path.h"
#include "sound/sound_devices.h"
#include "ui/controls/label.h"
#include "ui/controls/separator.h"
#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/draw/text_layout.h"
#include "ui/look/control_look.h"
#include "ui/view/container_view.h"
#include "ui/view/key_codes.h"
#include "ui/window/platform_window.h"
#include "ui/window/window_life.h"

namespace tandrel {

namespace {

// The title's two leading bytes ask the program's own title bar for its plain look.
const std::string MainWindowTitle = std::string("\x10\x20", 2) + "Tandrel";

constexpr uint32_t RateValues[] = {5512, 6000, 11025, 22050, 44100};
constexpr const char* RateTexts[] = {"5512 Hz (2.7KB/sec)", "6000 Hz (3KB/sec)", "11025 Hz (5.3KB/sec)",
                                     "22050 Hz (10.7KB/sec)", "44100 Hz (21.5KB/sec)"};
constexpr uint32_t LatencyValues[] = {80, 125, 250, 500, 1000, 1500, 2000, 3000, 4000, 5000};
constexpr uint32_t SilenceValues[] = {25, 50, 75, 100, 150, 200, 250, 300, 400, 500, 600, 1000, 2000, 4000};

void AddItem(PopupButton* popup, std::string text, uint32_t value, uint32_t command = 0) {
  ControlMenuItem item;
  item.text = std::move(text);
  item.value = value;
  item.command = command;
  popup->Menu().AddItem(item);
}

void FillRecordingSources(PopupButton* popup) {
  SoundDeviceListPtr inputs = SoundListInputs();
  if (!inputs || inputs->count == 0) {
    // Nothing to record from: the button says so and cannot be opened.
    popup->title = PString::From("(none)");
    SetEnabled(popup, false);
    return;
  }
  for (uint32_t i = 0; i < inputs->count; ++i) {
    const SoundDeviceEntry& entry = inputs->Entries()[i];
    AddItem(popup, std::string(reinterpret_cast<const char*>(entry.name + 1), entry.name[0]), entry.identifier);
  }
  popup->Menu().SelectItem(0);
}

void FillOutputDevices(PopupButton* popup) {
  AddItem(popup, "Default", 0);
  popup->Menu().SelectItem(0);
  SoundDeviceListPtr outputs = SoundListOutputs();
  if (!outputs || outputs->count == 0) return;
  popup->Menu().AddSeparator();
  for (uint32_t i = 0; i < outputs->count; ++i) {
    const SoundDeviceEntry& entry = outputs->Entries()[i];
    AddItem(popup, std::string(reinterpret_cast<const char*>(entry.name + 1), entry.name[0]), entry.identifier);
  }
}

// Selects the item of that value; a value the menu lacks (a settings file may hold
// any) shows as its own text, with no item selected.
void SelectValue(PopupButton* popup, uint32_t value, const std::string& shown) {
  ControlMenu& menu = popup->Menu();
  int32_t found = -1;
  for (size_t i = 0; i < menu.ItemCount() && found < 0; ++i)
    if (!(menu.Item(i).flags & MenuItemSeparator) && menu.Item(i).value == value) found = static_cast<int32_t>(i);
  menu.SelectItem(found);
  popup->title = PString::From(shown);
  InvalidateWholeView(popup);
}

void DrawCallRow(Application& app, Canvas& canvas, const Rect& face, int32_t row, uint32_t state) {
  if (row < 0 || static_cast<size_t>(row) >= app.engine.calls.size()) return;
  const PString& name = app.engine.calls[static_cast<size_t>(row)]->name;
  CanvasSetColour(&canvas, ListRowTextColour(state));
  Rect text{face.left + CallRowTextInset, face.top, face.right - 4, face.bottom};
  DrawTextTruncated(&canvas, 0u, text, name.Ref() + 1, name.Length(), TextAlignMiddle);
}

bool FillCallsContextMenu(ContextMenu& menu, int32_t row) {
  const bool onRow = row >= 0;
  menu.Add("Get Info", CmdCallGetInfo, onRow);
  menu.AddSeparator();
  menu.Add("Disconnect", CmdCallDisconnect, onRow);
  return true;
}

void SendCommand(MainWindow& window, uint32_t command) {
  ViewNotice notice;
  notice.window = &window;
  notice.view = &window;
  notice.senderId = command;
  notice.command = command;
  notice.kind = NoticeAction;
  DeliverNotice(window, notice);
}

void ToggleRecording(Application& app) {
  if (MainWindow* window = TheMainWindow(app))
    SendCommand(*window, StartRecordingShown(app) ? CmdStartRecording : CmdStopRecording);
}

bool IsSpace(const KeyEvent& key) { return key.character == ' ' || (key.character == 0 && key.keyCode == KeySpace); }

// The space bar is the window's own before any control sees it: it records.
void MainWindowEvent(Window& window, PlatformWindow& platform, const ViewEvent& event) {
  auto& main = static_cast<MainWindow&>(window);
  const bool plainKey = !(event.key.modifiers & (ModControl | ModAlt | ModCommand | ModControlOrCommand));
  if (main.app && plainKey && IsSpace(event.key)) {
    if (event.kind == EventKeyDown || event.kind == EventKeyRepeat) {
      MainWindowSpaceDown(*main.app, event.kind == EventKeyRepeat || (event.key.modifiers & ModAutoRepeat),
                          event.key.time);
      return;
    }
    if (event.kind == EventKeyUp) {
      MainWindowSpaceUp(*main.app, event.key.time);
      return;
    }
  }
  DefaultWindowEvent(window, platform, event);
}

void HandleMainWindowNotice(MainWindow& window, const ViewNotice& notice) {
  // The Connect popup only offers actions: it keeps showing its title.
  if (notice.view == window.connect && window.connect) {
    window.connect->Menu().SelectItem(-1);
    InvalidateWholeView(window.connect);
  }
  if (window.app) HandleCommand(*window.app, notice);
}

void BuildControls(MainWindow& w, Application& app) {
  ViewOwner* root = CreateView<ContainerView>(&w, {0, 0, MainWindowWidth, MainWindowHeight}, OptionVisible)->AsOwner();
  w.connect = CreatePopupButton(root, {10, 10, 160, 30}, OptionVisible, 0, MenuStyleSelection);
  w.connect->title = PString::From("Connect");
  w.startRecording = CreateTitledButton(root, {190, 10, 340, 30}, OptionVisible, CmdStartRecording, "Start Recording");
  w.stopRecording = CreateTitledButton(root, {190, 10, 340, 30}, 0, CmdStopRecording, "Stop Recording");
  w.light = CreateStatusLight(root, {353, 12, 369, 28}, OptionVisible, StatusLightOff);
  CreateSeparator(root, {10, 39, 380, 43}, OptionVisible);

  CreateFixedLabel(root, {10, 52, 150, 68}, "Recording Source:");
  w.recordingSource = CreatePopupButton(root, {160, 50, 380, 70}, OptionVisible, CmdRecordingSource, 0);
  FillRecordingSources(w.recordingSource);
  CreateFixedLabel(root, {10, 82, 150, 98}, "Output Device:");
  w.outputDevice = CreatePopupButton(root, {160, 80, 380, 100}, OptionVisible, CmdOutputDevice, 0);
  FillOutputDevices(w.outputDevice);

  CreateFixedLabel(root, {10, 112, 85, 128}, "Rate:");
  w.rate = CreatePopupButton(root, {160, 110, 380, 130}, OptionVisible, CmdRate, 0);
  for (size_t i = 0; i < std::size(RateValues); ++i) AddItem(w.rate, RateTexts[i], RateValues[i]);
  CreateFixedLabel(root, {10, 142, 85, 158}, "Latency:");
  w.latency = CreatePopupButton(root, {160, 140, 270, 160}, OptionVisible, CmdLatency, 0);
  for (uint32_t ms : LatencyValues) AddItem(w.latency, std::to_string(ms) + " ms", ms);
  CreateFixedLabel(root, {10, 172, 150, 188}, "Silence Sensitivity:");
  w.silence = CreatePopupButton(root, {160, 170, 270, 190}, OptionVisible, CmdSilenceSensitivity, 0);
  for (uint32_t level : SilenceValues) AddItem(w.silence, std::to_string(level), level);
  CreateSeparator(root, {10, 201, 380, 205}, OptionVisible);

  w.calls = CreateListView(root, {10, 215, 380, 315}, OptionVisible, CmdOpenCallWindow, ScrollerVerticalBar, 18,
                           RowSingleSelection | RowDoubleClickOpens | RowContextClicks);
  Application* owner = &app;
  w.calls->onDrawRow = [owner](Canvas& canvas, const Rect& face, int32_t row, uint32_t state) {
    DrawCallRow(*owner, canvas, face, row, state);
  };
  w.calls->onContextMenu = [](ListView&, ContextMenu& menu, int32_t row, uint32_t) {
    return FillCallsContextMenu(menu, row);
  };
  w.calls->SetRowCount(static_cast<int32_t>(app.engine.calls.size()));
}

}  // namespace

MainWindow* TheMainWindow(const Application& app) {
  MainWindow* window = app.windows.main.get();
  return window && LiveWindows().Contains(window) ? window : nullptr;
}

WindowMenuItems MainMenuItems() {
  WindowMenuItems menu;
  menu.Add("Address Book", CmdShowAddressBook);
  menu.Add("Text Chat", CmdShowChat);
  menu.Add("Settings", CmdSettings);
  menu.Add("Copy Address To Clipboard", CmdCopyAddress);
  menu.Add("Show UPnP Journal", CmdShowUpnpJournal);
  menu.AddSeparator();
  menu.Add("Send Sound File...", CmdSendSoundFile);
  menu.Add("Send Clipboard", CmdSendClipboard);
  menu.AddSeparator();
  menu.Add("About", CmdAbout);
  menu.AddSeparator();
  menu.Add("Exit Tandrel", CmdExit);
  return menu;
}

void CreateMainWindow(Application& app) {
  if (!WindowLayerStarted()) return;
  WindowOwner<MainWindow> window = CreateWindow<MainWindow>({0, 0, MainWindowWidth, MainWindowHeight},
                                                            WindowCloseBox | WindowMenuBox | PlaceCentred,
                                                            MainWindowTitle, MainWindowEvent);
  MainWindow& w = *window;
  w.app = &app;
  w.closeCommand = CmdExit;
  w.onWindowMenu = [](Window&, WindowMenuItems& items, uint32_t) { items = MainMenuItems(); };
  w.commandHandler = [](Window& from, const ViewNotice& notice) {
    HandleMainWindowNotice(static_cast<MainWindow&>(from), notice);
  };
  BuildControls(w, app);
  app.windows.main = std::move(window);
}

void SelectMainWindowSettings(Application& app) {
  MainWindow* w = TheMainWindow(app);
  if (!w) return;
  const AppSettings& s = app.settings;
  SelectValue(w->rate, s.rate, std::to_string(s.rate) + " Hz");
  SelectValue(w->latency, s.latency, std::to_string(s.latency) + " ms");
  SelectValue(w->silence, s.silence, std::to_string(s.silence));
  ControlMenu& sources = w->recordingSource->Menu();
  if (sources.ItemCount() > 0) {
    // A stored source beyond the devices there are now takes the first one.
    if (s.recordingSource >= sources.ItemCount()) app.settings.recordingSource = 0;
    sources.SelectItem(app.settings.recordingSource);
    InvalidateWholeView(w->recordingSource);
  }
}

void ShowMainWindow(Application& app) {
  if (MainWindow* w = TheMainWindow(app)) PlatformShow(w->platform);
}

void HideMainWindow(Application& app) {
  if (MainWindow* w = TheMainWindow(app)) PlatformHide(w->platform);
}

void SetStatusLight(Application& app, uint8_t state) {
  if (MainWindow* w = TheMainWindow(app)) w->light->SetState(state);
}

void ShowRecordingButtons(Application& app, bool recording) {
  MainWindow* w = TheMainWindow(app);
  if (!w) return;
  SetVisible(w->startRecording, !recording);
  SetVisible(w->stopRecording, recording);
}

bool StartRecordingShown(const Application& app) {
  if (MainWindow* w = TheMainWindow(app)) return w->startRecording->IsVisible();
  return !app.engine.capture;
}

void MainWindowSpaceDown(Application& app, bool repeat, uint32_t time) {
  MainWindow* w = TheMainWindow(app);
  if (!w || repeat) return;
  w->spaceHeld = true;
  w->spaceDownTime = time;
  ToggleRecording(app);
}

void MainWindowSpaceUp(Application& app, uint32_t time) {
  MainWindow* w = TheMainWindow(app);
  if (!w || !w->spaceHeld) return;
  w->spaceHeld = false;
  if (time - w->spaceDownTime > SpaceHoldMs) ToggleRecording(app);
}

void CallsListChanged(Application& app) {
  MainWindow* w = TheMainWindow(app);
  if (!w) return;
  w->calls->SetRowCount(static_cast<int32_t>(app.engine.calls.size()));
  InvalidateWholeView(w->calls);
}

void CallRemovedFromList(Application& app, size_t row) {
  MainWindow* w = TheMainWindow(app);
  if (!w) return;
  if (row < static_cast<size_t>(w->calls->Rows().RowCount())) w->calls->DeleteRows(static_cast<int32_t>(row), 1);
  InvalidateWholeView(w->calls);
}

void RepaintCallRow(Application& app, const Call& call) {
  MainWindow* w = TheMainWindow(app);
  if (!w) return;
  for (size_t row = 0; row < app.engine.calls.size(); ++row)
    if (app.engine.calls[row].get() == &call) w->calls->RepaintRow(static_cast<int32_t>(row));
}

void FillConnectPopup(Application& app, const std::vector<ConnectMenuLine>& lines) {
  MainWindow* w = TheMainWindow(app);
  if (!w) return;
  ControlMenu& menu = w->connect->Menu();
  menu.RemoveAllItems();
  for (const ConnectMenuLine& line : lines) {
    if (line.separator) {
      menu.AddSeparator();
      continue;
    }
    ControlMenuItem item;
    item.text.assign(line.text.Chars(), line.text.Length());
    item.command = line.command;
    item.value = static_cast<uint32_t>(line.value);
    if (!line.enabled) item.flags |= MenuItemDisabled;
    menu.AddItem(item);
  }
  menu.SelectItem(-1);
  InvalidateWholeView(w->connect);
}

}  // namespace tandrel
