/*
 * Keeps the one SocketLayer instance and the bookkeeping around its sockets: finding and checking
 * them, deriving what each waits for, and recycling records and queue nodes. SocketInterest works
 * out the epoll bits from the socket's fields alone, and SocketRearm hands them to the main loop,
 * so a changed field takes effect only at the next SocketRearm. Freed records and nodes go to free
 * lists in the layer and are taken from there first. No lock guards any of this here.
 */
#include "net/socket_layer.h"

#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <new>

#include "base/main_loop.h"

namespace tandrel {

namespace {

constexpr uint32_t LookupNodesPerBlock = 64;

SocketLayer layer;

}  // namespace

SocketLayer& Layer() { return layer; }

AsyncSocket* FindSocketById(uint32_t id) {
  auto found = layer.byId.find(id);
  return found == layer.byId.end() ? nullptr : found->second;
}

bool SocketInList(const AsyncSocket* socket) { return socket && socket->inList; }

bool SocketAlive(const AsyncSocket* socket) { return SocketInList(socket) && socket->tag == SocketTag; }

AsyncSocket* CheckedSocket(const AsyncSocket* socket) {
  if (!socket) RaiseError(ErrInvalidValue);
  if (!SocketAlive(socket)) RaiseError(ErrInvalidObject);
  return const_cast<AsyncSocket*>(socket);
}

// Records stay in the vector once made, so the difference is those in use: 5 made and 2 free give
// 3.
size_t SocketCount() { return layer.records.size() - layer.freeRecords.size(); }

void SetCloseReason(AsyncSocket* socket, ErrorCode reason) {
  if (socket->closeReason == 0) socket->closeReason = reason;
}

void ShutDownBoth(AsyncSocket* socket) {
  if (socket->fd >= 0) shutdown(socket->fd, SHUT_RDWR);
}

uint32_t SocketInterest(const AsyncSocket* socket) {
  if (socket->finished || socket->fd < 0 || socket->noticeDeferred || socket->acceptPaused) return 0;
  constexpr uint32_t In = EPOLLIN, Out = EPOLLOUT, ReadHangup = EPOLLRDHUP;
  uint32_t reading = socket->readWaiting ? 0u : In;
  // A non-blocking connect reports its end, good or bad, as writability, so readWaiting has no say
  // yet.
  if (socket->connectInFlight) return Out;
  if (socket->datagram) return socket->state == SocketClosed ? 0u : reading;
  if (socket->state == SocketListening) return In;  // TCP reaches it only by listen
  // With unread data already announced and blocks queued, this gives ReadHangup | Out.
  if (socket->hasConnection) return ReadHangup | reading | (socket->sendQueue.Empty() ? 0u : Out);
  return 0;  // made but not connected, or waiting for its lookup
}

void SocketRearm(AsyncSocket* socket, bool force) {
  if (!force && layer.deliveringSocket == socket) return;
  uint32_t interest = SocketInterest(socket);
  if (interest == 0) {
    // Out of the set: a hang-up is reported even without interest, and would repeat.
    if (socket->watched) LoopForgetFd(socket->fd);
    socket->watched = false;
    socket->watchedEvents = 0;
    return;
  }
  if (socket->watched && interest == socket->watchedEvents) return;
  bool done = socket->watched ? LoopChangeFd(socket->fd, interest, SocketReady, socket->id)
                              : LoopWatchFd(socket->fd, interest, SocketReady, socket->id);
  // On refusal the old fields stay, so the next SocketRearm tries again.
  if (!done) return;
  socket->watched = true;
  socket->watchedEvents = interest;
}

AsyncSocket* TakeSocketRecord() {
  if (layer.freeRecords.empty()) {
    try {
      // Reserving first means a failure here leaves no record that could not be returned later.
      layer.freeRecords.reserve(layer.records.size() + 1);
      layer.records.push_back(std::make_unique<AsyncSocket>());
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return layer.records.back().get();
  }
  AsyncSocket* record = layer.freeRecords.back();
  layer.freeRecords.pop_back();
  return record;
}

void ReturnSocketRecord(AsyncSocket* socket) {
  // Rebuilding in place clears inList and tag at the same address, so an old pointer fails
  // SocketAlive until the record is taken again.
  socket->~AsyncSocket();
  new (socket) AsyncSocket;
  layer.freeRecords.push_back(socket);  // room was reserved when the record was made
}

SendNode* TakeSendNode() {
  SendNode* node = layer.freeSendNodes;
  if (node) {
    layer.freeSendNodes = node->next;
    node->next = nullptr;
    --layer.freeSendNodeCount;
  }
  return node;
}

// The node must already be out of its send queue, because its next link is overwritten here.
void ReturnSendNode(SendNode* node) {
  node->block.reset();
  node->size = 0;
  node->next = layer.freeSendNodes;
  layer.freeSendNodes = node;
  ++layer.freeSendNodeCount;
}

uint32_t FreeSendNodeCount() { return layer.freeSendNodeCount; }

DatagramLookup* TakeLookupNode() {
  if (!layer.freeLookups) {
    std::unique_ptr<DatagramLookup[]> block(new (std::nothrow) DatagramLookup[LookupNodesPerBlock]);
    if (!block) RaiseError(ErrMemFull);
    try {
      // Growing this vector moves only the block pointers, so nodes already handed out keep their
      // addresses.
      layer.lookupBlocks.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
      RaiseError(ErrMemFull);
    }
    DatagramLookup* nodes = layer.lookupBlocks.back().get();
    for (uint32_t i = 0; i < LookupNodesPerBlock; ++i) {
      nodes[i].next = layer.freeLookups;
      layer.freeLookups = &nodes[i];
    }
  }
  DatagramLookup* node = layer.freeLookups;
  layer.freeLookups = node->next;
  node->next = nullptr;
  return node;
}

void ReturnLookupNode(DatagramLookup* node) {
  node->data.reset();
  node->size = 0;
  node->lookupHandle = 0;
  node->port = 0;
  node->next = layer.freeLookups;
  layer.freeLookups = node;
}

size_t ReadableBytes(int fd) {
  int count = 0;
  // A negative count would become a huge size_t, so it counts as failure.
  if (fd < 0 || ioctl(fd, FIONREAD, &count) != 0 || count < 0) return 0;
  return static_cast<size_t>(count);
}

}  // namespace tandrel
