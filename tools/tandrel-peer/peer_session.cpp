#include "tools/tandrel-peer/peer_session.h"

#include <string>

#include "app/call.h"
#include "app/call_messages.h"
#include "app/chat.h"
#include "app/voice_path.h"
#include "base/clock.h"
#include "base/main_loop.h"
#include "base/pstring.h"
#include "base/timer.h"
#include "net/async_socket.h"
#include "net/login_key.h"
#include "net/random_pool.h"
#include "net/txp_cipher.h"
#include "net/txp_connection.h"
#include "net/txp_message.h"
#include "sound/adpcm_packet.h"
#include "tools/tandrel-peer/peer_voice.h"
#include "tools/tandrel-peer/send_file.h"
#include "tools/tandrel-peer/wav_writer.h"

namespace tandrel {

namespace {

// How long a hang-up waits for the send queue to drain before the socket goes.
constexpr uint64_t HangUpGraceMs = 2000;
// No call is ever given this serial: recording stops for good when it is set.
constexpr uint32_t RecordingStopped = UINT32_MAX;

// The key derived from the password, wiped however the set-up that uses it ends.
struct WipedLoginKey {
  LoginKey key{};
  WipedLoginKey() = default;
  WipedLoginKey(const WipedLoginKey&) = delete;
  WipedLoginKey& operator=(const WipedLoginKey&) = delete;
  ~WipedLoginKey() { SecureWipe(key.data(), key.size()); }
};

}  // namespace

struct PeerCall : CallLink {
  PeerCall(PeerSession& owner, uint32_t number) : session(&owner), serial(number) {}
  PeerCall(const PeerCall&) = delete;
  PeerCall& operator=(const PeerCall&) = delete;

  PeerSession* session;
  uint32_t serial;
  PString name;
  bool errorShown = false;
  bool hangingUp = false;
  // A peer format with a usable rate has arrived: the program would have an output
  // for this call, so sound packets count from now on.
  bool hasOutput = false;
  uint32_t peerRate = 0;
  uint16_t peerLatency = 0;
  bool streaming = false;
  uint64_t streamStart = 0;
  PeerTotals counts;
};

namespace {

void CallSocketEvent(void* context, AsyncSocket*, SocketEvent) {
  PeerCall& call = *static_cast<PeerCall*>(context);
  call.session->HandleCallEvent(call);
}

void ListenerEvent(void* context, AsyncSocket* listener, SocketEvent event) {
  if (event == EventIncoming) static_cast<PeerSession*>(context)->AcceptPending(listener);
}

bool LoginEvent(void* context, const uint8_t* peerName, uint32_t, LoginKey* key) {
  PeerCall& call = *static_cast<PeerCall*>(context);
  return call.session->CheckLogin(call, peerName, key);
}

// One sound packet to one call, skipped as the program skips it.
void SendSoundTo(PeerCall& call, const uint8_t* packet, size_t length) {
  if (!CallLinkSendSound(call, std::span(packet, length))) return;
  ++call.counts.sentPackets;
  call.counts.sentBytes += length;
}

}  // namespace

PeerSession::PeerSession(const PeerOptions& options, const PeerVoice* voice, WavWriter* recorder)
    : options_(options), voice_(voice), recorder_(recorder) {}

PeerSession::~PeerSession() = default;

void PeerSession::Start() {
  started_ = true;
  connectionCounter_ = Random32();
  if (options_.mode == PeerMode::Listen) {
    // The listener's logins are an address book of their own, so that they are
    // matched exactly as the program matches incoming logins.
    for (const PeerUser& user : options_.users) {
      auto item = std::make_unique<AddressBookItem>();
      item->name = PString::From(user.login);
      item->incomingLogin = PString::From(user.login);
      DeriveLoginKey(user.password.data(), user.password.size(), &item->key);
      item->identifier = users_.NewItemIdentifier();
      users_.InsertItem(std::move(item));
    }
    listener_ = CallListen(ListenerEvent, this, options_.port);
    return;
  }

  PString target = FirstWordOfAddress(options_.address);
  if (target.Length() == 0) RaiseError(ErrNetInvalidAddress);
  PString dial = DialText(target);
  WipedLoginKey key;
  DeriveLoginKey(options_.password.data(), options_.password.size(), &key.key);
  for (uint32_t i = 0; i < options_.calls; ++i) {
    PeerCall& call = AddCall();
    SetCallName(call.name, "Connecting to ", target.View());
    CallLinkDial(call, CallSocketEvent, &call, dial, options_.login, key.key);
    Schedule(MonotonicMillis() + options_.handshakeTimeoutMs, call, DueKind::HandshakeTimeout);
  }
}

void PeerSession::Stop() {
  stopping_ = true;
  listener_.reset();
  for (auto& entry : calls_) HangUp(*entry.second);
  EndIfDone();
}

PeerCall& PeerSession::AddCall() {
  uint32_t serial = nextSerial_++;
  auto call = std::make_unique<PeerCall>(*this, serial);
  PeerCall& added = *call;
  calls_.emplace(serial, std::move(call));
  return added;
}

void PeerSession::AcceptPending(AsyncSocket* listener) {
  for (;;) {
    auto call = std::make_unique<PeerCall>(*this, nextSerial_);
    if (!CallLinkAccept(*call, listener, CallSocketEvent, call.get(), connectionCounter_, LoginEvent, call.get()))
      return;
    ++nextSerial_;
    char text[64];
    SetCallName(call->name, CallLinkAddressText(*call, text));
    Schedule(MonotonicMillis() + options_.handshakeTimeoutMs, *call, DueKind::HandshakeTimeout);
    calls_.emplace(call->serial, std::move(call));
  }
}

bool PeerSession::CheckLogin(PeerCall& call, const uint8_t* peerName, LoginKey* key) {
  return MatchIncomingLogin(users_, options_.guests, call.transport.get(), peerName, key);
}

void PeerSession::HandleCallEvent(PeerCall& call) {
  ErrorCode reason = SocketCloseReason(call.socket.get());
  if (reason == 0) {
    // What the session does with the link's news.
    struct Events final : CallLinkEvents {
      Events(PeerSession& session, PeerCall& call) : session(session), call(call) {}
      void LinkReady() override { session.BecameReady(call); }
      void LinkUserName(std::string_view name) override {
        SetCallName(call.name, name);
        PrintEvent("name", call.name.View());
      }
      void LinkAudioFormat(std::span<const uint8_t> payload) override {
        session.ReceiveAudioFormat(call, payload.data(), payload.size());
      }
      void LinkSoundPacket(std::span<const uint8_t> payload) override {
        session.ReceiveSoundPacket(call, payload.data(), payload.size());
      }
      void LinkChat(std::span<const uint8_t> payload) override {
        if (auto line = ParseChat(payload)) PrintChatEvent(call.name.View(), line->text, line->action);
      }
      PeerSession& session;
      PeerCall& call;
    } events(*this, call);
    try {
      CallLinkStep(call, events);
    } catch (const SError& error) {
      // A failed handshake or message has aborted the socket: its close event ends
      // the call. One report per call is enough.
      if (!call.errorShown) {
        call.errorShown = true;
        failed_ = true;
        PrintErrorEvent(error);
      }
    }
    return;
  }
  if (CallCloseIsReported(call, reason, call.hangingUp)) {
    failed_ = true;
    SError error{reason, nullptr, 0, 0, 0};
    PrintErrorEvent(error);
  }
  EndCall(call, reason);
}

void PeerSession::BecameReady(PeerCall& call) {
  PrintEventLine("ready");
  std::vector<uint8_t> name = BuildUserName(options_.name);
  TxpSend(call.transport.get(), UserNameMessage, 0, name.data(), name.size());
  AudioFormat own;
  own.rate = options_.rate;
  own.latency = static_cast<uint16_t>(options_.latency);
  uint8_t format[AudioFormatSize];
  WriteAudioFormat(own, format);
  TxpSend(call.transport.get(), AudioFormatMessage, 0, format, sizeof format);
  for (const std::string& line : options_.chats) {
    bool action = StartsWithActionPrefix(line);
    std::string_view text = action ? std::string_view(line).substr(4) : std::string_view(line);
    if (text.empty()) continue;
    std::vector<uint8_t> chat = BuildChat(text, action);
    TxpSend(call.transport.get(), ChatMessage, 0, chat.data(), chat.size());
  }

  uint64_t now = MonotonicMillis();
  if (voice_ && voice_->BlockCount() > 0) {
    // A captured block leaves one latency after its sound began, so the first goes
    // out one latency after the call is up.
    call.streaming = true;
    call.streamStart = now;
    Schedule(now + options_.latency, call, DueKind::SendBlock, 0);
  }
  if (options_.durationMs >= 0)
    Schedule(now + static_cast<uint64_t>(options_.durationMs), call, DueKind::HangUp);
  else if (voice_ && voice_->BlockCount() == 0)
    HangUp(call);
  if (fileSender_) fileSender_->Start(SendFilePacket, FileSent, this);
}

// A packet of the --send-file sound goes to every ready call, as the program's
// SendSoundPacket sends it.
void PeerSession::SendFilePacket(void* context, const uint8_t* packet, size_t length) {
  auto& session = *static_cast<PeerSession*>(context);
  for (auto& entry : session.calls_) {
    PeerCall& call = *entry.second;
    if (call.becameReady && !call.hangingUp) SendSoundTo(call, packet, length);
  }
}

void PeerSession::FileSent(void* context) {
  auto& session = *static_cast<PeerSession*>(context);
  if (session.options_.durationMs >= 0) return;
  for (auto& entry : session.calls_) session.HangUp(*entry.second);
}

void PeerSession::ReceiveAudioFormat(PeerCall& call, const uint8_t* payload, size_t length) {
  auto format = ParseAudioFormat(std::span(payload, length));
  if (!format) return;
  call.peerLatency = format->latency;
  call.peerRate = format->rate;
  // A rate of 0 cannot open an output: such a call plays nothing until a usable one.
  call.hasOutput = call.peerRate != 0;
  PrintEventLine("format " + std::to_string(call.peerRate) + " " + std::to_string(call.peerLatency));
  if (recorder_ && recordedCall_ == 0 && call.hasOutput) {
    recordedCall_ = call.serial;
    recorder_->SetRate(call.peerRate);
  }
}

void PeerSession::ReceiveSoundPacket(PeerCall& call, const uint8_t* payload, size_t length) {
  if (!call.hasOutput || length == 0) return;
  ++call.counts.receivedPackets;
  call.counts.receivedBytes += length;
  if (options_.verbose) PrintEventLine("packet " + std::to_string(length));
  if (!recorder_ || recordedCall_ != call.serial) return;
  try {
    SoundBuffer decoded = AdpcmDecodePacket(payload, length);
    recorder_->AppendBigEndian(decoded.data.get(), decoded.length);
  } catch (const SError& error) {
    recordedCall_ = RecordingStopped;
    failed_ = true;
    PrintErrorEvent(error);
  }
}

void PeerSession::SendBlock(PeerCall& call, size_t block) {
  const std::vector<uint8_t>& packet = voice_->Packet(block);
  if (!packet.empty()) SendSoundTo(call, packet.data(), packet.size());
  size_t next = block + 1;
  if (next < voice_->BlockCount()) {
    Schedule(call.streamStart + (next + 1) * uint64_t{options_.latency}, call, DueKind::SendBlock, next);
    return;
  }
  call.streaming = false;
  if (options_.durationMs < 0) HangUp(call);
}

void PeerSession::HangUp(PeerCall& call) {
  if (call.hangingUp) return;
  call.hangingUp = true;
  call.streaming = false;
  // A graceful close: what is queued still reaches the peer, then it sees the
  // connection closed, as after the program's hang-up.
  SocketClose(call.socket.get());
  Schedule(MonotonicMillis() + HangUpGraceMs, call, DueKind::ForceEnd);
}

// A call still shaking hands when its time is up ends as a failed handshake, as the
// program ends it. A transport that failed has printed its own error already, and a
// call being hung up ends by its own schedule.
void PeerSession::HandshakeTimedOut(PeerCall& call) {
  if (call.becameReady || call.hangingUp) return;
  if (!call.errorShown && CallTimeoutIsReported(call)) {
    call.errorShown = true;
    failed_ = true;
    PrintErrorEvent(SError{ErrNetTimedOut, nullptr, 0, 0, 0});
  }
  EndCall(call, ErrNetTimedOut);
}

void PeerSession::EndCall(PeerCall& call, ErrorCode reason) {
  PrintClosedEvent(reason);
  totals_.sentPackets += call.counts.sentPackets;
  totals_.sentBytes += call.counts.sentBytes;
  totals_.receivedPackets += call.counts.receivedPackets;
  totals_.receivedBytes += call.counts.receivedBytes;
  calls_.erase(call.serial);
  EndIfDone();
}

void PeerSession::EndIfDone() {
  if (calls_.empty() && started_ && (stopping_ || options_.mode == PeerMode::Call)) SetLoopQuitFlag();
}

void PeerSession::Schedule(uint64_t at, const PeerCall& call, DueKind kind, size_t block) {
  bool earliest = due_.empty() || at < due_.top().at;
  due_.push(Due{at, call.serial, kind, block});
  if (earliest) ArmTimer();
}

void PeerSession::ArmTimer() {
  if (due_.empty()) {
    if (timer_) TimerStop(timer_.get());
    return;
  }
  uint64_t now = MonotonicMillis();
  uint64_t at = due_.top().at;
  auto wait = static_cast<uint32_t>(at > now ? at - now : 0);
  if (timer_)
    TimerRestart(timer_.get(), wait, false);
  else
    timer_.reset(TimerStart(TimerFired, this, wait, false));
}

void PeerSession::TimerFired(void* context, Timer*) { static_cast<PeerSession*>(context)->RunDue(); }

void PeerSession::RunDue() {
  uint64_t now = MonotonicMillis();
  while (!due_.empty() && due_.top().at <= now) {
    Due entry = due_.top();
    due_.pop();
    auto found = calls_.find(entry.serial);
    if (found == calls_.end()) continue;
    PeerCall& call = *found->second;
    switch (entry.kind) {
      case DueKind::SendBlock:
        if (call.streaming) SendBlock(call, entry.block);
        break;
      case DueKind::HangUp:
        HangUp(call);
        break;
      case DueKind::ForceEnd:
        EndCall(call, ErrNetLocalClosed);
        break;
      case DueKind::HandshakeTimeout:
        HandshakeTimedOut(call);
        break;
    }
  }
  ArmTimer();
}

}  // namespace tandrel
