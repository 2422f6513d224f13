// The handshake states of a TxpConnection, one state per step.
#include <utility>

#include "base/error.h"
#include "net/txp_connection_record.h"
#include "net/txp_hello.h"

namespace tandrel {

namespace {

// The verdict is a single byte, and the caller takes any value other than 16 as a refusal.
constexpr uint8_t VerdictAccept = 16;
constexpr uint8_t VerdictRefuse = 1;

// Runs a send of the handshake; a failing send fails the connection first.
template <class Send>
void SendOrFail(TxpConnection* connection, Send&& send) {
  try {
    send();
  } catch (...) {
    FailConnection(connection);
    throw;
  }
}

// Both ends send the same form. The caller's hello carries its own challenge words too, but the
// listener takes only the name from it.
void SendHello(TxpConnection* connection) {
  SendOrFail(connection, [connection] {
    size_t size = 0;
    MemBlock hello = BuildTxpHello(connection->protocolId, connection->protocolVersion, connection->ownName.Ref(),
                                   connection->challenge, &size);
    SocketSend(connection->socket, std::move(hello), size);
  });
}

// True once the whole hello is buffered and its header and banner are sound. The
// header is checked as soon as its 32 bytes are in, so an oversized or foreign
// hello fails before the rest is waited for.
bool TakeHelloLayout(TxpConnection* connection, TxpHelloLayout* layout) {
  TxpReceiveBuffer& receive = connection->receive;
  uint8_t header[TxpHelloHeaderSize];
  // Peek leaves the bytes in place, so while a hello is incomplete each step starts again from its
  // header. The calling step consumes the hello once it has taken what it needs.
  if (!receive.Peek(0, header, sizeof header)) return false;
  if (ErrorCode error = CheckTxpHelloHeader(header, connection->protocolId, connection->protocolVersion, layout)) {
    FailConnectionWith(connection, error);
  }
  // Example: a 5-character name and no extension make 32 + 67 + 5 = 104 bytes to wait for. Past
  // this test the banner is known to be buffered, so the next Peek needs no check.
  if (receive.Total() < layout->totalLength) return false;
  uint8_t banner[TxpBannerSize];
  receive.Peek(layout->BannerOffset(), banner, sizeof banner);
  if (!TxpBannerMatches(banner)) FailConnectionWith(connection, ErrNetBadData);
  return true;
}

void StepWaitConnect(TxpConnection* connection) {
  if (SocketState(connection->socket) != SocketConnected) return;
  connection->status |= TxpConnected;
  // The state moves on only after the send succeeds; a failing send leaves TxpDead in place
  // instead.
  SendHello(connection);
  connection->state = TxpWaitServerHello;
}

void StepWaitServerHello(TxpConnection* connection) {
  TxpHelloLayout layout;
  if (!TakeHelloLayout(connection, &layout)) return;
  uint8_t challenge[TxpChallengeSize];
  // Taken as raw bytes, without conversion to words, because the proof is computed over them
  // exactly as sent.
  connection->receive.Peek(TxpChallengeOffset, challenge, sizeof challenge);
  uint8_t proof[TxpProofSize];
  ComputeTxpProof(connection->ownKey, challenge, proof);
  SendOrFail(connection, [&] { SocketSendCopy(connection->socket, proof, sizeof proof); });
  // Removes exactly this hello, extension and name included, so that the next byte in the buffer
  // is the verdict.
  connection->receive.Consume(layout.totalLength);
  connection->state = TxpWaitVerdict;
}

void StepWaitVerdict(TxpConnection* connection) {
  uint8_t verdict = 0;
  if (!connection->receive.Peek(0, &verdict, 1)) return;
  connection->receive.Consume(1);
  if (verdict != VerdictAccept) {
    FailConnection(connection);
    // Set before the raise, so a program that catches ErrNetBadLogin can also read the reason from
    // the status.
    connection->status |= TxpLoginFailed;
    RaiseError(ErrNetBadLogin);
  }
  // The cipher must be keyed before the state becomes TxpOpen, because TxpReceive decrypts with it
  // from then on. Bytes that followed the verdict stay buffered as the start of the first message.
  TwofishSetKey(&connection->cipher, connection->ownKey.data());
  connection->state = TxpOpen;
  connection->status |= TxpReady;
}

void StepWaitClientHello(TxpConnection* connection) {
  TxpHelloLayout layout;
  if (!TakeHelloLayout(connection, &layout)) return;
  uint8_t name[TxpNameMax];
  // The length byte can announce up to 255 characters, but the local array holds 31. A
  // 40-character name is cut to 31, while all 139 bytes of its hello are consumed below.
  size_t nameLength = layout.nameLength < TxpNameMax ? layout.nameLength : TxpNameMax;
  connection->receive.Peek(layout.NameOffset(), name, nameLength);
  PStringSetChars(connection->peerName.Ref(), reinterpret_cast<const char*>(name), nameLength);
  SendHello(connection);
  connection->receive.Consume(layout.totalLength);
  connection->state = TxpWaitProof;
}

// The refusal byte goes out before the socket closes; nothing is raised here, the
// caller learns of it from the byte.
void Refuse(TxpConnection* connection) {
  try {
    SocketSendCopy(connection->socket, &VerdictRefuse, 1);
    SocketClose(connection->socket);
  } catch (const SError&) {
    // If the refusal cannot be sent or the socket cannot close gracefully, it is aborted; the
    // connection ends up dead either way.
    SocketAbort(connection->socket);
  }
  connection->status |= TxpClosed | TxpLoginFailed;
  connection->state = TxpDead;
  connection->receive.Clear();
}

void StepWaitProof(TxpConnection* connection) {
  uint8_t received[TxpProofSize];
  if (!connection->receive.Peek(0, received, sizeof received)) return;
  connection->receive.Consume(sizeof received);

  LoginKey key = {};
  bool admitted = false;
  // Without a callback nobody is admitted, so every login is refused.
  if (connection->loginCallback) {
    try {
      admitted = connection->loginCallback(connection->loginContext, connection->peerName.Ref(), 0, &key);
    } catch (...) {
      SecureWipe(key.data(), key.size());
      FailConnection(connection);
      throw;
    }
  }
  uint8_t challenge[TxpChallengeSize];
  TxpChallengeBytes(connection->challenge, challenge);
  uint8_t expected[TxpProofSize];
  ComputeTxpProof(key, challenge, expected);
  // Both conditions are needed: a name the callback rejects is refused whatever proof came with
  // it.
  bool proven = admitted && ConstantTimeEqual(received, expected, sizeof expected);
  // The tables are built before the key is wiped; from here on the listener keeps the key only in
  // this expanded form.
  if (proven) TwofishSetKey(&connection->cipher, key.data());
  SecureWipe(key.data(), key.size());
  SecureWipe(expected, sizeof expected);
  if (!proven) {
    Refuse(connection);
    return;
  }
  // If the verdict cannot be sent, FailConnection replaces this state with TxpDead. TxpReady
  // follows the send because TxpSend tests that bit: a message sent earlier would reach the caller
  // where it expects the verdict byte.
  connection->state = TxpOpen;
  SendOrFail(connection, [connection] { SocketSendCopy(connection->socket, &VerdictAccept, 1); });
  connection->status |= TxpReady;
}

}  // namespace

// The state is read once per call, so bytes for a later state wait for the next step. In TxpOpen
// the buffer is left alone, since its bytes are messages for TxpReceive.
void AdvanceHandshake(TxpConnection* connection) {
  switch (connection->state) {
    case TxpWaitConnect:
      StepWaitConnect(connection);
      break;
    case TxpWaitServerHello:
      StepWaitServerHello(connection);
      break;
    case TxpWaitVerdict:
      StepWaitVerdict(connection);
      break;
    case TxpWaitClientHello:
      StepWaitClientHello(connection);
      break;
    case TxpWaitProof:
      StepWaitProof(connection);
      break;
    case TxpIdle:
    case TxpOpen:
    case TxpDead:
      break;
  }
}

}  // namespace tandrel
