// The application's live engine objects: the calls, the capture and the buffer its
// blocks are coded in, the listening socket, the port mapper and the sound being
// sent. Each is held through its owner, so dropping the engine closes them all, the
// calls first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/file_item.h"
#include "base/memory.h"
#include "base/pstring.h"
#include "net/async_socket.h"
#include "net/port_mapper.h"
#include "sound/sound_input.h"
#include "sound/sound_output.h"

namespace tandrel {

struct Call;

// What is kept while a sound is being sent to the calls.
struct SoundSendingState {
  // The sending window is up, so a sound is being sent; the window shows the sound's
  // name, its size and the progress position of end.
  bool active = false;
  bool windowShown = false;
  PString soundName;
  PString sizeText;
  OwnedFile file;            // the file being sent, or none
  SizedBlock clipboardCopy;  // or the pasted sound's image
  OwnedOutput output;        // plays it here and paces the sending
  uint32_t position = 0;     // byte offsets of the sample data in the file or the image
  uint32_t end = 0;
  uint32_t chunkSize = 0;
  uint32_t encoding = 0;  // SoundEncoding of the samples
  uint32_t rate = 0;
};

struct AppEngine {
  AppEngine();
  ~AppEngine();
  AppEngine(const AppEngine&) = delete;
  AppEngine& operator=(const AppEngine&) = delete;

  OwnedSocket listeningSocket;
  OwnedPortMapper portMapper;  // StartPortMapping replaces it
  OwnedInput capture;
  SizedBlock captureWork;  // where resampling and coding of a captured block take place
  SoundSendingState sending;
  // The live calls, in list order; CloseCall removes and destroys one. Last, so that
  // they go before the objects above.
  std::vector<std::unique_ptr<Call>> calls;
  // Grows by one per accepted connection; starts at a random value (start-up).
  uint32_t connectionCounter = 0;
  // Push-to-talk: the key was down for the last block above the threshold.
  bool keyWasDown = false;
};

}  // namespace tandrel
