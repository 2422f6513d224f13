// One call's connection, the same in the program and in tandrel-peer: the socket and
// the transport on it, how an outgoing or an incoming one starts, one step of it,
// whether its close is news, and the rule by which a peer that cannot keep up misses
// sound packets. Knows nothing of the application around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/address_book.h"
#include "base/error.h"
#include "base/pstring.h"
#include "net/async_socket.h"
#include "net/login_key.h"
#include "net/txp_connection.h"

namespace tandrel {

// Messages of a call may be up to 1 MiB.
constexpr uint32_t CallMaxMessage = 1048576;
// "%NFO", version 1: what both ends of a call speak over the transport.
constexpr uint32_t CallProtocolId = 0x254E464F;
constexpr uint8_t CallProtocolVersion = 1;
// The port dialled when an address names none, whatever the own listening port is.
constexpr uint16_t CallDefaultPort = 10200;
// A connection that has not finished its handshake this long after it was accepted
// or placed is closed as a failed one, so that idle connections cannot hold the
// program's descriptors.
constexpr uint32_t CallHandshakeTimeoutMs = 30000;
// A call whose send queue holds this much skips sound packets.
constexpr size_t VoiceSendQueueLimit = 1048576;

// The transport is declared after the socket it borrows, so that it goes first.
struct CallLink {
  OwnedSocket socket;
  OwnedTransport transport;
  uint8_t peerAddress[20] = {};  // an incoming link's NetAddress
  bool outgoing = false;
  bool becameReady = false;  // the handshake completed once
};

// What a link's owner does with the news of a step. Payloads are the transport's
// until the hook returns; types this copy does not speak are taken and dropped
// unread, and so is a user name too short to hold one.
class CallLinkEvents {
 public:
  // The handshake has just completed.
  virtual void LinkReady() = 0;
  virtual void LinkUserName(std::string_view name) = 0;
  virtual void LinkAudioFormat(std::span<const uint8_t> payload) = 0;
  virtual void LinkSoundPacket(std::span<const uint8_t> payload) = 0;
  virtual void LinkChat(std::span<const uint8_t> payload) = 0;

 protected:
  ~CallLinkEvents() = default;
};

// The listening socket on the port (all interfaces). Raises what making or binding
// it raises, with nothing left behind.
OwnedSocket CallListen(SocketCallback callback, void* context, uint16_t port);

// Starts the caller's side towards the dial text ("host:port") with the login and
// its key. The socket's callback gets context.
void CallLinkDial(CallLink& link, SocketCallback callback, void* context, const PString& dial,
                  std::string_view login, const LoginKey& key);

// Takes one connection waiting on the listener and starts the listener's side on
// it, the challenge's third word being the grown connection counter; false when none
// waits. The socket's callback and the login check get their contexts.
bool CallLinkAccept(CallLink& link, AsyncSocket* listener, SocketCallback callback, void* context,
                    uint32_t& connectionCounter, TxpLoginCallback loginCheck, void* loginContext);

// The peer's address of an incoming link as text ("a.b.c.d:port").
std::string_view CallLinkAddressText(const CallLink& link, char (&text)[64]);

// One socket event of a link whose socket has not closed: the handshake one state
// further, LinkReady once it completes, then every waiting message. Each message is
// let go and the next one handled also when the handling of one raises; the first
// failure is raised once all are through.
void CallLinkStep(CallLink& link, CallLinkEvents& events);

// Whether the close of the link is news worth showing: a hang-up is none once the
// call was up, nor for a caller we never asked for, nor one we hung up ourselves; a
// transport that failed has raised its own error already.
bool CallCloseIsReported(const CallLink& link, ErrorCode reason, bool hungUpHere = false);

// Whether the end of a link whose handshake ran out of time is news worth showing:
// none when its transport failed already and told its own error.
bool CallTimeoutIsReported(const CallLink& link);

// Whether messages may go over the link: its handshake has completed.
bool CallLinkIsReady(const CallLink& link);
// Sends one message; false when it could not go (the socket has just closed, whose
// close event ends the call, or has no room for one more send).
bool CallLinkSend(CallLink& link, uint32_t type, std::span<const uint8_t> payload);
// Sends one sound packet unless the link's send queue holds VoiceSendQueueLimit: a
// peer that cannot keep up loses packets instead of gathering delay. False when the
// packet did not go.
bool CallLinkSendSound(CallLink& link, std::span<const uint8_t> packet);

// The key an incoming login is checked with: the address book entry of the peer's
// login name, or with guests allowed the guest key for a peer that gives none (then
// named "guest" on the transport). False refuses the login.
bool MatchIncomingLogin(const AddressBook& book, bool guests, TxpConnection* transport, const uint8_t* peerName,
                        LoginKey* key);

}  // namespace tandrel
