// The in-memory screen: a virtual 1280x800 screen with a work area, one frame buffer
// per window, input injected by the tests and a clock they set. It behaves like the
// X11 screen without a window manager: windows land exactly where asked, a shown
// window takes the keyboard focus, a press keeps the pointer's events for its window
// until the buttons are up, and while presses are routed they all go to one window.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ui/window/drag_data.h"
#include "ui/window/screen_backend.h"

namespace tandrel {

class MemoryScreen final : public ScreenBackend {
 public:
  struct MemoryWindow {
    Rect rect;
    bool popup = false;
    bool shown = false;
    std::string title;            // UTF-8, as the window system would show it
    std::vector<uint32_t> pixels;  // width x height words
  };
  // One copy of pixels into a window, for tests of what painting touches.
  struct Copy {
    BackendWindowId window;
    Rect rect;  // window coordinates
  };

  explicit MemoryScreen(Rect screen = {0, 0, 1280, 800});
  ~MemoryScreen() override;

  // ScreenBackend.
  void SetSink(ScreenSink* sink) override;
  BackendWindowId CreateWindow(const Rect& screenRect, bool popup, const std::string& utf8Title) override;
  void DestroyWindow(BackendWindowId window) override;
  void SetWindowRect(BackendWindowId window, const Rect& screenRect) override;
  void ShowWindow(BackendWindowId window, bool raise) override;
  void HideWindow(BackendWindowId window) override;
  void RaiseWindow(BackendWindowId window) override;
  bool IsTopmost(BackendWindowId window) override;
  void SetTitle(BackendWindowId window, const std::string& utf8Title) override;
  void FocusWindow(BackendWindowId window) override;
  void CopyPixels(BackendWindowId window, Point at, const uint32_t* pixels, int32_t width, int32_t height,
                  size_t rowWords) override;
  Point GlobalPointer() override { return pointer_; }
  Rect WorkArea(const Rect& near) override;
  void RoutePresses(BackendWindowId window) override { routedTo_ = window; }
  void SetPointerShape(uint32_t number) override { pointerShape_ = number; }
  uint32_t Now() override { return now_; }
  uint32_t DoubleClickTime() override { return 500; }
  void PutClipboardText(const std::string& text) override {
    clipboard_ = text;
    hasClipboardText_ = true;
  }
  std::optional<std::string> GetClipboardText() override {
    if (!hasClipboardText_) return std::nullopt;
    return clipboard_;
  }

  // Setting up.
  void SetWorkArea(const Rect& area) { workArea_ = area; }
  void SetTime(uint32_t ms) { now_ = ms; }
  void AdvanceTime(uint32_t ms) { now_ += ms; }

  // Input, in screen coordinates; each call delivers its events and then lets the
  // layer paint what became pending.
  void MoveTo(Point screen, uint32_t modifiers = 0);
  void Press(Point screen, uint8_t button = 1, uint32_t modifiers = 0, uint8_t clicks = 1);
  void Release(Point screen, uint8_t button = 1, uint32_t modifiers = 0);
  void Click(Point screen, uint8_t button = 1, uint32_t modifiers = 0);
  void Wheel(Point screen, int16_t delta, uint32_t modifiers = 0);
  // Key events go to the window with the keyboard focus.
  void KeyDown(uint16_t keyCode, uint16_t character, uint32_t modifiers = 0, bool repeat = false);
  void KeyUp(uint16_t keyCode, uint16_t character, uint32_t modifiers = 0);
  void RequestClose(BackendWindowId window);
  // A drag from another program: moving it over the windows answers whether the
  // window under it takes the drag; a drop ends it there, DragAway outside.
  bool DragTo(Point screen, DragData* data);
  bool DropAt(Point screen, DragData* data);
  void DragAway(DragData* data);
  // Delivers whatever is queued and runs the layer's idle step (painting).
  void Settle();

  // Inspection.
  const MemoryWindow* Find(BackendWindowId window) const;
  BackendWindowId Focused() const { return focused_; }
  BackendWindowId RoutedTo() const { return routedTo_; }
  uint32_t PointerShape() const { return pointerShape_; }
  // Topmost shown window under a screen point, or 0.
  BackendWindowId WindowAt(Point screen) const;
  // A pixel of a window's frame buffer (window coordinates).
  uint32_t PixelAt(BackendWindowId window, int32_t x, int32_t y) const;
  const std::vector<Copy>& Copies() const { return copies_; }
  uint64_t PixelsCopied() const;
  void ClearCopies() { copies_.clear(); }
  const std::vector<BackendWindowId>& Stacking() const { return stacking_; }
  // The text last put on the clipboard.
  const std::string& ClipboardText() const { return clipboard_; }

 private:
  void Post(BackendEvent event);
  BackendEvent PointerEvent(BackendEventKind kind, BackendWindowId window, Point screen, uint32_t modifiers) const;
  void SetFocus(BackendWindowId window);
  bool DeliverNow(BackendEventKind kind, BackendWindowId window, Point screen, DragData* data);

  Rect screen_;
  Rect workArea_;
  ScreenSink* sink_ = nullptr;
  std::map<BackendWindowId, MemoryWindow> windows_;
  std::vector<BackendWindowId> stacking_;  // bottom first
  BackendWindowId nextId_ = 1;
  BackendWindowId focused_ = 0;
  BackendWindowId routedTo_ = 0;
  BackendWindowId pressedIn_ = 0;  // holds the pointer while a button is down
  BackendWindowId under_ = 0;      // window the pointer is in
  BackendWindowId dragIn_ = 0;     // window a drag from outside is over
  uint32_t buttons_ = 0;
  Point pointer_;
  uint32_t now_ = 1000;
  uint32_t pointerShape_ = 1;
  std::deque<BackendEvent> queue_;
  bool delivering_ = false;
  std::vector<Copy> copies_;
  std::string clipboard_;
  bool hasClipboardText_ = false;
};

}  // namespace tandrel
