#include "app/window_closing.h"

#include <algorithm>
#include <map>
#include <vector>

#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

// How deep each self-closing window is in its own events right now.
std::map<const Window*, int>& Depths() {
  static std::map<const Window*, int> depths;
  return depths;
}

// Closed while busy: freed when their last event is done.
std::vector<WindowOwner<>>& Closed() {
  static std::vector<WindowOwner<>> closed;
  return closed;
}

void Leave(Window* window) {
  auto it = Depths().find(window);
  if (it == Depths().end() || --it->second > 0) return;
  Depths().erase(it);
  auto& closed = Closed();
  auto found = std::find_if(closed.begin(), closed.end(), [&](const WindowOwner<>& w) { return w.get() == window; });
  if (found == closed.end()) return;
  WindowOwner<> done = std::move(*found);
  closed.erase(found);
}

void CountedWindowEvent(Window& window, PlatformWindow& platform, const ViewEvent& event) {
  ++Depths()[&window];
  try {
    DefaultWindowEvent(window, platform, event);
  } catch (...) {
    Leave(&window);
    throw;
  }
  Leave(&window);
}

}  // namespace

void MakeWindowSelfClosing(Window& window) {
  if (window.platform) window.platform->eventFunction = &CountedWindowEvent;
  // A window freed some other way must not leave its count behind for a new one at
  // the same address.
  std::function<void(Window&)> before = std::move(window.onDispose);
  window.onDispose = [before](Window& w) {
    Depths().erase(&w);
    if (before) before(w);
  };
}

void CloseOwnedWindow(WindowOwner<>& owner) {
  if (!owner) return;
  Window* window = owner.get();
  auto it = Depths().find(window);
  if (it == Depths().end() || it->second <= 0) {
    owner.reset();
    return;
  }
  if (window->platform && LivePlatformWindows().Contains(window->platform)) PlatformHide(window->platform);
  Closed().push_back(std::move(owner));
}

}  // namespace tandrel
