#include "ui/platform/sdl/sdl_display.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace tandrel {

namespace {

bool videoOpen = false;
Display* display = nullptr;
Window helper = 0;
// A hidden SDL window, only so that SDL tells us its X display.
SDL_Window* probe = nullptr;

}  // namespace

bool SdlDisplayOpen() {
  if (videoOpen) return true;
  const char* name = std::getenv("DISPLAY");
  if (!name || !name[0]) return false;
  // The window surface is copied to by rows; without this SDL loads GL for it and
  // recreates the X window on the first surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  setenv("SDL_VIDEO_X11_WMCLASS", WindowClassName, 1);
  // The main loop watches the quit signals itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window layer's double-click time.
  SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "500");
  // A window manager must not eat the press that activates a window.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!probe || !SDL_GetWindowWMInfo(probe, &info) || info.subsystem != SDL_SYSWM_X11) {
    if (probe) SDL_DestroyWindow(probe);
    probe = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  display = info.info.x11.display;
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  helper = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                         CWEventMask, &attributes);
  XFlush(display);
  videoOpen = true;
  return true;
}

void SdlDisplayClose() {
  if (!videoOpen) return;
  if (helper) XDestroyWindow(display, helper);
  XFlush(display);
  helper = 0;
  display = nullptr;
  SDL_DestroyWindow(probe);
  probe = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoOpen = false;
}

bool SdlDisplayIsOpen() { return videoOpen; }

_XDisplay* SdlX11Display() { return display; }

unsigned long SdlHelperWindow() { return helper; }

int SdlDisplayFd() { return display ? ConnectionNumber(display) : -1; }

void SdlDisplayFlush() {
  if (display) XFlush(display);
}

bool SdlDisplayHasQueued() { return display && XEventsQueued(display, QueuedAlready) > 0; }

unsigned long SdlXWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

}  // namespace tandrel
