#include "ui/window/deferred_window.h"

#include "ui/window/window_life.h"

namespace tandrel {

namespace {

void EndDispatch(DeferredWindow& window) {
  if (--window.dispatching == 0 && window.destroyPending) DestroyWindow(&window);
}

}  // namespace

void DeferredWindowEvent(Window& window, PlatformWindow& platform, const ViewEvent& event) {
  auto& deferred = static_cast<DeferredWindow&>(window);
  ++deferred.dispatching;
  try {
    DefaultWindowEvent(window, platform, event);
  } catch (...) {
    EndDispatch(deferred);
    throw;
  }
  EndDispatch(deferred);
}

void DestroyDeferredWindow(DeferredWindow* window) {
  if (!LiveWindows().Contains(window)) return;
  if (window->dispatching > 0) {
    if (!window->destroyPending && LivePlatformWindows().Contains(window->platform)) PlatformHide(window->platform);
    window->destroyPending = true;
    return;
  }
  DestroyWindow(window);
}

}  // namespace tandrel
