// A user action reported by a view: it climbs from owner to owner up to the window's
// command handler and, for the application's windows, to the application's.
#pragma once

#include <cstdint>

namespace tandrel {

struct Window;
class View;

// What the notice reports.
enum NoticeKind : uint32_t {
  NoticeAction = 1,
  NoticeAltAction = 2,
  NoticeValueChanged = 3,
  NoticeRowOpened = 5,
  NoticeContextChoice = 6,
  NoticeReturn = 7,
  NoticeMenuDismissed = 10,
};

struct ViewNotice {
  Window* window = nullptr;  // filled in when the notice reaches the window
  void* view = nullptr;      // the sending view, or the window for window-level commands
  uint32_t senderId = 0;     // the sender's id (window-level commands: the command)
  uint32_t command = 0;
  uint32_t kind = 0;
  int32_t argument = 0;      // a row or menu item index
  uint32_t modifiers = 0;
  int32_t argument2 = 0;     // a mouse button, a check-box value or a menu item's value
  int32_t argument3 = 0;
};

}  // namespace tandrel
