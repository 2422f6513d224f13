/*
 * Grabs the pointer over a private X connection and turns the button and motion events that arrive
 * there into RoutedPointer records. The constructor opens the connection, Grab starts the flow,
 * Take drains it when Fd is readable, and Ungrab ends it. If the connection could not be opened,
 * display_ stays null and each method does nothing or reports failure.
 */
#include "ui/platform/sdl/x11_pointer_route.h"

#include <X11/Xlib.h>

#include "ui/platform/key_state.h"
#include "ui/platform/sdl/sdl_display.h"

namespace tandrel {

namespace {

uint32_t ModifiersFromX(unsigned state) {
  uint32_t held = 0;
  if (state & ControlMask) held |= HeldControl | HeldControlOrCommand;
  if (state & Mod1Mask) held |= HeldAlt;
  if (state & LockMask) held |= HeldCapsLock;
  if (state & ShiftMask) held |= HeldShift;
  if (state & Mod4Mask) held |= HeldWindows | HeldControlOrCommand;
  return held;
}

}  // namespace

X11PointerRoute::X11PointerRoute() {
  if (Display* sdl = SdlX11Display()) display_ = XOpenDisplay(DisplayString(sdl));
}

X11PointerRoute::~X11PointerRoute() {
  if (display_) XCloseDisplay(display_);
}

bool X11PointerRoute::Grab(unsigned long xWindow) {
  if (!display_ || !xWindow) return false;
  // With owner_events False, events are reported against xWindow wherever the pointer is; the root
  // coordinates read in Take don't depend on that window.
  const int result = XGrabPointer(display_, xWindow, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                  GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  XFlush(display_);
  return result == GrabSuccess;
}

void X11PointerRoute::Ungrab() {
  if (!display_) return;
  XUngrabPointer(display_, CurrentTime);
  // The ungrab request has no reply to wait for, so without the flush it could sit in the output
  // buffer while the pointer stays grabbed.
  XFlush(display_);
}

int X11PointerRoute::Fd() const { return display_ ? ConnectionNumber(display_) : -1; }

void X11PointerRoute::Take(std::vector<RoutedPointer>& out) {
  if (!display_) return;
  // XPending does not block, and XNextEvent is called just when something is queued, so Take
  // returns at once on an idle connection.
  while (XPending(display_)) {
    XEvent x;
    XNextEvent(display_, &x);
    RoutedPointer event;
    unsigned state = 0;
    if (x.type == ButtonPress || x.type == ButtonRelease) {
      event.kind = x.type == ButtonPress ? RoutedPointer::Press : RoutedPointer::Release;
      event.rootX = x.xbutton.x_root;
      event.rootY = x.xbutton.y_root;
      event.button = x.xbutton.button;
      state = x.xbutton.state;
    } else if (x.type == MotionNotify) {
      event.kind = RoutedPointer::Motion;
      event.rootX = x.xmotion.x_root;
      event.rootY = x.xmotion.y_root;
      state = x.xmotion.state;
    } else {
      continue;
    }
    event.modifiers = ModifiersFromX(state);
    // X reports the state from just before the event: a first left press gives false here, and its
    // release gives true.
    event.buttonHeld = (state & (Button1Mask | Button2Mask | Button3Mask)) != 0;
    out.push_back(event);
  }
}

}  // namespace tandrel
