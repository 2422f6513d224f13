// The nudge: a readable and a writable notice for every socket, so that one whose
// notification was lost starts moving again.
#include <sys/epoll.h>

#include "base/timer.h"
#include "net/async_socket.h"
#include "net/socket_layer.h"

namespace tandrel {

namespace {

constexpr uint32_t NudgeDelayMs = 300;

void NudgeNow(void*, Timer*) {
  SocketLayer& layer = Layer();
  for (AsyncSocket* socket = layer.sockets; socket; socket = socket->next) {
    PostMainThreadCall(DeliverSocketNotice, socket->id, EPOLLIN, NoticeNudge, 0);
    PostMainThreadCall(DeliverSocketNotice, socket->id, EPOLLOUT, NoticeNudge, 0);
  }
  if (layer.busyPointer) layer.busyPointer(false);
}

}  // namespace

void SocketNudgeAll() {
  SocketLayer& layer = Layer();
  if (!layer.started) return;
  if (layer.nudgeTimer && TimerIsRunning(layer.nudgeTimer)) return;
  if (layer.busyPointer) layer.busyPointer(true);
  // The wait runs as a timer so that the main thread does not stop for it.
  if (layer.nudgeTimer) {
    TimerRestart(layer.nudgeTimer, NudgeDelayMs, false);
  } else {
    layer.nudgeTimer = TimerStart(NudgeNow, nullptr, NudgeDelayMs, false);
  }
}

void SetSocketBusyPointerHook(SocketBusyPointerHook hook) { Layer().busyPointer = hook; }

}  // namespace tandrel
