#include "app/window_places.h"

#include <algorithm>

#include "app/application.h"
#include "ui/window/platform_window.h"
#include "ui/window/window_life.h"

namespace tandrel {

namespace {

bool Live(Window* window) { return window && LiveWindows().Contains(window) && window->platform; }

int16_t Coordinate(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

}  // namespace

void RestoreWindowPlace(Window* window, const WindowFrame& stored, bool moveOnly) {
  if (!Live(window) || stored.top == 0) return;
  Rect frame{stored.left, stored.top, stored.right, stored.bottom};
  if (moveOnly) {
    Rect content = PlatformGetFrame(window->platform);
    frame.right = frame.left + RectWidth(content);
    frame.bottom = frame.top + RectHeight(content);
  } else if (RectIsEmpty(frame)) {
    return;  // no frame a window could have
  }
  SetWindowFrame(window, frame, PlaceInside);
}

void StoreWindowPlace(Window* window, WindowFrame& stored) {
  if (!Live(window)) return;
  Rect content = PlatformGetFrame(window->platform);
  stored = {Coordinate(content.left), Coordinate(content.top), Coordinate(content.right), Coordinate(content.bottom)};
}

void RestoreWindowPlaces(Application& app) {
  RestoreWindowPlace(app.windows.main.get(), app.settings.mainFrame, true);
  RestoreWindowPlace(app.windows.addressBook.get(), app.settings.addressBookFrame, false);
  RestoreWindowPlace(app.windows.chat.get(), app.settings.chatFrame, false);
}

void StoreWindowPlaces(Application& app) {
  StoreWindowPlace(app.windows.main.get(), app.settings.mainFrame);
  StoreWindowPlace(app.windows.addressBook.get(), app.settings.addressBookFrame);
  StoreWindowPlace(app.windows.chat.get(), app.settings.chatFrame);
}

}  // namespace tandrel
