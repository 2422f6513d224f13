#include "app/call.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "app/address_book.h"
#include "app/app_alerts.h"
#include "app/application.h"
#include "app/call_messages.h"
#include "app/voice_path.h"
#include "app/chat.h"
#include "base/char_class.h"
#include "base/error_report.h"
#include "base/timer.h"
#include "net/net_address.h"
#include "net/random_pool.h"
#include "net/txp_message.h"
#include "sound/builtin_sounds.h"
#include "sound/sound_output.h"
#include "sound/sound_play_image.h"

namespace tandrel {

namespace {

void ReceiveUserName(Call& call, const uint8_t* payload, size_t length) {
  if (auto name = ParseUserName(payload, length)) SetCallName(call.name, *name);
}

void DispatchMessage(Application& app, Call& call, uint32_t type, const uint8_t* payload, size_t length) {
  switch (type) {
    case UserNameMessage:
      ReceiveUserName(call, payload, length);
      break;
    case AudioFormatMessage:
      ReceiveAudioFormat(app, call, payload, length);
      break;
    case SoundPacketMessage:
      ReceiveSoundPacket(app, call, payload, length);
      break;
    case ChatMessage:
      ReceiveChat(app, call, payload, length);
      break;
    default:
      // Types this copy does not speak are taken and dropped unread.
      break;
  }
}

// The ring announces a call that came in; one placed from here needs none.
void PlayRing(const Application& app) {
  if (app.ring != BuiltinSoundTelephone && app.ring != BuiltinSoundCowbell) return;
  std::span<const uint8_t> image = BuiltinSoundImage(app.ring);
  try {
    SoundPlayImage(image.data(), image.size(), 0);
  } catch (const SError&) {
    // A machine without a working output still takes the call.
  }
}

// A call still shaking hands when its time is up ends as a failed handshake: it is
// closed and the error raised for the dispatch guard to show. A transport that failed
// already has told its own error.
void HandshakeTimedOut(void* context, Timer*) {
  Call& call = *static_cast<Call*>(context);
  if (call.becameReady) return;
  bool reported = TxpState(call.transport) == TxpDead;
  CloseCall(*call.app, &call);
  if (!reported) RaiseError(ErrNetTimedOut);
}

void StartHandshakeTimer(Call& call) {
  call.handshakeTimer = TimerStart(HandshakeTimedOut, &call, call.app->handshakeTimeoutMs, false);
}

void CallBecameReady(Application& app, Call& call) {
  call.becameReady = true;
  TimerDestroy(call.handshakeTimer);
  call.handshakeTimer = nullptr;
  if (!call.outgoing) PlayRing(app);
  SendUserName(app, call);
  SendAudioFormat(app, call);
  AutoRecordCheck(app);
}

}  // namespace

Call::~Call() {
  TimerDestroy(handshakeTimer);
  SoundCloseOutput(output);
  TxpDestroy(transport);
  SocketDestroy(socket);
}

void SetCallName(PString& name, std::string_view first, std::string_view second) {
  name = PString::From(first);
  PStringAppendChars(name.Ref(), second.data(), second.size());
  if (name.Length() > CallNameMax) name.bytes[0] = CallNameMax;
}

bool CallIsReady(const Call& call) { return call.transport && TxpState(call.transport) == TxpOpen; }

PString FirstWordOfAddress(const char* text, size_t length) {
  size_t start = 0;
  while (start < length && IsWhiteSpace(static_cast<uint8_t>(text[start]))) ++start;
  PString word;
  for (size_t i = start; i < length && word.Length() < PStringMax; ++i) {
    uint8_t ch = static_cast<uint8_t>(text[i]);
    if (IsWhiteSpace(ch)) break;
    PStringAppendChar(word.Ref(), CharClass(ch) == CharControl ? 'x' : ch);
  }
  return word;
}

PString DialText(const PString& firstWord) {
  PString text = firstWord;
  if (!std::memchr(text.Chars(), ':', text.Length())) PStringAppendChars(text.Ref(), ":10200", 6);
  return text;
}

bool LooksLikeLanAddress(const PString& address) {
  std::string_view text = address.View();
  return (text.size() >= 8 && text.starts_with("192.168.")) || (text.size() >= 3 && text.starts_with("10."));
}

Call* PlaceCall(Application& app, const char* display, size_t displayLength, const char* address,
                size_t addressLength, const char* login, size_t loginLength, const LoginKey& key) {
  PString target = FirstWordOfAddress(address ? address : "", address ? addressLength : 0);
  if (target.Length() == 0) RaiseError(ErrNetInvalidAddress);
  if (!app.noLanWarning && LooksLikeLanAddress(target)) ShowLanWarningAlert();

  auto call = std::make_unique<Call>(app);
  call->outgoing = true;
  if (display && displayLength > 0)
    SetCallName(call->name, "Connecting to ", std::string_view(display, displayLength));
  else
    SetCallName(call->name, "Connecting to ", target.View());

  target = DialText(target);

  call->socket = SocketCreate(CallSocketHandler, call.get(), SocketTcp);
  call->transport = TxpCreate(call->socket, CallProtocolId, CallProtocolVersion);
  TxpSetMaxMessage(call->transport, CallMaxMessage);
  TxpSetLogin(call->transport, login ? login : "", login ? loginLength : 0, key);
  TxpStart(call->transport, true);
  StartHandshakeTimer(*call);
  SocketConnect(call->socket, target.Chars(), target.Length(), true);

  app.calls.push_back(std::move(call));
  return app.calls.back().get();
}

void StartListening(Application& app, uint16_t port) {
  AsyncSocket* socket = SocketCreate(AcceptCalls, &app, SocketTcp);
  try {
    SocketListen(socket, port);
  } catch (...) {
    SocketDestroy(socket);
    throw;
  }
  app.listeningSocket = socket;
}

void AcceptCalls(void* context, AsyncSocket* listener, SocketEvent event) {
  if (event != EventIncoming) return;
  Application& app = *static_cast<Application*>(context);
  for (;;) {
    auto call = std::make_unique<Call>(app);
    uint32_t addressLength = sizeof call->peerAddress;
    call->socket = SocketAccept(listener, CallSocketHandler, call.get(), call->peerAddress, &addressLength);
    if (!call->socket) return;
    char text[64];
    size_t length = FormatNetAddress(call->peerAddress, NetAddressSize, text, sizeof text);
    SetCallName(call->name, std::string_view(text, length));
    call->transport = TxpCreate(call->socket, CallProtocolId, CallProtocolVersion);
    ++app.connectionCounter;
    uint32_t first = Random32();
    uint32_t second = Random32();
    TxpSetChallenge(call->transport, first, second, app.connectionCounter);
    TxpSetLoginCallback(call->transport, LoginCheck, call.get());
    TxpSetMaxMessage(call->transport, CallMaxMessage);
    TxpStart(call->transport, false);
    StartHandshakeTimer(*call);
    app.calls.push_back(std::move(call));
  }
}

bool MatchIncomingLogin(const AddressBook& book, bool guests, TxpConnection* transport, const uint8_t* peerName,
                        LoginKey* key) {
  size_t length = peerName ? peerName[0] : 0;
  if (length > 0) {
    const AddressBookItem* item = book.FindItemByIncomingLogin(reinterpret_cast<const char*>(peerName + 1), length);
    if (!item) return false;
    *key = item->key;
    return true;
  }
  if (!guests) return false;
  TxpSetPeerName(transport, "guest", 5);
  *key = GuestKey;
  return true;
}

bool LoginCheck(void* context, const uint8_t* peerName, uint32_t, LoginKey* key) {
  Call& call = *static_cast<Call*>(context);
  return MatchIncomingLogin(call.app->addressBook, call.app->gest, call.transport, peerName, key);
}

void CallSocketHandler(void* context, AsyncSocket* socket, SocketEvent) {
  Call& call = *static_cast<Call*>(context);
  Application& app = *call.app;
  ErrorCode reason = SocketCloseReason(socket);
  if (reason == 0) {
    TxpStep(call.transport);
    uint32_t status = TxpReadStatus(call.transport);
    if ((status & TxpReady) && (status >> 16 & TxpReady)) CallBecameReady(app, call);
    size_t length;
    uint32_t type;
    bool reply;
    // The messages behind one whose handling fails are already read from the socket:
    // no later event would bring them back, so they are handled all the same, and the
    // first failure is raised once they are through.
    std::exception_ptr failure;
    while (const uint8_t* payload = TxpReceive(call.transport, &length, &type, nullptr, &reply)) {
      if (!reply) {
        try {
          DispatchMessage(app, call, type, payload, length);
        } catch (...) {
          if (!failure) failure = std::current_exception();
        }
      }
      TxpRelease(call.transport);
    }
    if (failure) std::rethrow_exception(failure);
    return;
  }
  // A hang-up is no news once the call was up, nor for a caller we never asked for.
  // A transport that failed has raised its own error already (a refused login, a
  // protocol fault): its abort is not shown a second time.
  bool ordinaryEnd = reason == ErrNetRemoteClosed || reason == ErrNetLocalClosed;
  bool transportReported = (TxpReadStatus(call.transport) & TxpClosed) != 0;
  if (!transportReported && (!ordinaryEnd || (!call.becameReady && call.outgoing))) {
    SError error{reason, nullptr, 0, 0, 0};
    ShowError(&error);
  }
  CloseCall(app, &call);
}

void CloseCall(Application& app, Call* call) {
  auto found = std::find_if(app.calls.begin(), app.calls.end(),
                            [call](const std::unique_ptr<Call>& entry) { return entry.get() == call; });
  if (found == app.calls.end()) return;
  std::unique_ptr<Call> closing = std::move(*found);
  app.calls.erase(found);
  closing.reset();
  AutoRecordCheck(app);
}

void BroadcastMessage(Application& app, uint32_t type, const void* payload, size_t length) {
  for (const std::unique_ptr<Call>& call : app.calls) {
    if (!CallIsReady(*call)) continue;
    try {
      TxpSend(call->transport, type, 0, payload, length);
    } catch (const SError&) {
      // A call whose socket closed or filled up misses this one; its close event ends it.
    }
  }
}

void SendUserName(Application& app, Call& call) {
  std::vector<uint8_t> payload = BuildUserName(app.name.View());
  TxpSend(call.transport, UserNameMessage, 0, payload.data(), payload.size());
}

}  // namespace tandrel
