/*
 * Keeps the life cycle and receive side of transport connections over borrowed sockets. TxpCreate
 * enters a record in a live set, which the entry points consult before touching the record, so a
 * stale pointer is caught by address alone. After TxpStart picks the side, TxpStep moves socket
 * bytes into the receive buffer and then lets the handshake work on them. Failures funnel through
 * FailConnection, which leaves the record alive but dead to further reads until TxpDestroy.
 */
#include "net/txp_connection.h"

#include <algorithm>
#include <new>
#include <memory>
#include <utility>

#include "base/error.h"
#include "base/live_set.h"
#include "net/random_pool.h"
#include "net/txp_connection_record.h"
#include "net/txp_hello.h"
#include "net/txp_message_format.h"

namespace tandrel {

namespace {

// Every connection made and not destroyed.
LiveSet<TxpConnection>& LiveConnections() {
  // Never destroyed (see LiveSet).
  static LiveSet<TxpConnection>& live = *new LiveSet<TxpConnection>;
  return live;
}

// Null text passes only with length 0, which gives an empty name. Longer names are cut silently:
// 40 characters keep the first 31.
void SetName(PString* name, const char* text, size_t length) {
  if (!text && length > 0) RaiseError(ErrInvalidValue);
  PStringSetChars(name->Ref(), text, std::min(length, TxpNameMax));
}

}  // namespace

bool ConnectionAlive(const TxpConnection* connection) { return LiveConnections().Contains(connection); }

TxpConnection* CheckedConnection(TxpConnection* connection) { return &LiveConnections().Checked(connection); }

// Only the low half of status changes, so the next TxpReadStatus shows TxpClosed as new. The
// record stays in the live set; the owner must still destroy it.
void FailConnection(TxpConnection* connection) {
  connection->status |= TxpClosed;
  connection->state = TxpDead;
  connection->receive.Clear();
  SocketAbort(connection->socket);
}

void FailConnectionWith(TxpConnection* connection, ErrorCode code) {
  FailConnection(connection);
  RaiseError(code);
}

// With the default maximum this is 16 + 262144 + 2048 = 264208 bytes.
size_t ReceiveLimit(const TxpConnection* connection) {
  return static_cast<size_t>(TxpWireSize(connection->maxPayload)) + TxpHelloMaxSize;
}

size_t FillReceiveBuffer(TxpConnection* connection) {
  if (connection->state == TxpDead) return 0;
  size_t limit = ReceiveLimit(connection);
  size_t read = 0;
  // The socket is asked at least once on every step: that also lets it tell of the
  // next arrival. Beyond the limit the rest waits in the socket, which keeps a peer
  // that sends faster than the program reads from growing the buffer.
  do {
    size_t size = 0;
    bool more = false;
    MemBlock block = SocketReceive(connection->socket, &size, &more);
    // No block means nothing could be read now, whether the socket is empty, closed or in error;
    // none of these fails the connection here.
    if (!block || size == 0) break;
    try {
      connection->receive.Append(std::move(block), size);
    } catch (...) {
      // The bytes have already left the socket, so losing them would leave a gap in the stream;
      // the connection cannot go on.
      FailConnection(connection);
      throw;
    }
    read += size;
    if (!more) break;
  } while (connection->receive.Total() < limit);
  return read;
}

TxpConnection* TxpCreate(AsyncSocket* socket, uint32_t protocolId, uint8_t protocolVersion) {
  if (!socket) RaiseError(ErrInvalidValue);
  SocketState(socket);  // raises ErrInvalidObject for a socket that is not alive
  std::unique_ptr<TxpConnection> connection(new (std::nothrow) TxpConnection);
  if (!connection) RaiseError(ErrMemFull);
  connection->socket = socket;
  connection->protocolId = protocolId;
  connection->protocolVersion = protocolVersion;
  connection->messageCounter = Random32();
  try {
    // Registration comes last: if it throws, the unique_ptr frees the record and no dead address
    // stays in the set.
    LiveConnections().Insert(connection.get());
  } catch (...) {
    RaiseError(ErrMemFull);
  }
  return connection.release();
}

void TxpDestroy(TxpConnection* connection) {
  // Membership is tested before the record is read, so null or an already destroyed connection is
  // ignored.
  if (!LiveConnections().Contains(connection)) return;
  LiveConnections().Erase(connection);
  std::unique_ptr<TxpConnection> destroyed(connection);
  SecureWipe(connection->ownKey.data(), connection->ownKey.size());
  TwofishWipe(&connection->cipher);
  connection->heldPayload.reset();
  connection->receive.Clear();
}

void TxpSetLogin(TxpConnection* connection, const char* name, size_t length, const LoginKey& key) {
  CheckedConnection(connection);
  SetName(&connection->ownName, name, length);
  connection->ownKey = key;
}

void TxpSetChallenge(TxpConnection* connection, uint32_t word1, uint32_t word2, uint32_t word3) {
  CheckedConnection(connection);
  connection->challenge[0] = word1;
  connection->challenge[1] = word2;
  connection->challenge[2] = word3;
}

void TxpSetLoginCallback(TxpConnection* connection, TxpLoginCallback callback, void* context) {
  CheckedConnection(connection);
  connection->loginCallback = callback;
  connection->loginContext = context;
}

void TxpSetMaxMessage(TxpConnection* connection, uint32_t size) { CheckedConnection(connection)->maxPayload = size; }

void TxpStart(TxpConnection* connection, bool caller) {
  CheckedConnection(connection);
  // Nothing here returns to TxpIdle, so a second start raises, even after a failure.
  if (connection->state != TxpIdle) RaiseError(ErrProtocolBreach);
  if (caller) {
    connection->status |= TxpCaller;
    connection->state = TxpWaitConnect;
  } else {
    connection->status &= ~uint32_t{TxpCaller};
    connection->state = TxpWaitClientHello;
  }
}

size_t TxpStep(TxpConnection* connection) {
  CheckedConnection(connection);
  size_t read = FillReceiveBuffer(connection);
  // Runs even when nothing was read, since earlier bytes may still be buffered.
  AdvanceHandshake(connection);
  return read;
}

uint32_t TxpReadStatus(TxpConnection* connection) {
  CheckedConnection(connection);
  uint32_t bits = connection->status & 0xFFFF;
  uint32_t snapshot = connection->status >> 16;
  // The current bits become the snapshot for the next call, so each change is reported once. With
  // status 0x00010003 the result is 0x00020003 and 0x00030003 is stored; an immediate second call
  // returns 0x00000003.
  connection->status = bits | (bits << 16);
  return bits | ((bits ^ snapshot) << 16);
}

TxpHandshakeState TxpState(TxpConnection* connection) { return CheckedConnection(connection)->state; }

const uint8_t* TxpPeerName(TxpConnection* connection) { return CheckedConnection(connection)->peerName.Ref(); }

void TxpSetPeerName(TxpConnection* connection, const char* text, size_t length) {
  CheckedConnection(connection);
  SetName(&connection->peerName, text, length);
}

}  // namespace tandrel
