// A call: one TCP connection to another copy of the program, secured by the
// transport, carrying the user's name, the audio format, sound packets and chat.
// The application owns its calls; each call owns its socket, transport and output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/pstring.h"
#include "net/async_socket.h"
#include "net/login_key.h"
#include "net/txp_connection.h"

namespace tandrel {

struct Application;
class AddressBook;
struct SoundOutput;
struct Timer;
struct Window;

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

struct Call {
  explicit Call(Application& owner) : app(&owner) {}
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  Application* app;
  AsyncSocket* socket = nullptr;       // owned; its callback is CallSocketHandler
  TxpConnection* transport = nullptr;  // owned; borrows the socket
  SoundOutput* output = nullptr;       // owned; opened by the peer's audio format
  Timer* handshakeTimer = nullptr;     // owned; ends the call if it is not ready in time
  Window* callWindow = nullptr;
  uint32_t peerRate = 0;
  uint32_t prefill = 0;
  uint16_t peerLatency = 0;
  uint8_t peerAddress[20] = {};
  PString name;
  uint64_t sent = 0;
  uint64_t received = 0;
  uint32_t lastRefresh = 0;
  bool outgoing = false;
  bool becameReady = false;  // the handshake completed once
};

// A call's shown name: first then second, cut to CallNameMax characters.
void SetCallName(PString& name, std::string_view first, std::string_view second = {});

// Whether the call's transport has completed its handshake and may carry messages.
bool CallIsReady(const Call& call);

// Starts an outgoing call to the first word of the address. Raises
// ErrNetInvalidAddress when the address holds no word, and the errors of making the
// socket and the connection.
Call* PlaceCall(Application& app, const char* display, size_t displayLength, const char* address,
                size_t addressLength, const char* login, size_t loginLength, const LoginKey& key);

// Makes the listening socket on the port (all interfaces); on failure the socket is
// destroyed and the error raised.
void StartListening(Application& app, uint16_t port);

// The listening socket's callback: accepts every pending connection.
void AcceptCalls(void* context, AsyncSocket* listener, SocketEvent event);
// The transport's login callback for incoming calls.
bool LoginCheck(void* context, const uint8_t* peerName, uint32_t reserved, LoginKey* key);
// The key an incoming login is checked with: the address book entry of the peer's
// login name, or with guests allowed the guest key for a peer that gives none (then
// named "guest" on the transport). False refuses the login.
bool MatchIncomingLogin(const AddressBook& book, bool guests, TxpConnection* transport, const uint8_t* peerName,
                        LoginKey* key);
// The callback of every call socket.
void CallSocketHandler(void* context, AsyncSocket* socket, SocketEvent event);

// Removes the call from the list and destroys it with everything it owns.
void CloseCall(Application& app, Call* call);
// Sends the message to every ready call, in list order; a call whose send fails is
// skipped (its socket's close ends it).
void BroadcastMessage(Application& app, uint32_t type, const void* payload, size_t length);
// Sends the own user name to one call.
void SendUserName(Application& app, Call& call);

// The text PlaceCall dials: the first word, control characters as "x", at most 255
// characters.
PString FirstWordOfAddress(const char* text, size_t length);
// What PlaceCall dials for that first word: it with ":10200" appended when it names
// no port.
PString DialText(const PString& firstWord);
// Whether the address looks like a private LAN address ("192.168." or "10.").
bool LooksLikeLanAddress(const PString& address);

}  // namespace tandrel
