// Non-blocking TCP and UDP sockets whose events reach their owner as callbacks on
// the main thread, one at a time. Sends never block: what the system does not take
// at once waits in the socket's send queue and goes out when it can take more. Host
// names are looked up off the main thread for connecting and for datagrams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/error.h"
#include "base/memory.h"
#include "net/net_address.h"

namespace tandrel {

struct AsyncSocket;

enum SocketStateValue : uint8_t {
  SocketNew = 0,          // made or accepted; not listening or connecting
  SocketListening = 4,    // bound and listening (or bound, for UDP)
  SocketConnecting = 8,   // connect or host-name lookup under way
  SocketConnected = 16,   // the outgoing connection succeeded
  SocketClosed = 28,      // closed by either side or failed; the close reason says why
};

enum SocketEvent : uint32_t {
  EventReadable = 50,       // data can be read
  EventClosed = 52,         // the connection closed; the close reason is set
  EventIncoming = 53,       // a listening socket has a connection to accept
  EventConnected = 54,      // the outgoing connection succeeded
  EventConnectFailed = 55,  // the connect or its lookup failed; the close reason is set
};

enum SocketKind : uint8_t { SocketTcp, SocketUdp };

using SocketCallback = void (*)(void* context, AsyncSocket* socket, SocketEvent event);

constexpr uint32_t SendNodeCount = 2048;  // blocks that may wait in all send queues together
constexpr int SocketBufferSize = 131072;
constexpr int ListenBacklog = 128;

// Starts the main-thread call queue and the send-node pool, and installs the exit
// hook; readiness reaches the sockets through the main loop. Later calls do nothing.
void SocketLayerInit();
// The exit hook: destroys every socket, stops the helper threads and frees the
// pools. SocketLayerInit may start the layer again afterwards.
void SocketLayerShutdown();

// Raises ErrInvalidValue without a callback, ErrNetUnknown before SocketLayerInit.
AsyncSocket* SocketCreate(SocketCallback callback, void* context, SocketKind kind);
// Null, stale and already destroyed sockets are ignored.
void SocketDestroy(AsyncSocket* socket);

struct SocketDeleter {
  void operator()(AsyncSocket* socket) const { SocketDestroy(socket); }
};
using OwnedSocket = std::unique_ptr<AsyncSocket, SocketDeleter>;

// All interfaces; TCP listens with a backlog of 128, UDP only binds. Raises
// ErrNetInvalidState unless SocketNew.
void SocketListen(AsyncSocket* socket, uint16_t port);
// A connection waiting on the listening socket, or null when none is. Short of
// descriptors or memory, the listener pauses its notices (a second, doubling up to
// ten while the shortage lasts); only the first failure of a shortage raises. The peer's
// NetAddress is copied to address (at most *addressLength and 10 bytes) and
// *addressLength set to the count copied.
AsyncSocket* SocketAccept(AsyncSocket* listener, SocketCallback callback, void* context, uint8_t* address,
                          uint32_t* addressLength);
// The address is a 10-byte NetAddress, or with isText a text: numeric
// ("a.b.c.d:port", 0.0.0.0 meaning 127.0.0.1) or a host name with an optional
// ":port". The result arrives as EventConnected or EventConnectFailed.
void SocketConnect(AsyncSocket* socket, const void* address, size_t addressLength, bool isText);

// The block is the socket's from the call on, freed in every case, also when the
// call raises (ErrNetInvalidState on a closed socket, ErrNetNoResources when the
// block would have to wait and no send node may be had: the socket holds its share
// of the pool, or only the reserve is left). With an empty queue the system is
// always offered the block first.
void SocketSend(AsyncSocket* socket, MemBlock block, size_t size);
// Sends the caller's bytes, copying what has to wait; size 0 does nothing.
void SocketSendCopy(AsyncSocket* socket, const void* bytes, size_t size);
// Every byte readable now, or null with *size 0. *moreWaiting tells whether more
// arrived meanwhile. Either output may be null.
MemBlock SocketReceive(AsyncSocket* socket, size_t* size, bool* moreWaiting);

// UDP. A numeric address is sent at once (its result ignored); a host name first
// waits for its lookup. The block is freed in every case.
void SocketSendTo(AsyncSocket* socket, const void* address, size_t addressLength, MemBlock block, size_t size,
                  bool isText);
void SocketSendToCopy(AsyncSocket* socket, const void* address, size_t addressLength, const void* bytes,
                      size_t size, bool isText);
// One datagram and its sender, or null. The address is copied as for SocketAccept.
MemBlock SocketReceiveFrom(AsyncSocket* socket, uint8_t* address, uint32_t* addressLength, size_t* size,
                           bool* moreWaiting);

// Closes once the send queue is empty, with ErrNetLocalClosed.
void SocketClose(AsyncSocket* socket);
// Closes at once; the queue stays until SocketDestroy. A close reason already set
// is kept.
void SocketAbort(AsyncSocket* socket);

SocketStateValue SocketState(const AsyncSocket* socket);
// How many sockets are alive: made and not yet destroyed.
size_t SocketCount();
ErrorCode SocketCloseReason(const AsyncSocket* socket);
size_t SocketQueuedBytes(const AsyncSocket* socket);
// The NetAddress, at most capacity (and 10) bytes; returns the count copied. An
// unbound or listening socket gives the host's own address with its port.
size_t SocketLocalAddress(AsyncSocket* socket, uint8_t* address, size_t capacity);
size_t SocketPeerAddress(AsyncSocket* socket, uint8_t* address, size_t capacity);

// Gets stalled sockets going again (the user's Control+Alt+N): shows the busy
// pointer, and 300 ms later hands every socket a readable and a writable
// notification and puts the arrow back. Returns at once.
void SocketNudgeAll();
// The window layer installs the pointer change the nudge shows; null for none.
using SocketBusyPointerHook = void (*)(bool busy);
void SetSocketBusyPointerHook(SocketBusyPointerHook hook);

}  // namespace tandrel
