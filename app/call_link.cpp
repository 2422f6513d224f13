/*
 * Sets up the socket and transport of one call and turns socket events into hook calls. Dialling
 * and accepting differ in who brings the login and who checks it, but both finish configuring the
 * transport before they start it. From then on CallLinkStep, run once per socket event, advances
 * the handshake and passes waiting messages to the owner's CallLinkEvents. The remaining functions
 * answer from the transport's state whether to send, and whether an ending should be shown.
 */
#include "app/call_link.h"

#include <exception>

#include "app/call_messages.h"
#include "net/net_address.h"
#include "net/random_pool.h"
#include "net/txp_message.h"

namespace tandrel {

OwnedSocket CallListen(SocketCallback callback, void* context, uint16_t port) {
  // Owned before SocketListen runs, so an error raised there destroys the socket on the way out.
  OwnedSocket socket(SocketCreate(callback, context, SocketTcp));
  SocketListen(socket.get(), port);
  return socket;
}

void CallLinkDial(CallLink& link, SocketCallback callback, void* context, const PString& dial,
                  std::string_view login, const LoginKey& key) {
  link.outgoing = true;
  link.socket.reset(SocketCreate(callback, context, SocketTcp));
  link.transport.reset(TxpCreate(link.socket.get(), CallProtocolId, CallProtocolVersion));
  TxpSetMaxMessage(link.transport.get(), CallMaxMessage);
  TxpSetLogin(link.transport.get(), login.data(), login.size(), key);
  // The message limit and login are in place before the transport starts, and the socket connects
  // last, when its transport is there to take the first event.
  TxpStart(link.transport.get(), true);
  SocketConnect(link.socket.get(), dial.Chars(), dial.Length(), true);
}

bool CallLinkAccept(CallLink& link, AsyncSocket* listener, SocketCallback callback, void* context,
                    uint32_t& connectionCounter, TxpLoginCallback loginCheck, void* loginContext) {
  uint32_t addressLength = sizeof link.peerAddress;
  link.socket.reset(SocketAccept(listener, callback, context, link.peerAddress, &addressLength));
  if (!link.socket) return false;
  link.outgoing = false;
  link.transport.reset(TxpCreate(link.socket.get(), CallProtocolId, CallProtocolVersion));
  ++connectionCounter;
  // Drawn into named variables because C++ leaves the evaluation order of function arguments open;
  // this fixes which draw is the first word.
  uint32_t first = Random32();
  uint32_t second = Random32();
  TxpSetChallenge(link.transport.get(), first, second, connectionCounter);
  TxpSetLoginCallback(link.transport.get(), loginCheck, loginContext);
  TxpSetMaxMessage(link.transport.get(), CallMaxMessage);
  TxpStart(link.transport.get(), false);
  return true;
}

std::string_view CallLinkAddressText(const CallLink& link, char (&text)[64]) {
  size_t length = FormatNetAddress(link.peerAddress, NetAddressSize, text, sizeof text);
  return std::string_view(text, length);
}

namespace {

// One message that is not a reply, to its hook.
void DispatchMessage(CallLinkEvents& events, uint32_t type, std::span<const uint8_t> payload) {
  switch (type) {
    case UserNameMessage:
      if (auto name = ParseUserName(payload)) events.LinkUserName(*name);
      break;
    case AudioFormatMessage:
      events.LinkAudioFormat(payload);
      break;
    case SoundPacketMessage:
      events.LinkSoundPacket(payload);
      break;
    case ChatMessage:
      events.LinkChat(payload);
      break;
    default:
      break;
  }
}

}  // namespace

void CallLinkStep(CallLink& link, CallLinkEvents& events) {
  TxpConnection* transport = link.transport.get();
  TxpStep(transport);
  uint32_t status = TxpReadStatus(transport);
  // TxpReady must be set in both the low and the high 16 bits for LinkReady to be called. The flag
  // is set before the hook, so the link counts as having been up even if the hook raises.
  if ((status & TxpReady) && (status >> 16 & TxpReady)) {
    link.becameReady = true;
    events.LinkReady();
  }
  size_t length;
  uint32_t type;
  bool reply;
  // The messages behind one whose handling fails are already read from the socket:
  // no later event would bring them back, so they are handled all the same, and the
  // first failure is raised once they are through.
  std::exception_ptr failure;
  // The payload is lent until TxpRelease, which therefore follows the hook and also runs for
  // replies and failed messages. The transport is used again after each hook, so a hook must not
  // destroy the link.
  while (const uint8_t* payload = TxpReceive(transport, &length, &type, nullptr, &reply)) {
    if (!reply) {
      try {
        DispatchMessage(events, type, std::span<const uint8_t>(payload, length));
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
    TxpRelease(transport);
  }
  if (failure) std::rethrow_exception(failure);
}

bool CallCloseIsReported(const CallLink& link, ErrorCode reason, bool hungUpHere) {
  bool ordinaryEnd = reason == ErrNetRemoteClosed || reason == ErrNetLocalClosed;
  bool transportReported = (TxpReadStatus(link.transport.get()) & TxpClosed) != 0;
  // A remote close before the handshake is news for a call placed here, but not for an accepted
  // one. After the handshake it is news for neither, while another reason, such as a network
  // error, is news for both.
  bool news = !ordinaryEnd || (!link.becameReady && link.outgoing && !hungUpHere);
  return news && !transportReported;
}

bool CallTimeoutIsReported(const CallLink& link) { return TxpState(link.transport.get()) != TxpDead; }

bool CallLinkIsReady(const CallLink& link) { return link.transport && TxpState(link.transport.get()) == TxpOpen; }

bool CallLinkSend(CallLink& link, uint32_t type, std::span<const uint8_t> payload) {
  try {
    TxpSend(link.transport.get(), type, 0, payload.data(), payload.size());
  } catch (const SError&) {
    return false;
  }
  return true;
}

bool CallLinkSendSound(CallLink& link, std::span<const uint8_t> packet) {
  // Tested before the packet is added: with 1048575 bytes queued it still goes, with 1048576 it is
  // dropped.
  if (SocketQueuedBytes(link.socket.get()) >= VoiceSendQueueLimit) return false;
  return CallLinkSend(link, SoundPacketMessage, packet);
}

bool MatchIncomingLogin(const AddressBook& book, bool guests, TxpConnection* transport, const uint8_t* peerName,
                        LoginKey* key) {
  std::string_view login = PStringView(peerName);
  if (!login.empty()) {
    const AddressBookItem* item = book.FindItemByIncomingLogin(login);
    // A name the book does not hold is refused even when guests are allowed; the guest key is only
    // for an empty name.
    if (!item) return false;
    *key = item->key;
    return true;
  }
  if (!guests) return false;
  TxpSetPeerName(transport, "guest", 5);
  *key = GuestKey;
  return true;
}

}  // namespace tandrel
