/*
 * Opens, feeds and tears down the window that shows a menu. OpenMenu lays out the items, places
 * the frame and stores the window in the menu, which then owns it. Events enter through
 * MenuWindowEvent, which counts them in dispatching while HandleEvent passes them to the view.
 * Letting go of the owner runs MenuWindowDestroyer: it destroys at once when no event is running,
 * else it parks the window in its own self until Finish sees the count reach zero.
 */
#include "ui/menu/menu_window.h"

#include "base/error.h"
#include "ui/menu/menu_view.h"
#include "ui/window/frame_look.h"
#include "ui/window/window_life.h"

namespace tandrel {

namespace {

void Finish(MenuWindow& window) {
  // Events can nest: an inner one brings the count from 2 to 1 and returns, so only the outermost
  // destroys. The window may be gone after this call and must not be touched.
  if (--window.dispatching > 0 || !window.self) return;
  // Closed meanwhile: the event that closed it is done, so it can go now.
  MenuWindowOwner closed = std::move(window.self);
}

void HandleEvent(MenuWindow& window, PlatformWindow& platform, const ViewEvent& event) {
  MenuView* view = window.view;
  switch (event.kind) {
    case EventTransientsDismissed:
    case EventCloseBox:
    case EventMinimiseBox:
      if (view) view->Dismiss();
      return;
    case EventKeyDown:
    case EventKeyRepeat:
      if (view) view->Key(event.key);
      return;
    case EventWindowMenu:
    case EventZoomBox: return;
    default: DefaultWindowEvent(window, platform, event); return;
  }
}

void MenuWindowEvent(Window& window, PlatformWindow& platform, const ViewEvent& event) {
  auto& menuWindow = static_cast<MenuWindow&>(window);
  ++menuWindow.dispatching;
  try {
    HandleEvent(menuWindow, platform, event);
  } catch (...) {
    Finish(menuWindow);
    throw;
  }
  Finish(menuWindow);
}

}  // namespace

void MenuWindowDestroyer::operator()(MenuWindow* window) const {
  if (!window) return;
  // A parked window can outlive its menu, so the view lets go of the menu before anything else.
  if (window->view) window->view->Detach();
  if (window->dispatching > 0 && !window->self) {
    // One of its own events is being handled: hidden now (off the transient list,
    // the capture let go), destroyed when that event is done.
    window->self.reset(window);
    if (LivePlatformWindows().Contains(window->platform)) PlatformHide(window->platform);
    return;
  }
  DestroyWindow(window);
}

MenuView* OpenMenuView(PopupMenu* menu) {
  PopupMenu& m = LiveMenus().Checked(menu);
  return m.window ? m.window->view : nullptr;
}

void MenuWindowItemsChanged(MenuWindow& window) {
  if (window.view) window.view->ItemsChanged();
}

void OpenMenu(PopupMenu* menu, const MouseEvent* screenEvent, const Rect* anchor, uint32_t placement) {
  PopupMenu& m = LiveMenus().Checked(menu);
  if (!screenEvent) RaiseError(ErrInvalidValue);
  MouseEvent event = *screenEvent;  // the caller's record may go with the old window
  CloseMenu(&m);
  // Without an anchor the rectangle is empty, so every placement is measured from the event's
  // point.
  Rect from = anchor ? *anchor : Rect{event.x, event.y, event.x, event.y};
  Rect workArea = CurrentBackend().WorkArea(from);
  MenuLayout layout = LayOutMenu(m.items, RectHeight(workArea));
  FrameBorders borders = CurrentFrameLook().Borders(MenuWindowStyle);
  int32_t width = layout.ContentWidth() + borders.left + borders.right;
  int32_t height = layout.visibleHeight + borders.top + borders.bottom;
  Rect outer = PlaceMenuWindow(from, width, height, placement);
  Rect content{outer.left + borders.left, outer.top + borders.top, outer.right - borders.right,
               outer.bottom - borders.bottom};

  WindowOwner<MenuWindow> created = CreateWindow<MenuWindow>(content, MenuWindowStyle, "", &MenuWindowEvent);
  // From here a failure in the steps below destroys the window through MenuWindowDestroyer.
  MenuWindowOwner window(created.release());
  Rect placed = PlatformGetFrame(window->platform);
  window->view = CreateView<MenuView>(window.get(), {0, 0, RectWidth(placed), RectHeight(placed)}, OptionVisible);
  window->view->Start(&m, layout, event.Where());
  PlatformCapture(window->platform);
  // Stored last: if a step above raises, the menu stays closed.
  m.window = std::move(window);
}

}  // namespace tandrel
