// The input records that reach views and the kinds of window event that carry them.
// Mouse points are in the coordinates of the receiving view's owner: each owner
// level converts them to its own before passing them on.
#pragma once

#include <cstdint>

#include "ui/draw/geometry.h"

namespace tandrel {

// Modifier bits of key and mouse events.
enum : uint32_t {
  ModControl = 0x1,
  ModAlt = 0x2,
  ModCapsLock = 0x4,
  ModShift = 0x8,
  ModCommand = 0x10,
  ModControlOrCommand = 0x20,
  ModAutoRepeat = 0x2000,
  ModRoutedRepeat = 0x8000,       // a container passes a key on as a repeat
  ModDoubleClick = 0x10000,
  ModRightButton = 0x40000,
  ModDismissedTransients = 0x80000,  // this press closed the open pop-up windows
};

struct KeyEvent {
  uint32_t time = 0;
  uint32_t modifiers = 0;
  uint16_t character = 0;  // the translated character, or 0
  uint16_t keyCode = 0;
};

struct MouseEvent {
  uint32_t time = 0;
  uint32_t modifiers = 0;
  int32_t x = 0;
  int32_t y = 0;
  uint8_t button = 0;  // 1 left, 2 right, 3 middle
  int16_t wheelDelta = 0;

  Point Where() const { return {x, y}; }
  MouseEvent Moved(int32_t dx, int32_t dy) const {
    MouseEvent e = *this;
    e.x += dx;
    e.y += dy;
    return e;
  }
};

class DragData;

struct DragEvent {
  MouseEvent mouse;
  DragData* data = nullptr;  // borrowed from the window for the drag's length
};

// The kinds of window event the window layer delivers to a window's event function.
enum WindowEventKind : uint32_t {
  EventPaint = 4,
  EventKeyDown = 5,
  EventKeyUp = 6,
  EventKeyRepeat = 7,
  EventMouseDown = 9,
  EventMouseUp = 10,
  EventMouseEnter = 11,
  EventMouseLeave = 12,
  EventMouseMove = 13,
  EventMouseWheel = 14,
  EventDragEnter = 16,
  EventDragOver = 17,
  EventDragLeave = 18,
  EventDrop = 20,
  EventCloseBox = 21,
  EventWindowMenu = 22,
  EventMinimiseBox = 23,
  EventZoomBox = 24,
  EventMovedOrResized = 25,
  EventTransientsDismissed = 26,
  EventStatusChanged = 27,
};

// One event with its data; which member counts follows from the kind.
struct ViewEvent {
  uint32_t kind = 0;
  KeyEvent key;
  MouseEvent mouse;
  DragEvent drag;
  uint32_t status = 0;  // EventStatusChanged: the new status
  // Drag events: the event function answers whether a view took the drag.
  mutable bool accepted = false;
};

}  // namespace tandrel
