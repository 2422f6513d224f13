// The application's windows and what their views show meanwhile: the one place the
// window layer fills. The windows are made at start-up and live until the process
// ends; a closed window is made again when it is next shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/address_book_commands.h"
#include "ui/window/window_life.h"

namespace tandrel {

struct Appearance;
struct Alert;

struct AppWindows {
  AppWindows();
  ~AppWindows();
  AppWindows(const AppWindows&) = delete;
  AppWindows& operator=(const AppWindows&) = delete;

  // The windows, each owned here (a call's own window is the call's); none is made
  // before the window layer is up.
  WindowOwner<> main;
  WindowOwner<> settings;    // the settings window (SettingsWindow) while open
  WindowOwner<> nameDialog;  // the name dialog (NameDialog), up at start-up until a name is given
  WindowOwner<> addressBook;
  WindowOwner<> connectDialog;
  WindowOwner<> chat;
  WindowOwner<> journal;
  WindowOwner<> sending;
  WindowOwner<> fileChooser;
  // Borrowed: an alert closes itself when answered, and the appearance layer owns the
  // chosen appearance.
  Alert* about = nullptr;
  Appearance* appearance = nullptr;

  // What the windows show. The UPnP journal's text, every line the port mapper has
  // written (each ends in a carriage return); the chat window's transcript and input
  // field.
  std::string journalText;
  std::string chatTranscript;
  std::string chatInput;
  // The main window: the status light (1, 2 or 4), whether "Start Recording" or "Stop
  // Recording" holds their shared place, the space bar's tap-or-hold state and the
  // Connect popup's lines.
  uint8_t statusLight = 1;
  bool startRecordingShown = true;
  bool spaceHeld = false;
  uint32_t spaceDownTime = 0;
  std::vector<ConnectMenuLine> connectMenu;
  // The open item editors and the open Connect dialog's fields.
  std::vector<std::unique_ptr<ItemEditor>> itemEditors;
  std::unique_ptr<ConnectDialogFields> connectDialogFields;
};

}  // namespace tandrel
