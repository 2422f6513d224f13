// A call: one TCP connection to another copy of the program, secured by the
// transport, carrying the user's name, the audio format, sound packets and chat.
// The application owns its calls; each call owns its link (socket and transport) and
// its output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/call_link.h"
#include "base/pstring.h"
#include "base/timer.h"
#include "net/async_socket.h"
#include "net/login_key.h"
#include "net/txp_connection.h"
#include "sound/sound_output.h"
#include "ui/window/deferred_window.h"
#include "ui/window/window_life.h"

namespace tandrel {

struct Application;
class AddressBook;

// The link's socket calls CallSocketHandler. The window and the output go before the
// link.
struct Call : CallLink {
  explicit Call(Application& owner) : app(&owner) {}
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  Application* app;
  OwnedOutput output;  // opened by the peer's audio format
  // Goes before the output and the link; may go from inside one of its own events
  // (its Disconnect button).
  DeferredWindowOwner<> callWindow;
  OwnedTimer handshakeTimer;  // ends the call if it is not ready in time; goes first
  uint32_t peerRate = 0;
  uint32_t prefill = 0;
  uint16_t peerLatency = 0;
  PString name;
  uint64_t sent = 0;
  uint64_t received = 0;
  uint32_t lastRefresh = 0;
};

// A call's shown name: first then second, cut to CallNameMax characters.
void SetCallName(PString& name, std::string_view first, std::string_view second = {});

// Whether the call's transport has completed its handshake and may carry messages.
bool CallIsReady(const Call& call);

// Starts an outgoing call to the first word of the address, shown as "Connecting to"
// the display name (or that word when there is none). Raises ErrNetInvalidAddress
// when the address holds no word, and the errors of making the socket and the
// connection.
Call* PlaceCall(Application& app, std::string_view display, std::string_view address, std::string_view login,
                const LoginKey& key);

// Makes the listening socket on the port (all interfaces); on failure the socket is
// destroyed and the error raised.
void StartListening(Application& app, uint16_t port);

// The listening socket's callback: accepts every pending connection.
void AcceptCalls(void* context, AsyncSocket* listener, SocketEvent event);
// The transport's login callback for incoming calls.
bool LoginCheck(void* context, const uint8_t* peerName, uint32_t reserved, LoginKey* key);
// The callback of every call socket.
void CallSocketHandler(void* context, AsyncSocket* socket, SocketEvent event);

// Removes the call from the list and destroys it with everything it owns.
void CloseCall(Application& app, Call* call);
// Sends the message to every ready call, in list order; a call whose send fails is
// skipped (its socket's close ends it).
void BroadcastMessage(Application& app, uint32_t type, std::span<const uint8_t> payload);
// Sends the own user name to one call.
void SendUserName(Application& app, Call& call);

// The text PlaceCall dials: the first word, control characters as "x", at most 255
// characters.
PString FirstWordOfAddress(std::string_view text);
// What PlaceCall dials for that first word: it with ":10200" appended when it names
// no port.
PString DialText(const PString& firstWord);
// Whether the address looks like a private LAN address ("192.168." or "10.").
bool LooksLikeLanAddress(const PString& address);

}  // namespace tandrel
