// The command line of tandrel-peer: the mode (listen or call), its own options and
// the options both share, read into one record. Texts the peer sends (name, login,
// password, chat) are turned into the program's Windows-1252 here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/call.h"

namespace tandrel {

enum class PeerMode { Listen, Call };

// One --user of a listener: a login it admits and the password that login must prove.
struct PeerUser {
  std::string login;     // Windows-1252, never empty
  std::string password;  // Windows-1252
};

struct PeerOptions {
  PeerMode mode = PeerMode::Listen;
  // listen
  uint16_t port = 10200;
  bool guests = true;
  std::vector<PeerUser> users;
  // call
  std::string address;   // Windows-1252, as typed
  std::string login;     // Windows-1252
  std::string password;  // Windows-1252; empty means the guest key
  uint32_t calls = 1;
  // both
  std::string name = "unnamed";  // Windows-1252, at most 63 characters are sent
  uint32_t rate = 11025;
  uint32_t latency = 500;
  std::string sendWav;    // a file path, passed to the system as given
  std::string sendFile;   // a sound sent as the program sends one (send_file.h); a path as given
  uint32_t silence = 0;
  std::string recordWav;  // a file path, passed to the system as given
  std::vector<std::string> chats;  // Windows-1252, line breaks as CR
  int64_t durationMs = -1;         // -1: no limit of its own
  // A call not ready this long after it was accepted or placed fails, as in the program.
  uint32_t handshakeTimeoutMs = CallHandshakeTimeoutMs;
  bool verbose = false;
};

struct PeerCommandLine {
  enum Outcome { Run, Help, BadUsage } outcome = BadUsage;
  PeerOptions options;
  std::string problem;  // what is wrong, for BadUsage
};

// Reads argv; environmentPassword is TANDREL_PASSWORD's value or null.
PeerCommandLine ParsePeerCommandLine(int argc, char** argv, const char* environmentPassword);

// The text --help prints.
const char* PeerHelpText();

}  // namespace tandrel
