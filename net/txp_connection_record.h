// Inside the transport: the TxpConnection record and the helpers that the
// handshake and the message operations share. Only net/txp_* sources, and tests
// and fuzz targets that need to set a field directly, include this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/memory.h"
#include "base/pstring.h"
#include "net/login_key.h"
#include "net/txp_cipher.h"
#include "net/txp_connection.h"
#include "net/txp_receive_buffer.h"

namespace tandrel {

struct TxpConnection {
  AsyncSocket* socket = nullptr;  // borrowed
  uint32_t protocolId = 0;
  uint32_t maxPayload = TxpDefaultMaxMessage;
  MemBlock heldPayload;           // the message TxpReceive handed out, if any
  size_t heldWireSize = 0;        // its size in the receive buffer; 0 when none is held
  uint32_t messageCounter = 0;
  PString ownName;
  PString peerName;
  uint32_t challenge[3] = {};
  TxpLoginCallback loginCallback = nullptr;
  void* loginContext = nullptr;
  uint32_t status = 0;  // bits in the low half, the last snapshot in the high half
  TxpHandshakeState state = TxpIdle;
  uint8_t protocolVersion = 0;
  TxpReceiveBuffer receive;
  LoginKey ownKey = {};
  TwofishKey cipher = {};
};

// Null raises ErrInvalidValue; a connection that is not alive ErrInvalidObject,
// without reading its memory.
TxpConnection* CheckedConnection(TxpConnection* connection);
bool ConnectionAlive(const TxpConnection* connection);

// Sets TxpClosed and TxpDead, aborts the socket and drops the buffered bytes.
void FailConnection(TxpConnection* connection);
[[noreturn]] void FailConnectionWith(TxpConnection* connection, ErrorCode code);

// What one step may buffer before it stops reading: a whole message of the largest
// size and a hello. A single read can add at most what the socket holds.
size_t ReceiveLimit(const TxpConnection* connection);
// Takes what the socket holds into the receive buffer; returns the bytes read.
size_t FillReceiveBuffer(TxpConnection* connection);

// Moves the handshake by at most one state over what is buffered.
void AdvanceHandshake(TxpConnection* connection);

}  // namespace tandrel
