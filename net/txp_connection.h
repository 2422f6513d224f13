// TxpConnection: one TCP AsyncSocket turned into an authenticated, encrypted channel
// for typed messages. Both ends send a "%TXP" hello; the caller answers the
// listener's challenge with a SHA-1 proof over its LoginKey; the listener looks the
// caller's name up, checks the proof and sends a one-byte verdict. Messages then
// travel under Twofish with that key (net/txp_message.h). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/async_socket.h"
#include "net/login_key.h"

namespace tandrel {

struct TxpConnection;

// Status bits (the low half of TxpReadStatus).
enum : uint32_t {
  TxpCaller = 0x01,       // started as caller
  TxpConnected = 0x02,    // caller: TCP connected and hello sent
  TxpClosed = 0x04,       // the connection failed or was refused
  TxpLoginFailed = 0x08,  // the login was refused (on either side)
  TxpReady = 0x10,        // the handshake is complete; messages may be sent
};

enum TxpHandshakeState : uint8_t {
  TxpIdle = 0,
  TxpWaitConnect = 1,      // caller: waiting for the TCP connection
  TxpWaitServerHello = 2,  // caller: hello sent, waiting for the listener's hello
  TxpWaitVerdict = 3,      // caller: proof sent, waiting for the verdict byte
  TxpWaitClientHello = 4,  // listener: waiting for the caller's hello
  TxpWaitProof = 5,        // listener: hello sent, waiting for the proof
  TxpOpen = 6,             // messages flow
  TxpDead = 8,             // failed or refused; nothing more is read
};

constexpr uint32_t TxpDefaultMaxMessage = 262144;

// The listener's key lookup: writes the 32-byte key and returns true when it admits
// the name (a PString). reserved is 0.
using TxpLoginCallback = bool (*)(void* context, const uint8_t* peerName, uint32_t reserved, LoginKey* key);

// Every operation raises ErrInvalidValue for a null connection and ErrInvalidObject
// for one that is not alive, except TxpDestroy and TxpRelease, which ignore both.

// The socket is borrowed and must outlive the connection. Starts in TxpIdle with
// the maximum payload 262144 and the message counter at Random32().
TxpConnection* TxpCreate(AsyncSocket* socket, uint32_t protocolId, uint8_t protocolVersion);
// Wipes the keys, frees the held message and every buffered byte; leaves the socket.
void TxpDestroy(TxpConnection* connection);

// Destroy it before the socket it borrows.
struct TransportDeleter {
  void operator()(TxpConnection* connection) const { TxpDestroy(connection); }
};
using OwnedTransport = std::unique_ptr<TxpConnection, TransportDeleter>;

// The caller's name (cut to 31 characters) and key.
void TxpSetLogin(TxpConnection* connection, const char* name, size_t length, const LoginKey& key);
// The listener's three challenge words, sent in its hello.
void TxpSetChallenge(TxpConnection* connection, uint32_t word1, uint32_t word2, uint32_t word3);
void TxpSetLoginCallback(TxpConnection* connection, TxpLoginCallback callback, void* context);
// The largest payload a received message may have.
void TxpSetMaxMessage(TxpConnection* connection, uint32_t size);
// Raises ErrProtocolBreach unless TxpIdle.
void TxpStart(TxpConnection* connection, bool caller);

// Reads what the socket holds and advances the handshake by at most one state;
// returns the bytes read. A failure aborts the socket, sets TxpClosed and TxpDead,
// and is then raised: ErrNetUnknownProtocol, ErrNetPeerTooOld, ErrNetPeerTooNew,
// ErrNetBadData, ErrNetLimitExceeded, ErrNetBadLogin (caller refused), or the
// error of a send. A listener that refuses a login raises nothing: it sends the
// refusal, closes the socket gracefully and sets TxpClosed and TxpLoginFailed.
size_t TxpStep(TxpConnection* connection);

// The status bits in the low 16 bits and, in the high 16, the bits that changed since
// the previous call.
uint32_t TxpReadStatus(TxpConnection* connection);
TxpHandshakeState TxpState(TxpConnection* connection);

// The peer's name as a PString: the caller's name on the listener's side.
const uint8_t* TxpPeerName(TxpConnection* connection);
void TxpSetPeerName(TxpConnection* connection, const char* text, size_t length);

}  // namespace tandrel
