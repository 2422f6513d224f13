/*
 * Carries a call from dialling or accepting through to its close. PlaceCall and AcceptCalls make a
 * Call, start its link and handshake timer, then move it into the application's list, which owns
 * it from there. Socket events reach CallSocketHandler, which steps the link and passes its news
 * through CallEvents to the voice, chat and list code, or closes the call once the socket has a
 * close reason. The socket and the timer hold plain pointers to the Call, and CloseCall destroys
 * it, so no reference to a call may be used after closing it.
 */
#include "app/call.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "app/address_book.h"
#include "app/app_alerts.h"
#include "app/application.h"
#include "app/call_messages.h"
#include "app/main_window.h"
#include "app/voice_path.h"
#include "app/chat.h"
#include "base/char_class.h"
#include "base/error_report.h"
#include "base/timer.h"
#include "net/txp_message.h"
#include "sound/builtin_sounds.h"
#include "sound/sound_output.h"
#include "sound/sound_play_image.h"

namespace tandrel {

namespace {

// The ring announces a call that came in; one placed from here needs none.
void PlayRing(const Application& app) {
  if (app.settings.ring != BuiltinSoundTelephone && app.settings.ring != BuiltinSoundCowbell) return;
  std::span<const uint8_t> image = BuiltinSoundImage(app.settings.ring);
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
  // Asked before the close, which destroys the call; the error is raised last, when the call is
  // already out of the list.
  bool news = CallTimeoutIsReported(call);
  CloseCall(*call.app, &call);
  if (news) RaiseError(ErrNetTimedOut);
}

// The timer keeps the Call's heap address, which stays the same when the owning pointer moves into
// the list.
void StartHandshakeTimer(Call& call) {
  call.handshakeTimer.reset(TimerStart(HandshakeTimedOut, &call, call.app->settings.handshakeTimeoutMs, false));
}

// What the call does with its link's news.
class CallEvents final : public CallLinkEvents {
 public:
  CallEvents(Application& app, Call& call) : app_(app), call_(call) {}

  void LinkReady() override {
    call_.handshakeTimer.reset();
    if (!call_.outgoing) PlayRing(app_);
    SendUserName(app_, call_);
    SendAudioFormat(app_, call_);
    AutoRecordCheck(app_);
  }
  void LinkUserName(std::string_view name) override {
    SetCallName(call_.name, name);
    RepaintCallRow(app_, call_);
  }
  void LinkAudioFormat(std::span<const uint8_t> payload) override { ReceiveAudioFormat(app_, call_, payload); }
  void LinkSoundPacket(std::span<const uint8_t> payload) override { ReceiveSoundPacket(app_, call_, payload); }
  void LinkChat(std::span<const uint8_t> payload) override { ReceiveChat(app_, call_, payload); }

 private:
  Application& app_;
  Call& call_;
};

}  // namespace

void SetCallName(PString& name, std::string_view first, std::string_view second) {
  name = PString::From(first);
  PStringAppendChars(name.Ref(), second.data(), second.size());
  // Cuts by rewriting the length byte: "Connecting to " takes 14 characters, which leaves 49 of
  // the 63 for the second part.
  if (name.Length() > CallNameMax) name.bytes[0] = CallNameMax;
}

bool CallIsReady(const Call& call) { return CallLinkIsReady(call); }

// Blank text gives an empty word, which PlaceCall refuses; "  myhost:7000 home" gives
// "myhost:7000".
PString FirstWordOfAddress(std::string_view text) {
  const size_t length = text.size();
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
  // The literal has to agree with CallDefaultPort: "myhost" becomes "myhost:10200", while
  // "myhost:7000" stays as it is.
  if (!std::memchr(text.Chars(), ':', text.Length())) PStringAppendChars(text.Ref(), ":10200", 6);
  return text;
}

bool LooksLikeLanAddress(const PString& address) {
  std::string_view text = address.View();
  return (text.size() >= 8 && text.starts_with("192.168.")) || (text.size() >= 3 && text.starts_with("10."));
}

Call* PlaceCall(Application& app, std::string_view display, std::string_view address, std::string_view login,
                const LoginKey& key) {
  PString target = FirstWordOfAddress(address);
  if (target.Length() == 0) RaiseError(ErrNetInvalidAddress);
  if (!app.settings.noLanWarning && LooksLikeLanAddress(target)) ShowLanWarningAlert();

  // Until push_back this pointer is the owner, so an error raised while dialling destroys the call
  // and leaves the list untouched.
  auto call = std::make_unique<Call>(app);
  call->outgoing = true;
  if (!display.empty())
    SetCallName(call->name, "Connecting to ", display);
  else
    SetCallName(call->name, "Connecting to ", target.View());

  // Done after the name is set, so the list shows the address without the added port.
  target = DialText(target);

  CallLinkDial(*call, CallSocketHandler, call.get(), target, login, key);
  StartHandshakeTimer(*call);

  app.engine.calls.push_back(std::move(call));
  CallsListChanged(app);
  return app.engine.calls.back().get();
}

void StartListening(Application& app, uint16_t port) {
  // The new socket is made before the assignment drops the old one, so a raised error leaves an
  // earlier listener in place.
  app.engine.listeningSocket = CallListen(AcceptCalls, &app, port);
}

void AcceptCalls(void* context, AsyncSocket* listener, SocketEvent event) {
  if (event != EventIncoming) return;
  Application& app = *static_cast<Application*>(context);
  // One event may stand for several waiting connections. Each pass needs a fresh Call; the spare
  // one is destroyed on return when nothing waits.
  for (;;) {
    auto call = std::make_unique<Call>(app);
    if (!CallLinkAccept(*call, listener, CallSocketHandler, call.get(), app.engine.connectionCounter, LoginCheck,
                        call.get()))
      return;
    char text[64];
    SetCallName(call->name, CallLinkAddressText(*call, text));
    StartHandshakeTimer(*call);
    app.engine.calls.push_back(std::move(call));
    CallsListChanged(app);
  }
}

bool LoginCheck(void* context, const uint8_t* peerName, uint32_t, LoginKey* key) {
  Call& call = *static_cast<Call*>(context);
  return MatchIncomingLogin(call.app->addressBook, call.app->settings.gest, call.transport.get(), peerName, key);
}

void CallSocketHandler(void* context, AsyncSocket* socket, SocketEvent) {
  Call& call = *static_cast<Call*>(context);
  Application& app = *call.app;
  // The event's kind is not looked at: reason 0 steps the link, any other ends the call.
  ErrorCode reason = SocketCloseReason(socket);
  if (reason == 0) {
    CallEvents events(app, call);
    CallLinkStep(call, events);
    return;
  }
  if (CallCloseIsReported(call, reason)) {
    SError error{reason, nullptr, 0, 0, 0};
    ShowError(&error);
  }
  CloseCall(app, &call);
}

void CloseCall(Application& app, Call* call) {
  auto found = std::find_if(app.engine.calls.begin(), app.engine.calls.end(),
                            [call](const std::unique_ptr<Call>& entry) { return entry.get() == call; });
  if (found == app.engine.calls.end()) return;
  // The row is taken before the erase invalidates the iterator. The call leaves the list before it
  // is destroyed, and AutoRecordCheck comes last so that it sees the shortened list. A pointer not
  // in the list is ignored above without being dereferenced.
  const size_t row = static_cast<size_t>(found - app.engine.calls.begin());
  std::unique_ptr<Call> closing = std::move(*found);
  app.engine.calls.erase(found);
  CallRemovedFromList(app, row);
  closing.reset();
  AutoRecordCheck(app);
}

void BroadcastMessage(Application& app, uint32_t type, std::span<const uint8_t> payload) {
  // Calls still shaking hands are passed over; LinkReady sends them the name and the audio format
  // later.
  for (const std::unique_ptr<Call>& call : app.engine.calls) {
    // A call whose socket closed or filled up misses this one; its close event ends it.
    if (CallIsReady(*call)) CallLinkSend(*call, type, payload);
  }
}

void SendUserName(Application& app, Call& call) {
  std::vector<uint8_t> payload = BuildUserName(app.settings.name.View());
  // Nothing here checks readiness, so the caller must; LinkReady calls this once the handshake has
  // completed.
  TxpSend(call.transport.get(), UserNameMessage, 0, payload.data(), payload.size());
}

}  // namespace tandrel
