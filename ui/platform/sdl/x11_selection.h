// Reading a selection (the clipboard) in a chosen target straight through X11 on
// SDL's display, for what SDL's text-only clipboard cannot fetch: sounds. Follows
// INCR transfers, bounds the size, and gives up when the owner stops answering.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace tandrel {

// While it lives, X errors (from requests about other programs' windows and atoms)
// are recorded instead of ending the process, as Xlib's default handler would.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(_XDisplay* display);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
  // Whether an error arrived since the trap was set (waits for the server's answers).
  bool Caught();

 private:
  _XDisplay* display_;
  void* previous_;  // the handler put back afterwards
};

enum class SelectionRead {
  Done,      // bytes holds the data
  NoOwner,   // nobody holds the selection
  Refused,   // the owner does not offer that target
  TooLarge,  // more than the limit was offered
  TimedOut,  // the owner stopped answering
};

// Converts the selection into target with the helper window as requestor and reads
// the result into bytes (format 8 data as it is; format 32 items as 32-bit words in
// host order). Waits at most timeoutMs for each step of the owner's.
SelectionRead X11ReadSelection(_XDisplay* display, unsigned long requestor, const char* selection,
                               const char* target, size_t limit, int timeoutMs, std::string& bytes);

// The target names the owner of the selection offers (its TARGETS); empty when it
// offers none or refuses, none when it does not answer in time.
std::optional<std::vector<std::string>> X11SelectionTargets(_XDisplay* display, unsigned long requestor, const char* selection,
                                             int timeoutMs);

}  // namespace tandrel
