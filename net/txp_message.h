// Typed messages over a ready TxpConnection: a 32-bit type, a payload up to the
// receiver's maximum, an id from the connection's counter (or, for a reply, the id
// answered). At most one received message is held at a time, until TxpRelease.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/txp_connection.h"

namespace tandrel {

// Sends a new message (replyTo 0) or a reply to message replyTo; returns its id.
// Raises ErrInvalidValue for type 0, for no payload with a length, or for a length
// over 32 bits; ErrProtocolBreach before TxpReady; and the errors of SocketSend
// (ErrNetInvalidState once the socket has closed, ErrNetNoResources).
uint32_t TxpSend(TxpConnection* connection, uint32_t type, uint32_t replyTo, const void* payload, size_t length);

// The payload of the next complete message, or null (every output 0) when none is
// complete. A message of length 0 gives a pointer that must not be read. The
// payload belongs to the connection until TxpRelease. Outputs may be null.
// Raises ErrProtocolBreach while a message is held. A length above the maximum or
// a reserved field other than 0 fails the connection with ErrNetLimitExceeded as
// soon as the header is in; an id or a type of 0 with ErrNetBadData.
const uint8_t* TxpReceive(TxpConnection* connection, size_t* length, uint32_t* type, uint32_t* id, bool* reply);

// Drops the held message; a null or dead connection is ignored.
void TxpRelease(TxpConnection* connection);

}  // namespace tandrel
