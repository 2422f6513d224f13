#include "ui/platform/sdl/x11_selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdint>
#include <cstring>

#include "base/clock.h"

namespace tandrel {

namespace {

// Takes the next event of the type for the window from the display, waiting at most
// until the deadline; other events stay queued for SDL.
bool NextWindowEvent(Display* display, Window window, int type, uint64_t deadline, XEvent& event) {
  for (;;) {
    if (XCheckTypedWindowEvent(display, window, type, &event)) return true;
    const uint64_t now = MonotonicMillis();
    if (now >= deadline) return false;
    pollfd entry{ConnectionNumber(display), POLLIN, 0};
    poll(&entry, 1, static_cast<int>(deadline - now));
  }
}

struct PropertyPiece {
  Atom type = None;
  int format = 0;
  bool present = false;
};

// Reads the whole property and deletes it, appending at most limit bytes in all;
// false when it would exceed the limit.
bool TakeProperty(Display* display, Window window, Atom property, size_t limit, std::string& bytes,
                  PropertyPiece& piece) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The size first, so that an oversized offer is never fetched.
  if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success) {
    piece = {};
    return true;
  }
  if (data) XFree(data);
  piece.type = type;
  piece.format = format;
  piece.present = type != None;
  if (!piece.present) return true;
  if (after > limit || bytes.size() > limit - after) {
    XDeleteProperty(display, window, property);
    return false;
  }
  data = nullptr;
  const long words = static_cast<long>((after + 3) / 4);
  if (XGetWindowProperty(display, window, property, 0, words, True, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success) {
    piece = {};
    return true;
  }
  if (data) {
    if (format == 8) {
      bytes.append(reinterpret_cast<const char*>(data), count);
    } else if (format == 32) {
      // Xlib hands 32-bit items over as longs.
      const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
      for (unsigned long i = 0; i < count; ++i) {
        const uint32_t word = static_cast<uint32_t>(items[i]);
        bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
      }
    } else if (format == 16) {
      const short* items = reinterpret_cast<const short*>(data);
      for (unsigned long i = 0; i < count; ++i) bytes.append(reinterpret_cast<const char*>(&items[i]), 2);
    }
    XFree(data);
  }
  return true;
}

}  // namespace

namespace {

bool trapCaught = false;

int CatchError(Display*, XErrorEvent*) {
  trapCaught = true;
  return 0;
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
  XSync(display_, False);
  trapCaught = false;
  previous_ = reinterpret_cast<void*>(XSetErrorHandler(CatchError));
}

X11ErrorTrap::~X11ErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

bool X11ErrorTrap::Caught() {
  XSync(display_, False);
  return trapCaught;
}

SelectionRead X11ReadSelection(_XDisplay* display, unsigned long requestor, const char* selectionName,
                               const char* targetName, size_t limit, int timeoutMs, std::string& bytes) {
  bytes.clear();
  // The owner is another program: a bad atom or a vanished window of its must not end ours.
  X11ErrorTrap trap(display);
  const Atom selection = XInternAtom(display, selectionName, False);
  const Atom target = XInternAtom(display, targetName, False);
  const Atom property = XInternAtom(display, "TANDREL_SELECTION", False);
  const Atom incr = XInternAtom(display, "INCR", False);
  if (XGetSelectionOwner(display, selection) == None) return SelectionRead::NoOwner;

  // A property left from an abandoned transfer must not pass for the answer.
  XDeleteProperty(display, requestor, property);
  XConvertSelection(display, selection, target, property, requestor, CurrentTime);
  XFlush(display);
  XEvent event;
  uint64_t deadline = MonotonicMillis() + static_cast<uint64_t>(timeoutMs);
  for (;;) {
    if (!NextWindowEvent(display, requestor, SelectionNotify, deadline, event)) return SelectionRead::TimedOut;
    if (event.xselection.selection == selection && event.xselection.target == target) break;
  }
  if (event.xselection.property == None) return SelectionRead::Refused;

  // Change notices of earlier properties are not part of this transfer.
  while (XCheckTypedWindowEvent(display, requestor, PropertyNotify, &event)) {
  }
  PropertyPiece piece;
  if (!TakeProperty(display, requestor, property, limit, bytes, piece)) return SelectionRead::TooLarge;
  if (!piece.present) return SelectionRead::Refused;
  if (piece.type != incr) return SelectionRead::Done;

  // INCR: the owner writes the data piece by piece, each after we deleted the last
  // one (taking the INCR property above deleted it); an empty piece ends it.
  bytes.clear();
  XFlush(display);
  deadline = MonotonicMillis() + static_cast<uint64_t>(timeoutMs);
  for (;;) {
    if (!NextWindowEvent(display, requestor, PropertyNotify, deadline, event)) return SelectionRead::TimedOut;
    if (event.xproperty.atom != property || event.xproperty.state != PropertyNewValue) continue;
    const size_t before = bytes.size();
    if (!TakeProperty(display, requestor, property, limit, bytes, piece)) {
      XFlush(display);
      return SelectionRead::TooLarge;
    }
    XFlush(display);
    // A notice for a value already taken finds no property: wait for the next one.
    if (!piece.present) continue;
    if (bytes.size() == before) return SelectionRead::Done;
    deadline = MonotonicMillis() + static_cast<uint64_t>(timeoutMs);
  }
}

std::optional<std::vector<std::string>> X11SelectionTargets(_XDisplay* display, unsigned long requestor,
                                                            const char* selection, int timeoutMs) {
  std::vector<std::string> names;
  std::string bytes;
  X11ErrorTrap trap(display);
  const SelectionRead read = X11ReadSelection(display, requestor, selection, "TARGETS", 64 * 1024, timeoutMs, bytes);
  if (read == SelectionRead::TimedOut) return std::nullopt;
  if (read != SelectionRead::Done) return names;
  for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    uint32_t atom;
    std::memcpy(&atom, bytes.data() + at, 4);
    if (atom == None) continue;
    char* name = XGetAtomName(display, atom);
    if (!name) continue;
    names.emplace_back(name);
    XFree(name);
  }
  return names;
}

}  // namespace tandrel
