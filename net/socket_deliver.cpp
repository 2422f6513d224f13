// The main thread's side of socket readiness and of the lookup workers: each
// readiness the main loop collects becomes the socket's events in a fixed order
// (connect completion, writable, incoming, readable, closed), then the socket's
// interest is brought up to date. Readable data is reported before the close, which
// waits until no unread byte remains or the owner has let a readable event pass
// without reading.
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>

#include "base/dispatch_guard.h"
#include "base/error_report.h"
#include "net/host_lookup.h"
#include "net/socket_layer.h"

namespace tandrel {

namespace {

constexpr uint8_t ReentryText[] = "\x35**CODE 86** Winsock reentry bug!! Please report this!";
static_assert(sizeof ReentryText - 2 == 0x35);

constexpr uint32_t HangupBits = EPOLLRDHUP | EPOLLHUP | EPOLLERR;

int PendingSocketError(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

// True while the socket whose notice is handled still exists.
bool StillThere() { return Layer().deliveringSocket != nullptr; }

void Notify(AsyncSocket* socket, SocketEvent event) {
  SocketCallback callback = socket->callback;
  void* context = socket->context;
  RunGuarded([&] { callback(context, socket, event); });
}

// The guard against a notice arriving while another is handled (a callback that runs
// a loop of its own): the newcomer is reported and kept until the first is done.
class DeliveryScope {
 public:
  DeliveryScope(MainThreadFunction function, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
    SocketLayer& layer = Layer();
    if (layer.delivering) {
      DebugMessageText(ReentryText);
      try {
        layer.deferred.push_back(DeferredNotice{function, {w0, w1, w2, w3}});
      } catch (...) {
      }
      return;
    }
    layer.delivering = true;
    entered_ = true;
  }

  ~DeliveryScope() {
    if (!entered_) return;
    SocketLayer& layer = Layer();
    layer.delivering = false;
    layer.deliveringSocket = nullptr;
    if (layer.runningDeferred) return;
    layer.runningDeferred = true;
    while (!layer.deferred.empty()) {
      DeferredNotice notice = layer.deferred.front();
      layer.deferred.erase(layer.deferred.begin());
      notice.function(notice.words[0], notice.words[1], notice.words[2], notice.words[3]);
    }
    layer.runningDeferred = false;
  }

  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;

  bool Entered() const { return entered_; }

 private:
  bool entered_ = false;
};

void FailConnect(AsyncSocket* socket, int error) {
  socket->connectInFlight = false;
  socket->state = SocketClosed;
  SetCloseReason(socket, MapOsError(error));
  socket->finished = true;
  Notify(socket, EventConnectFailed);
}

// Returns false when nothing more is to be done for the socket in this round.
bool CompleteConnect(AsyncSocket* socket, uint32_t bits) {
  int error = PendingSocketError(socket->fd);
  if (socket->state == SocketClosed) {  // closed or aborted while connecting
    FailConnect(socket, error ? error : ECONNABORTED);
    return false;
  }
  if (error != 0) {
    FailConnect(socket, error);
    return false;
  }
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (getpeername(socket->fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
    // Still under way (a nudge asks early); a hang-up without an error is a failure.
    if (errno == ENOTCONN && !(bits & (EPOLLERR | EPOLLHUP))) return true;
    FailConnect(socket, ECONNABORTED);
    return false;
  }
  socket->connectInFlight = false;
  socket->hasConnection = !socket->datagram;
  socket->state = SocketConnected;
  Notify(socket, EventConnected);
  return StillThere();
}

void HandleReadiness(AsyncSocket* socket, uint32_t bits, bool nudge) {
  if (socket->connectInFlight && (bits & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
    if (!CompleteConnect(socket, bits)) return;
  }
  if (bits & EPOLLERR) {
    int error = PendingSocketError(socket->fd);
    if (error != 0 && socket->hangupError == 0) socket->hangupError = error;
  }
  if ((bits & EPOLLOUT) && !socket->sendQueue.Empty()) SocketFlush(socket);
  if (!socket->datagram && socket->state == SocketListening && (bits & EPOLLIN)) {
    Notify(socket, EventIncoming);
    if (!StillThere()) return;
  }
  bool readableNow = false;
  bool hangup = (bits & HangupBits) != 0;
  bool dataSocket = socket->datagram ? socket->state != SocketClosed : socket->hasConnection;
  if (dataSocket && !socket->finished && !socket->connectInFlight && (bits & EPOLLIN)) {
    // Without a hang-up a readable stream holds data; with one, readable may mean
    // only the end, and the socket is asked.
    if (nudge || socket->datagram || !hangup || ReadableBytes(socket->fd) > 0) {
      socket->readWaiting = true;
      readableNow = true;
      Notify(socket, EventReadable);
      if (!StillThere()) return;
    }
  }
  if (!socket->datagram && socket->hasConnection && !socket->finished && hangup) {
    // A readable event the owner let pass does not hold the close back.
    if (ReadableBytes(socket->fd) == 0 || (socket->readWaiting && !readableNow)) {
      socket->state = SocketClosed;
      SetCloseReason(socket, socket->hangupError ? MapOsError(socket->hangupError) : ErrNetRemoteClosed);
      socket->finished = true;
      Notify(socket, EventClosed);
    }
  }
}

sockaddr_in TargetOf(uint32_t address, uint16_t port) {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  target.sin_addr.s_addr = address;
  return target;
}

}  // namespace

void SocketReady(uint32_t id, uint32_t events) { DeliverSocketNotice(id, events, 0, 0); }

void DeliverSocketNotice(uint32_t id, uint32_t readyBits, uint32_t flags, uint32_t) {
  if (Layer().delivering) {
    // A loop run inside a callback: the socket's readiness waits for the callback
    // to end, and the socket is quiet until then, so that it is reported only once.
    AsyncSocket* waiting = FindSocketById(id);
    if (waiting && waiting->noticeDeferred && flags == 0) return;
    if (waiting) {
      waiting->noticeDeferred = true;
      SocketRearm(waiting, true);
    }
  }
  DeliveryScope scope(DeliverSocketNotice, id, readyBits, flags, 0);
  if (!scope.Entered()) return;
  AsyncSocket* socket = FindSocketById(id);
  if (!socket) return;  // destroyed after its readiness was collected
  socket->noticeDeferred = false;
  Layer().deliveringSocket = socket;
  HandleReadiness(socket, readyBits, (flags & NoticeNudge) != 0);
  if (StillThere()) SocketRearm(socket, true);
}

void DeliverConnectLookup(uint32_t handle, uint32_t address, uint32_t error, uint32_t) {
  DeliveryScope scope(DeliverConnectLookup, handle, address, error, 0);
  if (!scope.Entered()) return;
  AsyncSocket* socket = Layer().sockets;
  while (socket && socket->lookupHandle != handle) socket = socket->next;
  if (!socket || handle == 0) return;
  socket->lookupHandle = 0;
  if (socket->state != SocketConnecting) return;
  Layer().deliveringSocket = socket;
  int failure = static_cast<int>(error);
  if (failure == 0 && address != 0) {
    sockaddr_in target = TargetOf(address, socket->connectPort);
    if (connect(socket->fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 || errno == EINPROGRESS) {
      socket->connectInFlight = true;
    } else {
      failure = errno;
    }
  } else if (failure == 0) {
    failure = static_cast<int>(LookupHostNotFound);
  }
  if (!socket->connectInFlight) FailConnect(socket, failure);
  if (StillThere()) SocketRearm(socket, true);
}

void DeliverDatagramLookup(uint32_t handle, uint32_t address, uint32_t error, uint32_t) {
  DeliveryScope scope(DeliverDatagramLookup, handle, address, error, 0);
  if (!scope.Entered() || handle == 0) return;
  for (AsyncSocket* socket = Layer().sockets; socket; socket = socket->next) {
    for (DatagramLookup* node = socket->datagramLookups.First(); node; node = node->next) {
      if (node->lookupHandle != handle) continue;
      if (error == 0 && address != 0) {
        sockaddr_in target = TargetOf(address, node->port);
        sendto(socket->fd, node->data.get(), node->size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target),
               sizeof target);
      }
      socket->datagramLookups.Remove(node);
      ReturnLookupNode(node);
      return;
    }
  }
}

}  // namespace tandrel
