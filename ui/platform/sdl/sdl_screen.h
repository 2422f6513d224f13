// The real screen behind the window layer: SDL borderless windows on X11 at exact
// positions, canvas pixels copied into each window's surface by rectangles, SDL's
// events translated into backend events, and, while the layer routes presses, a
// pointer grab on a second X connection that sees presses anywhere on the screen.
#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/platform/sdl/sdl_keys.h"
#include "ui/platform/sdl/x11_pointer_route.h"
#include "ui/window/screen_backend.h"

namespace tandrel {

class SdlScreen final : public ScreenBackend {
 public:
  // Null when the screen cannot be opened (no DISPLAY, no X server).
  static std::unique_ptr<SdlScreen> Open();
  ~SdlScreen() override;

  // ScreenBackend.
  void SetSink(ScreenSink* sink) override { sink_ = sink; }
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
  Point GlobalPointer() override;
  Rect WorkArea(const Rect& near) override;
  void RoutePresses(BackendWindowId window) override;
  void SetPointerShape(uint32_t number) override;
  uint32_t Now() override { return SDL_GetTicks(); }
  uint32_t DoubleClickTime() override { return 500; }
  void PutClipboardText(const std::string& text) override;
  std::optional<std::string> GetClipboardText() override;

  // The main loop's part: the X connection to watch, and the pump that takes every
  // event SDL has (and those of the routing connection), hands them to the sink,
  // lets the layer paint, and flushes the connection; it returns only with nothing
  // left that the descriptors would not show, or with a round of the loop asked
  // for. Run it when either connection is readable and before every wait.
  int Fd() const;
  int RouteFd() const;
  void Pump();

  // The X window id of a backend window, for tests that look at the real screen.
  unsigned long XWindowOf(BackendWindowId window) const;

 private:
  struct Entry {
    SDL_Window* window = nullptr;
    uint32_t sdlId = 0;
    Rect rect;
    bool popup = false;
    bool shown = false;
  };

  SdlScreen() = default;
  Entry* Find(BackendWindowId window);
  BackendWindowId FromSdl(uint32_t sdlId) const;
  void Deliver(const BackendEvent& event);
  void PumpOnce();
  void Translate(const std::vector<SDL_Event>& events);
  void PumpRoute();
  void DeliverDrop(uint32_t sdlId);
  void TryGrab();
  // The shown window of ours under a screen point, topmost first.
  BackendWindowId WindowAt(Point screen) const;
  void MoveToTop(BackendWindowId window);

  ScreenSink* sink_ = nullptr;
  std::map<BackendWindowId, Entry> windows_;
  std::vector<BackendWindowId> stacking_;  // bottom to top
  BackendWindowId nextId_ = 1;
  KeyTranslator keys_;
  // A drop being received: its text and file paths (UTF-8).
  std::optional<std::string> dropText_;
  std::vector<std::string> dropPaths_;
  SDL_Cursor* cursors_[12] = {};
  // The routing connection and the window presses go to while it is grabbed.
  std::unique_ptr<X11PointerRoute> route_;
  BackendWindowId routedTo_ = 0;
  BackendWindowId routeCapture_ = 0;  // the window a routed press went to, until release
  bool grabbed_ = false;
  uint8_t lastRoutedButton_ = 0;
  uint32_t lastRoutedTime_ = 0;
  Point lastRoutedPoint_;
};

}  // namespace tandrel
