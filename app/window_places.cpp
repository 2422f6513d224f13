#include "app/window_places.h"

#include <algorithm>

#include "app/application.h"
#include "ui/window/platform_window.h"
#include "ui/window/window_life.h"

namespace tandrel {

namespace {

Window* Live(const WindowOwner<>& window) {
  return window && LiveWindows().Contains(window.get()) && window->platform ? window.get() : nullptr;
}

Rect RectOf(const WindowFrame& frame) { return {frame.left, frame.top, frame.right, frame.bottom}; }

int16_t Coordinate(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

WindowFrame FrameOf(Window& window) {
  Rect content = PlatformGetFrame(window.platform);
  return {Coordinate(content.left), Coordinate(content.top), Coordinate(content.right), Coordinate(content.bottom)};
}

// A stored frame that cannot be a window's (empty or inside out) is no place.
bool Usable(const WindowFrame& frame) { return frame.top != 0 && frame.right > frame.left && frame.bottom > frame.top; }

void SetWholeFrame(const WindowOwner<>& owner, const WindowFrame& stored) {
  Window* window = Live(owner);
  if (!window || !Usable(stored)) return;
  SetWindowFrame(window, RectOf(stored), PlaceInside);
}

}  // namespace

void RestoreWindowPlaces(Application& app) {
  const AppSettings& s = app.settings;
  if (Window* main = Live(app.windows.main); main && s.mainFrame.top != 0) {
    Rect content = PlatformGetFrame(main->platform);
    const int32_t width = RectWidth(content), height = RectHeight(content);
    SetWindowFrame(main, {s.mainFrame.left, s.mainFrame.top, s.mainFrame.left + width, s.mainFrame.top + height},
                   PlaceInside);
  }
  SetWholeFrame(app.windows.addressBook, s.addressBookFrame);
  SetWholeFrame(app.windows.chat, s.chatFrame);
}

void StoreWindowPlaces(Application& app) {
  if (Window* main = Live(app.windows.main)) app.settings.mainFrame = FrameOf(*main);
  if (Window* book = Live(app.windows.addressBook)) app.settings.addressBookFrame = FrameOf(*book);
  if (Window* chat = Live(app.windows.chat)) app.settings.chatFrame = FrameOf(*chat);
}

}  // namespace tandrel
