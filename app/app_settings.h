// Every setting of the program, with its default: what the settings window edits and
// the settings file keeps (the address book and the appearance are kept beside them).
#pragma once

#include <cstdint>

#include "app/call_link.h"
#include "base/pstring.h"

namespace tandrel {

// A window's frame in screen coordinates, as the settings file keeps it.
struct WindowFrame {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
};

struct AppSettings {
  PString name = PString::From("unnamed");  // the user's name sent to every peer; "unnamed" asks for one at start-up
  uint32_t port = 10200;                    // TCP port listened on, and the port UPnP maps
  uint32_t rate = 11025;                    // Hz of the outgoing voice
  uint32_t latency = 500;                   // ms of sound in one captured block
  uint32_t silence = 100;                   // blocks whose level is below this are not sent
  uint16_t recordingSource = 0;             // the selected item of the Recording Source popup
  uint8_t ring = 1;                         // played for an incoming call: 0 none, 1 "Telephone", 2 "Cowbell"
  bool gest = true;                         // incoming calls without a login are let in as "guest"
  bool tkon = false;                        // push-to-talk: voice goes out only while the tkey is held
  bool vovr = false;                        // the call window's volume slider reaches 400 % instead of 200 %
  bool upnp = false;                        // the port is mapped by UPnP at start-up and after port changes
  bool upnpOfferAnswered = false;           // the start-up UPnP offer is not shown again
  bool noLanWarning = false;                // calling a private LAN address shows no warning
  bool shid = false;                        // every window goes into the tray at start-up
  bool arec = false;                        // recording runs exactly while there are calls
  bool r44d = false;                        // capture at 44100 Hz and resample to `rate`
  uint16_t tkeyCode = 0;                    // the push-to-talk key; 0 switches `tkon` off when saved
  uint32_t tkeyModifiers = 0;               // the modifiers held with it
  // The frames of the main, address book and chat windows as last stored; the windows
  // take them when they are made, and saving writes their current frames.
  WindowFrame mainFrame;
  WindowFrame addressBookFrame;
  WindowFrame chatFrame;
  // Not kept in the file: the device of the Output Device popup (0: the default),
  // which starts on "Default" at every start, and how long a call may take to finish
  // its handshake.
  uint32_t outputDevice = 0;
  uint32_t handshakeTimeoutMs = CallHandshakeTimeoutMs;
};

}  // namespace tandrel
