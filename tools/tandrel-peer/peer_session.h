// The calls of one tandrel-peer process: the listening socket or the placed calls,
// each call driven exactly as the program drives its own (handshake steps, the user
// name and audio format once ready, the call's messages), the voice streamed at
// playback pace, hang-ups after the chosen time, and the totals printed at the end.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <queue>
#include <vector>

#include "app/address_book.h"
#include "base/timer.h"
#include "net/async_socket.h"
#include "tools/tandrel-peer/peer_events.h"
#include "tools/tandrel-peer/peer_options.h"

namespace tandrel {

struct PeerCall;
class PeerVoice;
class PeerFileSender;
class WavWriter;

class PeerSession {
 public:
  // voice and recorder are borrowed and may be null.
  PeerSession(const PeerOptions& options, const PeerVoice* voice, WavWriter* recorder);
  ~PeerSession();
  PeerSession(const PeerSession&) = delete;
  PeerSession& operator=(const PeerSession&) = delete;

  // The --send-file sound (borrowed; may be null), started by the first ready call.
  void SetFileSender(PeerFileSender* sender) { fileSender_ = sender; }

  // Listens or places the calls. Raises what stops the session from starting.
  void Start();
  // Hangs up every call and stops listening; the loop ends once every call is gone.
  void Stop();

  // Whether an error was printed.
  bool Failed() const { return failed_; }
  void NoteFailure() { failed_ = true; }
  const PeerTotals& Totals() const { return totals_; }

  // The socket callbacks and the login check reach the session through these.
  void AcceptPending(AsyncSocket* listener);
  bool CheckLogin(PeerCall& call, const uint8_t* peerName, LoginKey* key);
  void HandleCallEvent(PeerCall& call);

 private:
  enum class DueKind : uint8_t { SendBlock, HangUp, ForceEnd, HandshakeTimeout };
  struct Due {
    uint64_t at;
    uint32_t serial;
    DueKind kind;
    size_t block;
    bool operator>(const Due& other) const { return at > other.at; }
  };

  PeerCall& AddCall();
  void BecameReady(PeerCall& call);
  void ReceiveAudioFormat(PeerCall& call, const uint8_t* payload, size_t length);
  void ReceiveSoundPacket(PeerCall& call, const uint8_t* payload, size_t length);
  void SendBlock(PeerCall& call, size_t block);
  void HangUp(PeerCall& call);
  static void SendFilePacket(void* session, const uint8_t* packet, size_t length);
  static void FileSent(void* session);
  void HandshakeTimedOut(PeerCall& call);
  void EndCall(PeerCall& call, ErrorCode reason);
  void EndIfDone();

  void Schedule(uint64_t at, const PeerCall& call, DueKind kind, size_t block = 0);
  void ArmTimer();
  static void TimerFired(void* context, Timer* timer);
  void RunDue();

  const PeerOptions& options_;
  const PeerVoice* voice_;
  PeerFileSender* fileSender_ = nullptr;
  WavWriter* recorder_;
  uint32_t recordedCall_ = 0;  // serial of the call being recorded; 0: none yet
  AddressBook users_;
  OwnedSocket listener_;
  uint32_t connectionCounter_ = 0;
  uint32_t nextSerial_ = 1;
  std::map<uint32_t, std::unique_ptr<PeerCall>> calls_;
  std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due_;
  OwnedTimer timer_;
  bool started_ = false;
  bool stopping_ = false;
  bool failed_ = false;
  PeerTotals totals_;
};

}  // namespace tandrel
