// A pointer grab on an X connection of its own, for the time a pop-up is up: SDL
// sees no press outside the program's windows (and undoes grabs on its own
// connection), this one sees every pointer event on the screen in root coordinates.
#pragma once

#include <cstdint>
#include <vector>

struct _XDisplay;

namespace tandrel {

struct RoutedPointer {
  enum Kind { Press, Release, Motion } kind = Motion;
  int32_t rootX = 0;
  int32_t rootY = 0;
  unsigned button = 0;     // X's numbering: 1 left, 2 middle, 3 right, 4 and 5 the wheel
  uint32_t modifiers = 0;  // the program's modifier bits
  bool buttonHeld = false;
};

class X11PointerRoute {
 public:
  // Opens the second connection to the display SDL uses; Fd() is -1 when that failed.
  X11PointerRoute();
  ~X11PointerRoute();
  X11PointerRoute(const X11PointerRoute&) = delete;
  X11PointerRoute& operator=(const X11PointerRoute&) = delete;

  // Grabs the pointer for the window; false while another grab (a held button's)
  // is on or the window is not viewable yet: try again later.
  bool Grab(unsigned long xWindow);
  void Ungrab();
  int Fd() const;
  // The pointer events that arrived, oldest first.
  void Take(std::vector<RoutedPointer>& out);

 private:
  _XDisplay* display_ = nullptr;
};

}  // namespace tandrel
