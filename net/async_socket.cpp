/*
 * Makes, accepts, connects, closes and destroys non-blocking sockets, whose records all hang on
 * the one SocketLayer that Layer() returns. SocketLayerInit has to run first, since SocketCreate
 * raises without it. A new descriptor goes through AddSocket, which gives it an id, links it into
 * the layer's list and id map, and puts it under watch if it has something to wait for. Listening
 * and connecting then move its state on and rearm it. Closing is separate from destroying:
 * SocketClose and SocketAbort leave the record in the list, and SocketDestroy takes it out and
 * returns what it held.
 */
#include "net/async_socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <new>

#include "base/exit_routine.h"
#include "base/main_loop.h"
#include "base/main_thread_calls.h"
#include "net/host_address.h"
#include "net/host_lookup.h"
#include "net/socket_layer.h"

namespace tandrel {

namespace {

void SetSocketOptions(int fd) {
  // Results ignored: on UDP sockets the TCP options simply fail.
  int size = SocketBufferSize;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  // Small sends go out at once instead of being held back to be merged with later ones.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
}

// Counts up from the last id given and passes over 0 and ids still in use. After 0xFFFFFFFF the
// increment wraps to 0, so the loop runs again and gives 1, or the next id that no live socket
// holds.
uint32_t NextSocketId() {
  SocketLayer& layer = Layer();
  do {
    ++layer.lastId;
  } while (layer.lastId == 0 || FindSocketById(layer.lastId));
  return layer.lastId;
}

// Where a neighbour is missing, the layer's head or tail pointer is changed in its place, so
// taking out the only socket leaves both null. The id must still be set, as it is the key into
// byId. The record itself is not returned here.
void Unlink(AsyncSocket* socket) {
  SocketLayer& layer = Layer();
  (socket->prev ? socket->prev->next : layer.sockets) = socket->next;
  (socket->next ? socket->next->prev : layer.lastSocket) = socket->prev;
  socket->next = nullptr;
  socket->prev = nullptr;
  layer.byId.erase(socket->id);
  socket->inList = false;
}

// Takes fd over: on failure it is closed before the error is raised.
AsyncSocket* AddSocket(int fd, SocketCallback callback, void* context, bool datagram, bool connected) {
  SetSocketOptions(fd);
  AsyncSocket* socket = TakeSocketRecord();
  if (!socket) {
    close(fd);
    RaiseError(ErrMemFull);
  }
  socket->fd = fd;
  socket->id = NextSocketId();
  socket->callback = callback;
  socket->context = context;
  socket->datagram = datagram;
  socket->hasConnection = connected;
  SocketLayer& layer = Layer();
  socket->prev = layer.lastSocket;
  (layer.lastSocket ? layer.lastSocket->next : layer.sockets) = socket;
  layer.lastSocket = socket;
  layer.byId.emplace(socket->id, socket);
  socket->inList = true;
  socket->tag = SocketTag;
  // A socket with nothing to wait for yet stays unwatched, which is no failure; SocketListen or
  // StartConnect rearms it later.
  if (SocketInterest(socket) != 0) {
    SocketRearm(socket);
    if (!socket->watched) {
      // Saved first, because the shutdown and close inside SocketDestroy can overwrite errno.
      // SocketDestroy also closes fd, so this failure keeps the rule above too.
      int error = errno;
      SocketDestroy(socket);
      RaiseOsError(error);
    }
  }
  return socket;
}

// A handle of 0 means no lookup, which works because HostLookupStart never returns 0. Clearing it
// makes a second call do nothing.
void CancelConnectLookup(AsyncSocket* socket) {
  if (socket->lookupHandle) HostLookupCancel(socket->lookupHandle);
  socket->lookupHandle = 0;
}

// The pauses of one shortage last 1000, 2000, 4000, 8000 and then 10000 ms, since 16000 is cut to
// the maximum.
constexpr uint32_t AcceptBackoffFirstMs = 1000;
constexpr uint32_t AcceptBackoffMaxMs = 10000;

bool IsAcceptShortage(int error) { return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM; }

// The backoff is left as it stands, so a failure right after the pause counts as the same shortage
// and waits longer. SocketAccept sets it back to 0 once it finds nothing pending.
void ResumeAccepting(void* context, Timer*) {
  auto* listener = static_cast<AsyncSocket*>(context);  // the timer dies with the socket
  listener->acceptPaused = false;
  SocketRearm(listener, true);
}

// Stops the listener's notices for a pause that doubles while the shortage lasts.
void PauseAccepting(AsyncSocket* listener) {
  listener->acceptBackoffMs = listener->acceptBackoffMs == 0
                                  ? AcceptBackoffFirstMs
                                  : std::min(listener->acceptBackoffMs * 2, AcceptBackoffMaxMs);
  listener->acceptPaused = true;
  SocketRearm(listener, true);
  // The timer made for the first pause is restarted for later ones, so a listener has one at most.
  if (listener->acceptResume) {
    TimerRestart(listener->acceptResume, listener->acceptBackoffMs, false);
  } else {
    listener->acceptResume = TimerStart(ResumeAccepting, listener, listener->acceptBackoffMs, false);
  }
}

// On a non-blocking socket EINPROGRESS is the normal answer: the handshake goes on by itself. A
// connect that succeeds at once takes the same path. If it raises, the state has not been changed.
void StartConnect(AsyncSocket* socket, const uint8_t* address) {
  sockaddr_in target = SockaddrFromNetAddress(address);
  if (connect(socket->fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0 && errno != EINPROGRESS) {
    RaiseLastSocketError();
  }
  socket->connectInFlight = true;
  socket->state = SocketConnecting;
  SocketRearm(socket);
}

}  // namespace

void SocketLayerInit() {
  SocketLayer& layer = Layer();
  if (layer.started) return;
  MainThreadCallsStart();
  try {
    layer.sendNodes.reset(new SendNode[SendNodeCount]);
  } catch (const std::bad_alloc&) {
    RaiseError(ErrMemFull);
  }
  layer.freeSendNodes = nullptr;
  // Linking from the back leaves the free list in array order: the last node goes in first with a
  // null next, and node 0 ends up at the head.
  for (uint32_t i = SendNodeCount; i > 0; --i) {
    layer.sendNodes[i - 1].next = layer.freeSendNodes;
    layer.freeSendNodes = &layer.sendNodes[i - 1];
  }
  layer.freeSendNodeCount = SendNodeCount;
  AddExitHook(SocketLayerShutdown);
  // Set last, so that a call that raised leaves the layer unstarted and a later one tries again.
  layer.started = true;
}

// The sockets go first, because destroying one hands back its send and lookup nodes and cancels
// its lookups; the pools and the lookup service must still be there for that.
void SocketLayerShutdown() {
  SocketLayer& layer = Layer();
  if (!layer.started) return;
  while (layer.sockets) SocketDestroy(layer.sockets);
  if (layer.nudgeTimer) {
    TimerDestroy(layer.nudgeTimer);
    layer.nudgeTimer = nullptr;
  }
  HostLookupStop();
  layer.freeSendNodes = nullptr;
  layer.freeSendNodeCount = 0;
  layer.sendNodes.reset();
  layer.freeLookups = nullptr;
  layer.lookupBlocks.clear();
  layer.deferred.clear();
  layer.started = false;
}

AsyncSocket* SocketCreate(SocketCallback callback, void* context, SocketKind kind) {
  if (!callback) RaiseError(ErrInvalidValue);
  if (!Layer().started) RaiseError(ErrNetUnknown);
  bool datagram = kind == SocketUdp;
  // Setting both flags in the call itself leaves no moment in which the descriptor could block or
  // be inherited by a program started from another thread.
  int fd = socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) RaiseLastOsError();
  return AddSocket(fd, callback, context, datagram, false);
}

void SocketDestroy(AsyncSocket* socket) {
  if (!SocketInList(socket)) return;
  SocketLayer& layer = Layer();
  Unlink(socket);
  // Keeps the layer from pointing at a record that is about to be returned.
  if (layer.deliveringSocket == socket) layer.deliveringSocket = nullptr;
  // Must come before close: once closed, the number can be given to a new descriptor, and
  // forgetting it then would hit the wrong one.
  if (socket->watched) LoopForgetFd(socket->fd);
  socket->watched = false;
  TimerDestroy(socket->acceptResume);
  socket->acceptResume = nullptr;
  if (socket->fd >= 0) {
    shutdown(socket->fd, SHUT_RDWR);
    close(socket->fd);
    socket->fd = -1;
  }
  CancelConnectLookup(socket);
  while (SendNode* node = socket->sendQueue.TakeFirst()) ReturnSendNode(node);
  socket->queuedNodes = 0;
  // Each datagram held back for a host name has a lookup of its own, to be cancelled before its
  // node is returned.
  while (DatagramLookup* node = socket->datagramLookups.TakeFirst()) {
    HostLookupCancel(node->lookupHandle);
    ReturnLookupNode(node);
  }
  socket->tag = 0;
  ReturnSocketRecord(socket);
}

void SocketListen(AsyncSocket* socket, uint16_t port) {
  CheckedSocket(socket);
  if (socket->state != SocketNew) RaiseError(ErrNetInvalidState);
  if (!socket->datagram) {
    // A restarted program can listen again at once, past the old connections' TIME_WAIT.
    int one = 1;
    setsockopt(socket->fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  // When bind fails the state is still SocketNew, so the same socket can try another port.
  if (bind(socket->fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) RaiseLastSocketError();
  if (!socket->datagram && listen(socket->fd, ListenBacklog) != 0) RaiseLastSocketError();
  socket->state = SocketListening;
  SocketRearm(socket);
}

AsyncSocket* SocketAccept(AsyncSocket* listener, SocketCallback callback, void* context, uint8_t* address,
                          uint32_t* addressLength) {
  CheckedSocket(listener);
  if (!callback) RaiseError(ErrInvalidValue);
  sockaddr_in peer{};
  socklen_t peerLength = sizeof peer;
  int fd = accept4(listener->fd, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK) listener->acceptBackoffMs = 0;  // caught up: the shortage is over
    // A peer that gave up before it was accepted (ECONNABORTED) or a signal (EINTR) leaves no
    // connection to hand out, so both count as none pending.
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED || error == EINVAL) {
      return nullptr;  // nothing pending (EINVAL: not listening)
    }
    if (IsAcceptShortage(error)) {
      // The connection stays in the backlog and the listener stays readable: asking
      // again at once would spin and raise on every round. Only the first failure of
      // a shortage is raised.
      bool first = listener->acceptBackoffMs == 0;
      // Makes acceptBackoffMs nonzero, which is why first is read before it. In a lasting shortage
      // the first call pauses 1000 ms and raises; the next pauses 2000 ms and returns null.
      PauseAccepting(listener);
      if (!first) return nullptr;
    }
    // The pause may have overwritten errno, and RaiseLastSocketError is given no code of its own.
    errno = error;
    RaiseLastSocketError();
  }
  // If this raises, fd is already closed and the caller's address buffer has not been touched.
  AsyncSocket* socket = AddSocket(fd, callback, context, false, true);
  if (address && addressLength) {
    *addressLength = static_cast<uint32_t>(CopyNetAddress(NetAddressFromSockaddr(peer), address, *addressLength));
  }
  return socket;
}

void SocketConnect(AsyncSocket* socket, const void* address, size_t addressLength, bool isText) {
  CheckedSocket(socket);
  if (!address || addressLength == 0) RaiseError(ErrInvalidValue);
  if (socket->state != SocketNew) RaiseError(ErrNetInvalidState);
  if (!isText) {
    if (addressLength != NetAddressSize) RaiseError(ErrNetInvalidAddress);
    StartConnect(socket, static_cast<const uint8_t*>(address));
    return;
  }
  AddressText text = ReadAddressText(static_cast<const char*>(address), addressLength);
  if (text.numeric) {
    StartConnect(socket, text.address.bytes);
    return;
  }
  if (text.hostNameLength == 0) RaiseError(ErrNetInvalidAddress);
  // Started before the state changes: if it raises, the socket is still SocketNew. A lookup yields
  // an address alone, so the port is kept in connectPort until then.
  socket->lookupHandle = HostLookupStart(text.hostName, text.hostNameLength, DeliverConnectLookup);
  socket->connectPort = text.port;
  socket->state = SocketConnecting;
}

void SocketClose(AsyncSocket* socket) {
  if (!SocketAlive(socket) || socket->state == SocketClosed) return;
  if (socket->sendQueue.Empty()) {
    CancelConnectLookup(socket);
    ShutDownBoth(socket);
    socket->state = SocketClosed;
    SetCloseReason(socket, ErrNetLocalClosed);
  } else {
    // The state stays as it is, so the waiting blocks can still go out before the close.
    socket->closeWhenDrained = true;
  }
}

// Does not look at the queue. Blocks left there keep their send nodes out of the shared pool until
// SocketDestroy returns them.
void SocketAbort(AsyncSocket* socket) {
  if (!SocketAlive(socket) || socket->state == SocketClosed) return;
  ShutDownBoth(socket);
  CancelConnectLookup(socket);
  SetCloseReason(socket, ErrNetLocalClosed);
  socket->state = SocketClosed;
}

SocketStateValue SocketState(const AsyncSocket* socket) { return CheckedSocket(socket)->state; }

ErrorCode SocketCloseReason(const AsyncSocket* socket) { return CheckedSocket(socket)->closeReason; }

size_t SocketQueuedBytes(const AsyncSocket* socket) { return CheckedSocket(socket)->queuedBytes; }

size_t SocketLocalAddress(AsyncSocket* socket, uint8_t* address, size_t capacity) {
  CheckedSocket(socket);
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (getsockname(socket->fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) RaiseLastSocketError();
  if (length != sizeof(sockaddr_in)) RaiseError(ErrUnknown);
  NetAddress result = NetAddressFromSockaddr(reinterpret_cast<const sockaddr_in&>(local));
  if (result.bytes[0] == 0 && result.bytes[1] == 0 && result.bytes[2] == 0 && result.bytes[3] == 0) {
    uint32_t own = HostOwnAddress();
    std::memcpy(result.bytes, &own, 4);
  }
  return CopyNetAddress(result, address, capacity);
}

// Without a connected peer getpeername fails, so this raises rather than returning 0.
size_t SocketPeerAddress(AsyncSocket* socket, uint8_t* address, size_t capacity) {
  CheckedSocket(socket);
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (getpeername(socket->fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) RaiseLastSocketError();
  if (length != sizeof(sockaddr_in)) RaiseError(ErrUnknown);
  return CopyNetAddress(NetAddressFromSockaddr(reinterpret_cast<const sockaddr_in&>(peer)), address, capacity);
}

}  // namespace tandrel
