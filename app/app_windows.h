// The application's windows and what their views show meanwhile: the one place the
// window layer fills. The windows are made at start-up and live until the process
// ends; a closed window is made again when it is next shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/address_book_commands.h"

namespace tandrel {

struct Window;
struct Appearance;
struct Alert;

struct AppWindows {
  AppWindows();
  ~AppWindows();
  AppWindows(const AppWindows&) = delete;
  AppWindows& operator=(const AppWindows&) = delete;

  // The windows; none is made before the window layer is up.
  Window* main = nullptr;
  Window* settings = nullptr;
  Window* addressBook = nullptr;
  Window* connectDialog = nullptr;
  Window* chat = nullptr;
  Window* journal = nullptr;
  Window* sending = nullptr;
  Window* fileChooser = nullptr;
  Alert* about = nullptr;
  Appearance* appearance = nullptr;  // the chosen one; the appearance layer owns it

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
