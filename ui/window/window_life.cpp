/*
 * Joins a window record to its platform window: makes the pair, takes it down in order and turns
 * window events into calls on the root view. Events enter through DefaultWindowEvent, which hands
 * painting, key presses, menus and frame changes to helpers and passes the others to the root
 * view, a callback or the close command. The platform window is given the record's address, so the
 * record is freed last. A view may destroy its window while it handles an event, so painting and
 * drag handling look the platform window up again before using it.
 */
#include "ui/window/window_life.h"

#include "base/error.h"
#include "ui/draw/canvas.h"
#include "ui/view/key_codes.h"

namespace tandrel {

namespace {

constexpr Colour PlainBackground = 0x00EEF0F3;

WindowMenuOpener& MenuOpener() {
  static WindowMenuOpener opener;
  return opener;
}

BackgroundPainter& Painter() {
  static BackgroundPainter painter = nullptr;
  return painter;
}

void FitRootToContent(Window& window, PlatformWindow& platform) {
  uint32_t status = PlatformStatusHidden;
  Rect content = PlatformGetFrame(&platform, &status);
  if (!window.root) return;
  View* root = window.root.get();
  SetFrame(root, {0, 0, RectWidth(content), RectHeight(content)});
  // Setting the frame can run view code that destroys the root, so the saved pointer is checked
  // before its second use.
  if (LiveViews().Contains(root)) SetState(root, StateMask, ViewStateForStatus(status));
}

void Paint(Window& window, PlatformWindow& platform) {
  PendingPaint pending = PlatformTakePending(&platform);
  // Done before the early return, so the views follow a change of status even when there is
  // nothing to paint.
  if (window.root) SetState(window.root.get(), StateMask, ViewStateForStatus(pending.status));
  if (!pending.any || !window.root || RectIsEmpty(pending.rect)) return;
  const Rect& r = pending.rect;
  OwnedCanvas canvas = CanvasCreate(RectWidth(r), RectHeight(r));
  // The canvas is only as large as the pending rectangle, and the shifted origin lets views draw
  // in content coordinates. For a rectangle from 40, 20 to 140, 70 the canvas is 100 by 50, and
  // content point 40, 20 falls on its first pixel.
  CanvasSetOrigin(canvas.get(), -r.left, -r.top);
  if (pending.background.isColour) {
    CanvasSetColour(canvas.get(), pending.background.value);
    CanvasFillRect(canvas.get(), r);
  } else if (Painter()) {
    Painter()(*canvas, r, pending.background.value);
  } else {
    CanvasSetColour(canvas.get(), PlainBackground);
    CanvasFillRect(canvas.get(), r);
  }
  window.root->Draw(*canvas, r, 0);
  if (LivePlatformWindows().Contains(&platform)) PlatformBlit(&platform, {r.left, r.top}, *canvas);
}

void OpenMenu(Window& window, const ViewEvent& event) {
  if (!window.onWindowMenu) return;
  // The old menu is freed before the callback runs, so a window has at most one open menu.
  window.openMenu.reset();
  WindowMenuItems items;
  window.onWindowMenu(window, items, event.mouse.modifiers);
  if (items.items.empty()) items.Add("(empty)", 0, false);
  if (!MenuOpener()) return;
  Point origin = window.GetScreenOrigin();
  window.openMenu = MenuOpener()(window, items, {origin.x + event.mouse.x, origin.y + event.mouse.y});
}

// Tries Alt+Escape, then the window's shortcuts, then the close key, then the views; the first
// match uses up the key. Repeats come as another event and go straight to the root view, so
// holding a key does not repeat these commands.
void HandleKeyDown(Window& window, PlatformWindow& platform, const KeyEvent& key) {
  if ((key.modifiers & ModAlt) && key.keyCode == KeyEscape) {
    if (window.onBox)
      window.onBox(window, key.modifiers, 1);
    else
      PlatformMinimise(&platform);
    return;
  }
  if (!window.shortcuts.empty()) {
    if (uint32_t command = MatchShortcut(window.shortcuts, key)) {
      SendWindowCommand(&window, command, key.modifiers);
      return;
    }
  }
  // An event may carry no character, so the key's unshifted one stands in for it. Without a close
  // command the key goes on to the views.
  uint16_t character = key.character ? key.character : KeyUnshiftedChar(key.keyCode);
  if ((key.modifiers & (ModControl | ModCommand)) && character == 'w' && window.closeCommand) {
    SendWindowCommand(&window, window.closeCommand, key.modifiers);
    return;
  }
  if (window.root) window.root->KeyDown(key);
}

}  // namespace

void AttachPlatformWindow(Window& window, const Rect& contentFrame, uint32_t style, const std::string& title,
                          WindowEventFunction eventFunction) {
  // The window starts without a root view, and events can arrive before one is set; this is why
  // the event code tests root before using it.
  window.root.reset();
  window.platform =
      PlatformCreateWindow(eventFunction ? eventFunction : &DefaultWindowEvent, &window, contentFrame, style, title);
}

void DestroyWindow(Window* window) {
  if (!LiveWindows().Contains(window)) return;
  if (window->onDispose) window->onDispose(*window);
  // The root is moved out of the record first, so events that arrive while the views are being
  // destroyed find no root and skip them.
  if (std::unique_ptr<View> root = std::move(window->root)) {
    root->Destroy();
    root.reset();
  }
  window->openMenu.reset();
  PlatformDestroyWindow(window->platform);
  window->platform = nullptr;
  delete window;
}

static void SetFrameWithPlacement(Window& w, const Rect& contentFrame, uint32_t placement, Rect* result) {
  PlatformWindow& platform = LivePlatformWindows().Checked(w.platform);
  uint32_t style = platform.style;
  // The placement bits are swapped in only for this one call, and the saved style is put back on
  // failure as well as on success. Bits of placement outside the mask are ignored.
  if (placement) platform.style = (style & ~WindowPlacementMask) | (placement & WindowPlacementMask);
  try {
    PlatformSetFrame(&platform, contentFrame);
  } catch (...) {
    platform.style = style;
    throw;
  }
  platform.style = style;
  // Read back because the window may not get the rectangle asked for; the root view must fit the
  // real one.
  Rect content = PlatformGetFrame(&platform);
  if (result) *result = content;
  if (w.root) SetFrame(w.root.get(), {0, 0, RectWidth(content), RectHeight(content)});
}

void SetWindowFrame(Window* window, const Rect& contentFrame, uint32_t placement, Rect* result) {
  SetFrameWithPlacement(LiveWindows().Checked(window), contentFrame, placement, result);
}

void ResizeWindow(Window* window, int32_t width, int32_t height, uint32_t placement, Rect* result) {
  Window& w = LiveWindows().Checked(window);
  Rect content = PlatformGetFrame(w.platform);
  // The top-left corner stays: content from 100, 50 to 400, 250 resized to 500 by 300 asks for
  // 100, 50 to 600, 350.
  SetFrameWithPlacement(w, {content.left, content.top, content.left + width, content.top + height}, placement,
                        result);
}

void DefaultWindowEvent(Window& window, PlatformWindow& platform, const ViewEvent& event) {
  View* root = window.root.get();
  switch (event.kind) {
    case EventPaint: Paint(window, platform); return;
    case EventKeyDown: HandleKeyDown(window, platform, event.key); return;
    case EventKeyUp:
      if (root) root->KeyUp(event.key);
      return;
    case EventKeyRepeat:
      if (root) root->KeyRepeat(event.key);
      return;
    case EventMouseDown:
      if (root) root->MouseDown(event.mouse);
      return;
    case EventMouseUp:
      if (root) root->MouseUp(event.mouse);
      return;
    case EventMouseEnter:
      if (root) root->MouseEnter(event.mouse);
      return;
    case EventMouseLeave:
      if (root) root->MouseLeave(event.mouse);
      return;
    case EventMouseMove:
      if (root) root->MouseMove(event.mouse);
      return;
    case EventMouseWheel:
      if (root) root->MouseWheel(event.mouse);
      return;
    case EventDragEnter:
    case EventDragOver: {
      bool accepted = root && (event.kind == EventDragEnter ? root->DragEnter(event.drag) : root->DragOver(event.drag));
      // Written into the event although it is const, as this is how the answer gets back to the
      // code that sent the drag.
      event.accepted = accepted;
      if (LivePlatformWindows().Contains(&platform)) PlatformSetDragHighlight(&platform, accepted);
      return;
    }
    case EventDragLeave:
      if (root) root->DragLeave(event.drag);
      event.accepted = false;
      if (LivePlatformWindows().Contains(&platform)) PlatformSetDragHighlight(&platform, false);
      return;
    case EventDrop:
      event.accepted = root && root->Drop(event.drag);
      if (LivePlatformWindows().Contains(&platform)) PlatformSetDragHighlight(&platform, false);
      return;
    case EventCloseBox: SendWindowCommand(&window, window.closeCommand, event.mouse.modifiers); return;
    case EventWindowMenu: OpenMenu(window, event); return;
    case EventMinimiseBox:
      if (window.onBox)
        window.onBox(window, event.mouse.modifiers, 1);
      else
        PlatformMinimise(&platform);
      return;
    case EventZoomBox:
      // Zooming has no default action: without a callback the click changes nothing here, while
      // minimising falls back to the platform.
      if (window.onBox) window.onBox(window, event.mouse.modifiers, 0);
      return;
    case EventMovedOrResized:
    case EventStatusChanged: FitRootToContent(window, platform); return;
    default: return;
  }
}

void SetWindowMenuOpener(WindowMenuOpener opener) { MenuOpener() = std::move(opener); }

void WindowMenuChoice(Window& window, const ViewNotice& notice) {
  window.openMenu.reset();
  if (notice.kind == NoticeMenuDismissed) return;
  ViewNotice copy = notice;
  // The caller's notice is const, so a copy is given this window as its sender; the other fields
  // pass unchanged.
  copy.window = &window;
  DeliverNotice(window, copy);
}

void SetBackgroundPainter(BackgroundPainter painter) { Painter() = painter; }

}  // namespace tandrel
