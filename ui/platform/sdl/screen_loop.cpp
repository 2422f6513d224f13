/*
 * Feeds the main loop from borrowed screen and tray pointers: whichever connection becomes
 * readable, both are pumped, the tray first.
 */
#include "ui/platform/sdl/screen_loop.h"

#include <sys/epoll.h>

#include "base/main_loop.h"
#include "ui/platform/sdl/sdl_screen.h"
#include "ui/platform/tray.h"

namespace tandrel {

namespace {

SdlScreen* attachedScreen = nullptr;
TrayIcon* attachedTray = nullptr;
int routeFd = -1;
int trayFd = -1;

void PumpAll() {
  if (attachedTray) attachedTray->Dispatch();
  if (attachedScreen) attachedScreen->Pump();
}

void PumpOnReady(uint32_t, uint32_t) { PumpAll(); }

// Replaces one watched descriptor: the old one is forgotten first, and watched stays -1 when fd is
// negative or the loop refuses it, so only registered descriptors are forgotten later.
void Watch(int& watched, int fd) {
  if (watched >= 0) LoopForgetFd(watched);
  watched = -1;
  if (fd >= 0 && LoopWatchFd(fd, EPOLLIN, PumpOnReady, 0)) watched = fd;
}

}  // namespace

void ScreenLoopAttach(SdlScreen* screen) {
  attachedScreen = screen;
  SetLoopEventSource(screen ? screen->Fd() : -1, screen ? PumpAll : nullptr);
  Watch(routeFd, screen ? screen->RouteFd() : -1);
}

void ScreenLoopAttachTray(TrayIcon* tray) {
  attachedTray = tray;
  Watch(trayFd, tray ? tray->Fd() : -1);
  // Without a screen the tray still needs a pump before every wait.
  if (!attachedScreen) SetLoopEventSource(-1, tray ? PumpAll : nullptr);
}

}  // namespace tandrel
