// The main window: the Connect popup, the recording buttons and the status light, the
// device and voice popups, and the list of calls. Its window menu is the program's
// main menu, and the space bar records in it whatever control has the focus.
// Without a screen there is no main window, and every operation here does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "app/address_book.h"
#include "ui/controls/popup_button.h"
#include "ui/controls/push_button.h"
#include "ui/text/list_view.h"
#include "ui/view/window.h"

namespace tandrel {

struct Application;
struct Call;
class StatusLight;

constexpr int32_t MainWindowWidth = 390;
constexpr int32_t MainWindowHeight = 326;
// Where a call's name starts in its row of the calls list.
constexpr int32_t CallRowTextInset = 10;

struct MainWindow : Window {
  Application* app = nullptr;
  PopupButton* connect = nullptr;
  PushButton* startRecording = nullptr;
  PushButton* stopRecording = nullptr;  // in the same place, shown while recording
  StatusLight* light = nullptr;
  PopupButton* recordingSource = nullptr;
  PopupButton* outputDevice = nullptr;
  PopupButton* rate = nullptr;
  PopupButton* latency = nullptr;
  PopupButton* silence = nullptr;
  ListView* calls = nullptr;
  // The space bar: down and not yet up, and when it went down.
  bool spaceHeld = false;
  uint32_t spaceDownTime = 0;
};

// The main window of the running program, or null without a screen.
MainWindow* TheMainWindow(const Application& app);

// Makes the main window (hidden) with its device popups filled, and keeps it in the
// application; nothing without a screen.
void CreateMainWindow(Application& app);
// Selects the items of the Recording Source, Rate, Latency and Silence Sensitivity
// popups that the settings name. A value no item has is shown as its own text.
void SelectMainWindowSettings(Application& app);
// Shows the main window in front, or hides it.
void ShowMainWindow(Application& app);
void HideMainWindow(Application& app);

// The main menu (the main window's window menu), in its order.
WindowMenuItems MainMenuItems();

// The recording state as the window shows it: the status light (1, 2 or 4) and which
// of "Start Recording" and "Stop Recording" holds their place.
void SetStatusLight(Application& app, uint8_t state);
void ShowRecordingButtons(Application& app, bool recording);
// Whether a tap of the space bar would start recording: "Start Recording" is shown
// (without a window: nothing is being captured).
bool StartRecordingShown(const Application& app);

// The space bar's rule, for the window's key events: a tap toggles recording, a hold
// longer than SpaceHoldMs records only while it is held. Times are ms ticks.
void MainWindowSpaceDown(Application& app, bool repeat, uint32_t time);
void MainWindowSpaceUp(Application& app, uint32_t time);

// The calls list follows the calls: calls added at the end, the call that was at a
// row removed (the selection stays with its call), or a call's new name.
void CallsListChanged(Application& app);
void CallRemovedFromList(Application& app, size_t row);
void RepaintCallRow(Application& app, const Call& call);

// Refills the Connect popup from its lines.
void FillConnectPopup(Application& app, const std::vector<ConnectMenuLine>& lines);

}  // namespace tandrel
