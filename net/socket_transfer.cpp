// Sending and receiving: stream sends that queue under back-pressure, the flush that
// pushes the queue out, receives of everything readable, and datagrams.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

#include "base/error_report.h"
#include "net/async_socket.h"
#include "net/host_lookup.h"
#include "net/socket_layer.h"

namespace tandrel {

namespace {

// Every receive reads into this one chunk and copies out what came: the main thread
// is the only reader. Larger than a datagram can be and than a socket buffer holds.
constexpr size_t ReceiveChunkSize = 256 * 1024;

uint8_t* ReceiveChunk() {
  static uint8_t* chunk = new uint8_t[ReceiveChunkSize];
  return chunk;
}

// Losing the connection is not a send error of its own: the hang-up reports it.
void ReportSendError(int error) {
  switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ENETDOWN:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ENOTCONN:
    case EPIPE:
    case ESHUTDOWN:
      return;
    default:
      DebugMessage("Winsock send error!  (%i)", error);
  }
}

size_t SendNow(int fd, const uint8_t* bytes, size_t size) {
  ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
  if (sent < 0) {
    ReportSendError(errno);
    return 0;
  }
  return static_cast<size_t>(sent);
}

// A block that waits whole (nothing of it went out) may take a node while the
// socket holds less than its share and the pool more than the reserve: a peer that
// stops reading then fills only its own part, and the others keep sending.
bool QueueMayGrow(const AsyncSocket* socket) {
  return socket->queuedNodes < SendNodeShare && FreeSendNodeCount() > SendNodeReserve;
}

// Sends at once when nothing waits, else queues. owned is the caller's block handed
// over (kept whole with the sent offset), or null to copy what is left of bytes.
void SendOrQueue(AsyncSocket* socket, const uint8_t* bytes, size_t size, MemBlock owned) {
  bool first = socket->sendQueue.Empty();
  size_t taken = 0;
  if (first) {
    // An empty queue always offers the block to the system first. The rest of a
    // block taken in part must wait, so a node for it has to exist (the reserve is
    // for this) before anything is sent: half a message never goes on the wire.
    if (FreeSendNodeCount() == 0) RaiseError(ErrNetNoResources);
    taken = SendNow(socket->fd, bytes, size);
    if (taken == size) return;
    if (taken == 0 && !QueueMayGrow(socket)) RaiseError(ErrNetNoResources);
  } else if (!QueueMayGrow(socket)) {
    RaiseError(ErrNetNoResources);
  }
  SendNode* node = TakeSendNode();
  size_t offset = 0;
  if (owned) {
    node->block = std::move(owned);
    node->size = size;
    offset = taken;
  } else {
    try {
      node->block = MemBlockDuplicate(bytes + taken, size - taken);
    } catch (...) {
      ReturnSendNode(node);
      throw;
    }
    node->size = size - taken;
  }
  // The offset belongs to the first node only; a block queued behind others starts at 0.
  if (first) socket->sentOffset = offset;
  socket->sendQueue.Append(node);
  ++socket->queuedNodes;
  socket->queuedBytes += node->size - offset;
  // Behind other blocks the queue may have room by now; a block that was just tried
  // is not tried twice in a row.
  if (!first) SocketFlush(socket);
  SocketRearm(socket);
}

void SendDatagram(AsyncSocket* socket, const sockaddr_in& target, const uint8_t* bytes, size_t size) {
  // The result is ignored: a datagram may be lost anyway.
  sendto(socket->fd, bytes, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target), sizeof target);
}

// Sends now to a numeric address, or queues the datagram behind its host's lookup.
// owned holds the bytes when the caller handed a block over, else they are copied
// for the wait.
void SendToAddress(AsyncSocket* socket, const void* address, size_t addressLength, const uint8_t* bytes,
                   size_t size, MemBlock owned, bool isText) {
  if (!isText) {
    if (addressLength != NetAddressSize) RaiseError(ErrNetInvalidAddress);
    SendDatagram(socket, SockaddrFromNetAddress(static_cast<const uint8_t*>(address)), bytes, size);
    return;
  }
  AddressText text = ReadAddressText(static_cast<const char*>(address), addressLength);
  if (text.numeric) {
    SendDatagram(socket, SockaddrFromNetAddress(text.address.bytes), bytes, size);
    return;
  }
  if (text.hostNameLength == 0) RaiseError(ErrNetInvalidAddress);
  DatagramLookup* node = TakeLookupNode();
  try {
    node->data = owned ? std::move(owned) : MemBlockDuplicate(bytes, size);
    node->size = size;
    node->port = text.port;
    node->lookupHandle = HostLookupStart(text.hostName, text.hostNameLength, DeliverDatagramLookup);
  } catch (...) {
    ReturnLookupNode(node);
    throw;
  }
  socket->datagramLookups.Append(node);
}

// Readable-again bookkeeping for the receive operations: the socket waits for data
// once more when the receive is over, however it ends.
class ReceiveScope {
 public:
  explicit ReceiveScope(AsyncSocket* socket) : socket_(socket), wasWaiting_(socket->readWaiting) {
    socket->readWaiting = false;
  }
  ~ReceiveScope() {
    if (wasWaiting_) SocketRearm(socket_);
  }
  ReceiveScope(const ReceiveScope&) = delete;
  ReceiveScope& operator=(const ReceiveScope&) = delete;

 private:
  AsyncSocket* socket_;
  bool wasWaiting_;
};

}  // namespace

void SocketFlush(AsyncSocket* socket) {
  while (SendNode* node = socket->sendQueue.First()) {
    ssize_t sent = send(socket->fd, node->block.get() + socket->sentOffset, node->size - socket->sentOffset,
                        MSG_NOSIGNAL);
    if (sent <= 0) {
      if (sent < 0) ReportSendError(errno);
      break;
    }
    socket->sentOffset += static_cast<size_t>(sent);
    socket->queuedBytes -= static_cast<size_t>(sent);
    if (socket->sentOffset == node->size) {
      socket->sendQueue.TakeFirst();
      --socket->queuedNodes;
      ReturnSendNode(node);
      socket->sentOffset = 0;
    }
  }
  if (socket->sendQueue.Empty() && socket->closeWhenDrained) {
    socket->closeWhenDrained = false;
    ShutDownBoth(socket);
    socket->state = SocketClosed;
    SetCloseReason(socket, ErrNetLocalClosed);
  }
}

void SocketSend(AsyncSocket* socket, MemBlock block, size_t size) {
  MemBlock owned = std::move(block);  // freed here whenever it is not queued
  CheckedSocket(socket);
  if (!owned) RaiseError(ErrInvalidValue);
  if (socket->state == SocketClosed) RaiseError(ErrNetInvalidState);
  if (size == 0) return;
  const uint8_t* bytes = owned.get();
  SendOrQueue(socket, bytes, size, std::move(owned));
}

void SocketSendCopy(AsyncSocket* socket, const void* bytes, size_t size) {
  CheckedSocket(socket);
  if (size == 0) return;
  if (!bytes) RaiseError(ErrInvalidValue);
  SendOrQueue(socket, static_cast<const uint8_t*>(bytes), size, nullptr);
}

MemBlock SocketReceive(AsyncSocket* socket, size_t* size, bool* moreWaiting) {
  CheckedSocket(socket);
  if (size) *size = 0;
  if (moreWaiting) *moreWaiting = false;
  ReceiveScope scope(socket);
  // One read takes what the socket holds, up to the chunk: no count is asked first.
  // A full chunk means more may wait.
  uint8_t* chunk = ReceiveChunk();
  ssize_t received = recv(socket->fd, chunk, ReceiveChunkSize, MSG_DONTWAIT);
  if (received < 1) return nullptr;
  MemBlock block = MemBlockDuplicate(chunk, static_cast<size_t>(received));
  if (size) *size = static_cast<size_t>(received);
  if (moreWaiting) *moreWaiting = static_cast<size_t>(received) == ReceiveChunkSize;
  return block;
}

void SocketSendTo(AsyncSocket* socket, const void* address, size_t addressLength, MemBlock block, size_t size,
                  bool isText) {
  MemBlock owned = std::move(block);
  CheckedSocket(socket);
  if (!address || addressLength == 0 || !owned) RaiseError(ErrInvalidValue);
  if (size == 0) return;
  const uint8_t* bytes = owned.get();
  SendToAddress(socket, address, addressLength, bytes, size, std::move(owned), isText);
}

void SocketSendToCopy(AsyncSocket* socket, const void* address, size_t addressLength, const void* bytes,
                      size_t size, bool isText) {
  CheckedSocket(socket);
  if (size == 0) return;
  if (!address || addressLength == 0 || !bytes) RaiseError(ErrInvalidValue);
  SendToAddress(socket, address, addressLength, static_cast<const uint8_t*>(bytes), size, nullptr, isText);
}

MemBlock SocketReceiveFrom(AsyncSocket* socket, uint8_t* address, uint32_t* addressLength, size_t* size,
                           bool* moreWaiting) {
  CheckedSocket(socket);
  if (size) *size = 0;
  if (moreWaiting) *moreWaiting = false;
  uint32_t capacity = addressLength ? *addressLength : 0;
  if (addressLength) *addressLength = 0;
  ReceiveScope scope(socket);
  // One datagram into the chunk (larger than any datagram). An empty one would read
  // as nothing and hide the ones behind it: it is dropped.
  uint8_t* chunk = ReceiveChunk();
  sockaddr_in sender{};
  socklen_t senderLength = sizeof sender;
  ssize_t received = -1;
  for (int dropped = 0; dropped < 64; ++dropped) {
    senderLength = sizeof sender;
    received = recvfrom(socket->fd, chunk, ReceiveChunkSize, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender),
                        &senderLength);
    if (received != 0 || !socket->datagram) break;
  }
  if (received < 1) return nullptr;
  MemBlock block = MemBlockDuplicate(chunk, static_cast<size_t>(received));
  if (size) *size = static_cast<size_t>(received);
  if (address && addressLength && senderLength == sizeof sender) {
    *addressLength = static_cast<uint32_t>(CopyNetAddress(NetAddressFromSockaddr(sender), address, capacity));
  }
  if (moreWaiting) *moreWaiting = ReadableBytes(socket->fd) > 0;
  return block;
}

}  // namespace tandrel
