// What the window layer needs from a screen, written once for every backend: the
// in-memory screen of the tests and the SDL/X11 one. A backend window is a borderless
// rectangle at an exact screen position whose pixels the layer copies in by
// rectangles; the layer draws the frame itself. Input comes back through the sink as
// backend events in window coordinates (the whole window, frame included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/draw/geometry.h"

namespace tandrel {

using BackendWindowId = uint32_t;  // 0 is no window

enum class BackendEventKind {
  MouseDown,
  MouseUp,
  MouseMove,
  MouseWheel,
  PointerLeft,  // the pointer left the window (no button held)
  KeyDown,
  KeyUp,
  FocusIn,
  FocusOut,
  CloseRequest,
  Exposed,      // pixels were lost: rect (window coordinates) must be repainted
  DragEnter,    // a drag from another program came over the window
  DragOver,
  DragLeave,
  Drop,
};

class DragData;

struct BackendEvent {
  BackendEventKind kind = BackendEventKind::MouseMove;
  BackendWindowId window = 0;
  uint32_t time = 0;       // milliseconds of the backend's clock
  uint32_t modifiers = 0;  // the modifier bits of key and mouse events
  Point point;             // window coordinates; a routed press may lie outside
  Point screen;            // the same point on the screen
  uint8_t button = 0;      // 1 left, 2 right, 3 middle
  uint8_t clicks = 1;      // 2 for a double click
  int16_t wheelDelta = 0;
  uint16_t keyCode = 0;
  uint16_t character = 0;
  bool repeat = false;     // an automatic key repeat
  Rect rect;               // Exposed
  DragData* drag = nullptr;  // drag events: the backend's, for the drag's length
};

class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  // For drag events the answer is whether a view takes the drag (the drop target's
  // feedback); for every other event it is false.
  virtual bool Deliver(const BackendEvent& event) = 0;
  // Called when the backend has no event left: the layer paints what is pending.
  virtual void Idle() = 0;
};

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;

  virtual void SetSink(ScreenSink* sink) = 0;

  // popup: an override-redirect window (pop-up menus) that no window manager
  // touches. The window starts hidden.
  virtual BackendWindowId CreateWindow(const Rect& screenRect, bool popup, const std::string& utf8Title) = 0;
  virtual void DestroyWindow(BackendWindowId window) = 0;
  // Exact position and size, stacking and focus unchanged.
  virtual void SetWindowRect(BackendWindowId window, const Rect& screenRect) = 0;
  virtual void ShowWindow(BackendWindowId window, bool raise) = 0;
  virtual void HideWindow(BackendWindowId window) = 0;
  virtual void RaiseWindow(BackendWindowId window) = 0;
  virtual bool IsTopmost(BackendWindowId window) = 0;
  virtual void SetTitle(BackendWindowId window, const std::string& utf8Title) = 0;
  virtual void FocusWindow(BackendWindowId window) = 0;
  // Copies a block of 0x00RRGGBB words (rows rowWords apart) to the window at the
  // point (window coordinates) and puts that rectangle on the screen.
  virtual void CopyPixels(BackendWindowId window, Point at, const uint32_t* pixels, int32_t width, int32_t height,
                          size_t rowWords) = 0;

  virtual Point GlobalPointer() = 0;
  // The work area of the monitor holding the rectangle (or nearest to it).
  virtual Rect WorkArea(const Rect& near) = 0;
  // While a window is named, a press outside every window of the program is routed
  // to it (in its window coordinates, so outside it); 0 ends the routing. Presses on
  // the program's windows arrive as usual.
  virtual void RoutePresses(BackendWindowId window) = 0;
  virtual void SetPointerShape(uint32_t number) = 0;
  virtual uint32_t Now() = 0;
  virtual uint32_t DoubleClickTime() = 0;
  // The clipboard's text, Windows-1252 with carriage returns between lines; the
  // backend converts it for the window system. A screen without one drops it.
  virtual void PutClipboardText(const std::string& text) { (void)text; }
  // The clipboard's text in the same form; none when it holds no text.
  virtual std::optional<std::string> GetClipboardText() { return std::nullopt; }
};

}  // namespace tandrel
