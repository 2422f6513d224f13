// A window that its own commands may close. While one of its events is being
// handled, destroying it only hides it; it is freed once that event is done, so no
// view is freed while its own hook is still running.
#pragma once

#include <memory>

#include "ui/view/window.h"
#include "ui/window/platform_window.h"

namespace tandrel {

struct DeferredWindow : Window {
  int dispatching = 0;
  bool destroyPending = false;
};

// The event function of such windows: the default routing, counted.
void DeferredWindowEvent(Window& window, PlatformWindow& platform, const ViewEvent& event);

// Destroys the window now, or hides it and leaves the freeing to the end of the
// event being handled. Null and windows already gone are ignored.
void DestroyDeferredWindow(DeferredWindow* window);

// Owns such a window: letting it go from inside one of its own events is safe.
struct DeferredWindowDestroyer {
  void operator()(DeferredWindow* window) const { DestroyDeferredWindow(window); }
};
template <class T = DeferredWindow>
using DeferredWindowOwner = std::unique_ptr<T, DeferredWindowDestroyer>;

}  // namespace tandrel
