#include "ui/platform/tray_loop.h"

#include <sys/epoll.h>

#include "base/main_loop.h"
#include "ui/platform/tray.h"

namespace tandrel {

namespace {

TrayIcon* attached = nullptr;
int watchedFd = -1;

void DispatchTray(uint32_t, uint32_t) {
  if (attached) attached->Dispatch();
}

}  // namespace

void TrayLoopAttach(TrayIcon* tray) {
  if (watchedFd >= 0) LoopForgetFd(watchedFd);
  watchedFd = -1;
  attached = tray;
  if (!tray) return;
  if (tray->Fd() >= 0 && LoopWatchFd(tray->Fd(), EPOLLIN, DispatchTray, 0)) watchedFd = tray->Fd();
  // What arrived while the icon was being set up is in the connection's queue already,
  // where readiness of the descriptor would not tell of it.
  tray->Dispatch();
}

}  // namespace tandrel
