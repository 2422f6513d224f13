/*
 * Sends and receives typed messages on a connection whose handshake is complete. TxpSend picks the
 * id, has the message encrypted into one block and hands that to the socket. TxpReceive decrypts
 * the header, waits for the whole message and returns a decrypted copy, while the encrypted bytes
 * stay in the receive buffer. TxpRelease then removes those bytes, so each received message needs
 * a release before the next TxpReceive.
 */
#include "net/txp_message.h"

#include <cstdint>
#include <utility>

#include "base/error.h"
#include "net/txp_connection_record.h"
#include "net/txp_message_format.h"

namespace tandrel {

namespace {

// What TxpReceive hands out for a message without payload: present, not readable.
const uint8_t emptyPayloadMark = 0;

void ClearOutputs(size_t* length, uint32_t* type, uint32_t* id, bool* reply) {
  if (length) *length = 0;
  if (type) *type = 0;
  if (id) *id = 0;
  if (reply) *reply = false;
}

}  // namespace

uint32_t TxpSend(TxpConnection* connection, uint32_t type, uint32_t replyTo, const void* payload, size_t length) {
  if (!connection || type == 0) RaiseError(ErrInvalidValue);
  CheckedConnection(connection);
  if (!(connection->status & TxpReady)) RaiseError(ErrProtocolBreach);
  // The header's length field has 32 bits; this check keeps the cast below from cutting the
  // length.
  if (length > UINT32_MAX || (!payload && length > 0)) RaiseError(ErrInvalidValue);

  TxpHeader header;
  if (replyTo != 0) {
    header.id = replyTo;
    header.flags = TxpFlagReply;
  } else {
    header.id = TxpNextMessageId(connection->messageCounter);
    // Stored before the send, so an id is not used again even if the send fails. Replies leave the
    // counter alone. After 0xFFFFFFFF the next id is 1.
    connection->messageCounter = header.id;
  }
  header.type = type;
  header.length = static_cast<uint32_t>(length);
  size_t size = 0;
  MemBlock wire = EncodeTxpMessage(connection->cipher, header, static_cast<const uint8_t*>(payload), &size);
  SocketSend(connection->socket, std::move(wire), size);
  return header.id;
}

const uint8_t* TxpReceive(TxpConnection* connection, size_t* length, uint32_t* type, uint32_t* id, bool* reply) {
  CheckedConnection(connection);
  ClearOutputs(length, type, id, reply);
  // The wire size marks a held message because an empty one has no heldPayload; its wire size is
  // still 16.
  if (connection->heldWireSize != 0) RaiseError(ErrProtocolBreach);
  TxpReceiveBuffer& receive = connection->receive;
  if (connection->state != TxpOpen || receive.Total() < TxpHeaderSize) return nullptr;

  // The header is decrypted from a copy, again on every call until the whole
  // message is in: the buffer itself stays as it came.
  uint8_t block[TxpHeaderSize];
  receive.Peek(0, block, sizeof block);
  TwofishDecrypt(connection->cipher, block, block, 1);
  TxpHeader header = ReadTxpHeader(block);
  // Checked before the body is awaited or memory is allocated, so an announced length above the
  // maximum costs neither.
  if (header.length > connection->maxPayload || header.reserved != 0) {
    FailConnectionWith(connection, ErrNetLimitExceeded);
  }
  uint64_t wireSize = TxpWireSize(header.length);
  if (receive.Total() < wireSize) return nullptr;
  if (header.id == 0 || header.type == 0) FailConnectionWith(connection, ErrNetBadData);

  const uint8_t* result = &emptyPayloadMark;
  if (header.length > 0) {
    // A length of 20 is padded to 32. The block holds the padding too, but only 20 is reported to
    // the program.
    size_t padded = static_cast<size_t>(TxpPaddedSize(header.length));
    MemBlock payload = MemBlockAllocate(padded);
    // Blocks that straddle two chunks are gathered here first, so the result does not
    // depend on how the bytes arrived.
    receive.Peek(TxpHeaderSize, payload.get(), padded);
    TwofishDecrypt(connection->cipher, payload.get(), payload.get(), padded / TwofishBlockSize);
    connection->heldPayload = std::move(payload);
    result = connection->heldPayload.get();
  }
  // Set only after the payload is ready: if the allocation raises, nothing is held and the message
  // stays buffered for another call.
  connection->heldWireSize = static_cast<size_t>(wireSize);
  if (length) *length = header.length;
  if (type) *type = header.type;
  if (id) *id = header.id;
  if (reply) *reply = (header.flags & TxpFlagReply) != 0;
  return result;
}

void TxpRelease(TxpConnection* connection) {
  if (!connection || !ConnectionAlive(connection) || connection->heldWireSize == 0) return;
  // Consumes header, payload and padding together, so the buffer then begins at the next message's
  // header.
  connection->receive.Consume(connection->heldWireSize);
  connection->heldWireSize = 0;
  connection->heldPayload.reset();
}

}  // namespace tandrel
