// The one Application record: every setting, every open window and the program's
// own objects (listening socket, capture, port mapper), with their defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/address_book.h"
#include "app/address_book_commands.h"
#include "base/file_item.h"
#include "base/memory.h"
#include "base/pstring.h"
#include "net/async_socket.h"
#include "net/port_mapper.h"
#include "sound/sound_input.h"
#include "sound/sound_output.h"

namespace tandrel {

struct Window;
struct Appearance;
struct Alert;
struct Call;

// What is kept while a sound is being sent to the calls.
struct SoundSendingState {
  // The sending window is up, so a sound is being sent; the window shows the sound's
  // name, its size and the progress position of end.
  bool active = false;
  bool windowShown = false;
  PString soundName;
  PString sizeText;
  OwnedFile file;  // the file being sent, or none
  MemBlock clipboardCopy;                             // or the pasted sound's image
  size_t clipboardLength = 0;
  OwnedOutput output;  // plays it here and paces the sending
  uint32_t position = 0;  // byte offsets of the sample data in the file or the image
  uint32_t end = 0;
  uint32_t chunkSize = 0;
  uint32_t encoding = 0;  // SoundEncoding of the samples
  uint32_t rate = 0;
};

// A window's frame in screen coordinates, as the settings file keeps it.
struct WindowFrame {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
};

struct Application {
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Window* mainWindow = nullptr;
  // The live calls, in list order; CloseCall removes and destroys one.
  std::vector<std::unique_ptr<Call>> calls;
  Window* settingsWindow = nullptr;
  Window* addressBookWindow = nullptr;
  Window* connectDialog = nullptr;
  Window* chatWindow = nullptr;
  Window* journalWindow = nullptr;
  // The UPnP journal's text, every line the port mapper has written (each ends in a
  // carriage return). Empty until the first line arrives.
  std::string journal;
  OwnedInput capture;
  MemBlock captureWorkBuffer;
  uint32_t captureWorkSize = 0;
  OwnedSocket listeningSocket;
  OwnedPortMapper portMapper;  // StartPortMapping replaces it
  // Grows by one per accepted connection; starts at a random value (start-up).
  uint32_t connectionCounter = 0;

  uint32_t port = 10200;
  uint32_t rate = 11025;
  uint32_t latency = 500;
  uint32_t silence = 100;
  uint8_t ring = 1;  // 0 none, 1 "Telephone", 2 "Cowbell"
  PString name = PString::From("unnamed");
  bool gest = true;
  bool tkon = false;
  bool keyWasDown = false;
  bool vovr = false;
  bool upnp = false;
  bool upnpOfferAnswered = false;
  bool noLanWarning = false;
  bool shid = false;
  bool arec = false;
  bool r44d = false;
  uint16_t tkeyCode = 0;
  uint32_t tkeyModifiers = 0;
  Appearance* appearance = nullptr;
  Window* sendingWindow = nullptr;
  Window* fileChooser = nullptr;
  SoundSendingState sending;
  // Chat and sound sending: the chat window's transcript and input field, as the
  // window will show them; the device of the Output Device popup (0: the default).
  std::string chatTranscript;
  std::string chatInput;
  uint32_t outputDevice = 0;
  Alert* aboutAlert = nullptr;

  AddressBook addressBook;
  // The selected item of the Recording Source popup.
  uint16_t recordingSource = 0;

  // Voice path and address book commands (app/voice_path.h,
  // app/address_book_commands.h): what the main window shows of recording (the status
  // light, 1 2 or 4, and whether "Start Recording" or "Stop Recording" holds their
  // shared place), the space bar's tap-or-hold state, the Connect popup's lines, the
  // open item editors and the open Connect dialog's fields.
  uint8_t statusLight = 1;
  bool startRecordingShown = true;
  bool spaceHeld = false;
  uint32_t spaceDownTime = 0;
  std::vector<ConnectMenuLine> connectMenu;
  std::vector<std::unique_ptr<ItemEditor>> itemEditors;
  std::unique_ptr<ConnectDialogFields> connectDialogFields;

  // The frames of the main, address book and chat windows as last stored; the windows
  // take them when they are made, and saving writes their current frames.
  WindowFrame mainFrame;
  WindowFrame addressBookFrame;
  WindowFrame chatFrame;

  // Set by RequestQuit; the loop then ends after the current message.
  bool quitting = false;
  // Run by RequestQuit: saves the settings, then stops the loop.
  void (*quitHandler)(Application& app) = nullptr;
};

}  // namespace tandrel
