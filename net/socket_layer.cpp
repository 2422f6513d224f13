#include "net/socket_layer.h"

#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <new>

#include "net/socket_notifier.h"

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

bool SocketAlive(const AsyncSocket* socket) { return layer.live.Contains(socket); }

AsyncSocket* CheckedSocket(const AsyncSocket* socket) {
  // The layer's own record: const only in the caller's view of it.
  return &layer.live.Checked(const_cast<AsyncSocket*>(socket));
}

size_t SocketCount() { return layer.live.Size(); }

void SetCloseReason(AsyncSocket* socket, ErrorCode reason) {
  if (socket->closeReason == 0) socket->closeReason = reason;
}

void ShutDownBoth(AsyncSocket* socket) {
  if (socket->fd >= 0) shutdown(socket->fd, SHUT_RDWR);
}

uint32_t SocketInterest(const AsyncSocket* socket) {
  if (socket->finished || socket->fd < 0) return 0;
  constexpr uint32_t In = EPOLLIN, Out = EPOLLOUT, ReadHangup = EPOLLRDHUP;
  uint32_t reading = socket->readWaiting ? 0u : In;
  if (socket->connectInFlight) return Out;
  if (socket->datagram) return socket->state == SocketClosed ? 0u : reading;
  if (socket->state == SocketListening) return In;  // TCP reaches it only by listen
  if (socket->hasConnection) return ReadHangup | reading | (socket->sendQueue.Empty() ? 0u : Out);
  return 0;  // made but not connected, or waiting for its lookup
}

void SocketRearm(AsyncSocket* socket, bool force) {
  if (!force && layer.deliveringSocket == socket) return;
  uint32_t interest = SocketInterest(socket);
  if (interest == 0) return;
  if (!force && interest == socket->armedEvents) return;
  if (NotifierArm(socket->fd, socket->id, interest, &socket->registered)) socket->armedEvents = interest;
}

SendNode* TakeSendNode() {
  SendNode* node = layer.freeSendNodes;
  if (node) {
    layer.freeSendNodes = node->next;
    node->next = nullptr;
  }
  return node;
}

void ReturnSendNode(SendNode* node) {
  node->block.reset();
  node->size = 0;
  node->next = layer.freeSendNodes;
  layer.freeSendNodes = node;
}

uint32_t FreeSendNodeCount() {
  uint32_t count = 0;
  for (SendNode* node = layer.freeSendNodes; node; node = node->next) ++count;
  return count;
}

DatagramLookup* TakeLookupNode() {
  if (!layer.freeLookups) {
    std::unique_ptr<DatagramLookup[]> block(new (std::nothrow) DatagramLookup[LookupNodesPerBlock]);
    if (!block) RaiseError(ErrMemFull);
    try {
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
  if (fd < 0 || ioctl(fd, FIONREAD, &count) != 0 || count < 0) return 0;
  return static_cast<size_t>(count);
}

}  // namespace tandrel
