/*
 * Answers the command line before the program starts. HandleCommandLine either returns nothing,
 * and the program goes on, or writes to one of the two streams it is given and returns an exit
 * status. It keeps no state and does not end the program itself.
 */
#include "app/command_line.h"

#include <cstring>

#ifndef TANDREL_VERSION
#error "TANDREL_VERSION comes from the CMake project's version"
#endif

namespace tandrel {

namespace {

// Printed for --help and again after a refused argument. The port and paths are plain text here,
// so changing them elsewhere does not change this.
constexpr char Usage[] =
    "Usage: tandrel [--help | --version]\n"
    "\n"
    "Tandrel: voice calls between two people over the Internet, peer to peer, without\n"
    "a server. Calls are encrypted; chat lines and sounds travel with them.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Without options the program starts. It listens for calls on TCP port 10200\n"
    "(changeable in its settings) and can ask a UPnP router to forward that port.\n"
    "Without a display (DISPLAY unset) it runs without windows and still answers calls.\n"
    "\n"
    "Files:\n"
    "  $XDG_CONFIG_HOME/tandrel/Tandrel.stg   settings and address book\n"
    "  $XDG_CONFIG_HOME/tandrel/Appearances/  appearance files (.lok)\n"
    "  ($XDG_CONFIG_HOME is ~/.config when unset)\n"
    "\n"
    "Signals:\n"
    "  SIGINT, SIGTERM, SIGHUP  save the settings and quit\n";

// Matches whole arguments and minds the case: "-v" and "--help=1" are both refused.
bool Is(const char* argument, const char* shortForm, const char* longForm) {
  return std::strcmp(argument, shortForm) == 0 || std::strcmp(argument, longForm) == 0;
}

}  // namespace

const char* ProgramVersion() { return TANDREL_VERSION; }

const char* ProgramUsage() { return Usage; }

std::optional<int> HandleCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  if (argc <= 1) return std::nullopt;
  // One option and nothing beside it: "--help --bogus" is as wrong as "--bogus".
  if (argc == 2 && Is(argv[1], "-h", "--help")) {
    std::fputs(Usage, out);
    // Output may wait in the stream's buffer until the flush, so a full disk can show up only
    // here; the status is then 1.
    return std::fflush(out) == 0 ? 0 : 1;
  }
  if (argc == 2 && Is(argv[1], "-V", "--version")) {
    std::fprintf(out, "tandrel %s\n", TANDREL_VERSION);
    return std::fflush(out) == 0 ? 0 : 1;
  }
  const char* refused = argv[1];
  // Names the argument that is too much: "--help --version" reports "--version", while "--bogus
  // --help" reports "--bogus".
  if (argc > 2 && (Is(argv[1], "-h", "--help") || Is(argv[1], "-V", "--version"))) refused = argv[2];
  // Printed as it came, but never as control codes for the terminal.
  std::fputs("tandrel: unknown argument '", err);
  // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as control
  // codes; ESC (0x1b) becomes '?'.
  for (const char* c = refused; *c; ++c) std::fputc(static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f ? '?' : *c, err);
  std::fputs("'\n\n", err);
  std::fputs(Usage, err);
  std::fflush(err);
  return 2;
}

}  // namespace tandrel
