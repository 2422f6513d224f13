// The program's connection to the screen: SDL's video on the X11 driver, with the
// X display SDL opened and a hidden helper window of our own on it (the requestor of
// selection conversions). Without DISPLAY, or when the X server cannot be reached,
// nothing opens and the program runs without a screen.
#pragma once

#include <cstdint>

struct _XDisplay;
struct SDL_Window;

namespace tandrel {

// The WM_CLASS (name and class) of every window of ours: the desktop entry's
// StartupWMClass, by which docks match our windows to the entry and its icon.
constexpr char WindowClassName[] = "tandrel";

// Opens SDL's video on X11 once; true when the screen is open (also when it already
// was). Sets what SDL must know first: no GL for window surfaces, WM_CLASS "tandrel",
// no signal handlers of SDL's, clicks that activate a window still delivered.
bool SdlDisplayOpen();
// Closes the helper window and SDL's video.
void SdlDisplayClose();
bool SdlDisplayIsOpen();

// SDL's own X connection, null when the screen is not open. Events for our helper
// window are taken from it by this layer only.
_XDisplay* SdlX11Display();
// The X window id of the helper window (input only, never mapped); 0 when closed.
unsigned long SdlHelperWindow();
// The X connection's descriptor (-1 when closed), and sending what Xlib holds back.
int SdlDisplayFd();
void SdlDisplayFlush();
// Whether events wait in Xlib's queue, read from the connection by a call that
// waited for a reply: the descriptor does not show them.
bool SdlDisplayHasQueued();
// The X window id of an SDL window, 0 when it has none.
unsigned long SdlXWindowOf(SDL_Window* window);

}  // namespace tandrel
