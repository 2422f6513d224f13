#include "app/voice_path.h"

#include <cstring>
#include <memory>
#include <optional>

#include "app/app_alerts.h"
#include "app/application.h"
#include "app/call.h"
#include "app/call_messages.h"
#include "app/call_window.h"
#include "app/main_window.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/pstring.h"
#include "net/async_socket.h"
#include "net/txp_message.h"
#include "sound/adpcm.h"
#include "sound/adpcm_packet.h"
#include "sound/resample.h"
#include "sound/sound_convert.h"
#include "sound/sound_devices.h"
#include "sound/sound_input.h"
#include "sound/sound_output.h"
#include "ui/platform/key_state.h"

namespace tandrel {

namespace {

constexpr uint32_t PrefillMinMs = 35;
constexpr uint32_t PrefillMaxMs = 500;

constexpr uint32_t RoundUp32(uint32_t bytes) { return (bytes + 31) & ~uint32_t{31}; }

// The output of a call only plays what it is given; its notices need no answer.
void IgnoreOutputNotice(void*, SoundOutput*, uint32_t) {}

// Replaces the call's output by a new one at the peer's rate on the selected device.
// The old one is gone first, so a failure leaves the call without an output. A rate
// the program could not send itself is no rate: the call then plays nothing.
void OpenCallOutput(Application& app, Call& call) {
  call.output.reset();
  if (!PeerRatePlayable(call.peerRate)) RaiseError(ErrInvalidValue);
  call.output.reset(SoundOpenOutput(IgnoreOutputNotice, &call, app.settings.outputDevice, 1, call.peerRate, 16, 0,
                                    SoundOutputManySlots));
}

// A new rate from the peer: the call's output, while it plays, only changes how its
// blocks are converted, so a peer changing rates never makes the program close and
// open devices.
void ChangeCallRate(Application& app, Call& call) {
  if (call.output && PeerRatePlayable(call.peerRate) && SoundRestartOutput(call.output.get(), call.peerRate)) return;
  OpenCallOutput(app, call);
}

void QueuePrefill(Call& call) {
  if (call.prefill == 0) return;
  SoundBuffer silence = SoundAllocateBlock(call.prefill);
  std::memset(silence.data.get(), 0, silence.length);
  // A cushion that does not fit changes nothing about the packet behind it.
  (void)SoundQueue(call.output.get(), std::move(silence));
}

// Queues one packet behind the cushion an output that ran dry needs.
ErrorCode QueuePacket(Call& call, const uint8_t* payload, size_t length) {
  // A packet may be a megabyte that decodes to four: without a bound on what waits,
  // a caller could make the program hold half a gigabyte per call in 128 slots.
  if (SoundQueuedBytes(call.output.get()) >= CallOutputQueueLimit) return ErrLimitExceeded;
  if (!SoundIsPlaying(call.output.get())) QueuePrefill(call);
  return SoundQueue(call.output.get(), AdpcmDecodePacket(payload, length));
}

void BroadcastAudioFormat(Application& app) {
  uint8_t format[AudioFormatSize];
  MakeAudioFormat(app, format);
  BroadcastMessage(app, AudioFormatMessage, format);
}

// Restarts a running capture for a changed setting and tells the peers the new
// format, also when the restart fails: they must never decode at a stale rate.
void RestartAndAnnounce(Application& app) {
  try {
    if (app.engine.capture) StartCapture(app);
  } catch (...) {
    BroadcastAudioFormat(app);
    throw;
  }
  BroadcastAudioFormat(app);
}

}  // namespace

CaptureLayout CaptureLayoutFor(uint32_t rate, uint32_t latency, bool r44d) {
  CaptureLayout layout;
  layout.captureRate = r44d ? VoiceHighCaptureRate : rate;
  // 32-bit arithmetic on purpose: the block size is part of what both ends agree on.
  layout.blockBytes = RoundUp32(layout.captureRate * 2 * latency / 1000);
  uint32_t work = static_cast<uint32_t>(AdpcmEncodedSize(layout.blockBytes / 2));
  if (r44d) {
    uint32_t resampled = SoundScaledSize(rate, layout.blockBytes, VoiceHighCaptureRate);
    if (resampled > work) work = resampled;
  }
  layout.workSize = (work + 63) & ~uint32_t{31};
  return layout;
}

bool PeerRatePlayable(uint32_t rate) { return rate >= PeerRateMin && rate <= PeerRateMax; }

uint32_t PrefillBytes(uint32_t peerRate, uint16_t peerLatency) {
  uint32_t ms = peerLatency / 10u;
  if (ms < PrefillMinMs) ms = PrefillMinMs;
  if (ms > PrefillMaxMs) ms = PrefillMaxMs;
  return RoundUp32(peerRate * 2 * ms / 1000);
}

void StartCapture(Application& app) {
  StopCapture(app);
  SoundDeviceListPtr inputs = SoundListInputs();
  if (!inputs || inputs->count == 0) {
    ShowCannotRecordAlert();
    return;
  }
  // A stored choice beyond the devices there are now takes the first one.
  uint32_t index = app.settings.recordingSource < inputs->count ? app.settings.recordingSource : 0;
  uint32_t source = inputs->Entries()[index].identifier;

  CaptureLayout layout = CaptureLayoutFor(app.settings.rate, app.settings.latency, app.settings.r44d);
  app.engine.captureWork.data.reset();
  app.engine.captureWork.length = 0;
  app.engine.captureWork.data = MemBlockAllocate(layout.workSize);
  app.engine.captureWork.length = layout.workSize;

  OwnedInput input(SoundOpenInput(CaptureBlockReady, &app, source, layout.blockBytes, 1, layout.captureRate, 16, 0));
  SoundStartInput(input.get());
  app.engine.capture = std::move(input);
  ShowRecordingButtons(app, true);
  SetStatusLight(app, StatusLightQuiet);
}

void StopCapture(Application& app) {
  app.engine.capture.reset();
  ShowRecordingButtons(app, false);
  SetStatusLight(app, StatusLightOff);
}

void CaptureBlockReady(void* context, SoundInput* input, uint32_t) {
  Application& app = *static_cast<Application*>(context);
  // Blocks are taken one at a time; a block that ends the capture (its last call
  // gone) leaves the rest to the closed channel.
  while (app.engine.capture.get() == input) {
    bool more = false;
    SoundBuffer block = SoundNextBlock(input, &more);
    if (!block.data) return;
    HandleCapturedBlock(app, block.data.get(), block.length);
    if (!more) return;
  }
}

bool PushToTalkAllows(Application& app, bool keyDown, uint32_t heldModifiers) {
  if (heldModifiers & (HeldControl | HeldWindows)) heldModifiers |= HeldControlOrCommand;
  bool pressed = keyDown && (heldModifiers & app.settings.tkeyModifiers) == app.settings.tkeyModifiers;
  // The block that was being spoken when the key went up still goes out.
  bool allowed = pressed || app.engine.keyWasDown;
  app.engine.keyWasDown = pressed;
  return allowed;
}

void HandleCapturedBlock(Application& app, const uint8_t* block, size_t length) {
  if (SoundLevel(block, length) < app.settings.silence) {
    SetStatusLight(app, StatusLightQuiet);
    return;
  }
  SetStatusLight(app, StatusLightSound);
  if (app.settings.tkon) {
    uint32_t held = 0;
    bool down = PlatformKeyIsDown(app.settings.tkeyCode, &held);
    if (!PushToTalkAllows(app, down, held)) return;
  }
  // A sound being sent has the calls to itself; the light still follows the voice.
  if (app.engine.sending.active) return;

  uint8_t* work = app.engine.captureWork.data.get();
  const uint8_t* data = block;
  size_t bytes = length;
  if (app.settings.r44d && app.settings.rate != VoiceHighCaptureRate) {
    bytes = SoundResample(work, app.engine.captureWork.length, app.settings.rate, block, length, VoiceHighCaptureRate);
    data = work;
  }
  // Coded in place when the data already is the work buffer: each byte is written
  // only after the samples it codes were read.
  size_t coded = AdpcmEncodePacket(data, bytes, work, app.engine.captureWork.length);
  SendSoundPacket(app, work, coded);
}

void SendSoundPacket(Application& app, const uint8_t* packet, size_t length) {
  const uint32_t now = TickCount();
  for (const std::unique_ptr<Call>& entry : app.engine.calls) {
    Call& call = *entry;
    // A call that misses the packet leaves it to the others.
    if (CallIsReady(call) && CallLinkSendSound(call, std::span(packet, length))) {
      call.sent += length;
      RefreshCallStatistics(call, now);
    }
  }
}

void MakeAudioFormat(const Application& app, uint8_t* place) {
  AudioFormat format;
  format.rate = app.settings.rate;
  format.latency = static_cast<uint16_t>(app.settings.latency);
  WriteAudioFormat(format, place);
}

void SendAudioFormat(Application& app, Call& call) {
  uint8_t format[AudioFormatSize];
  MakeAudioFormat(app, format);
  TxpSend(call.transport.get(), AudioFormatMessage, 0, format, sizeof format);
}

void ReceiveAudioFormat(Application& app, Call& call, std::span<const uint8_t> payload) {
  std::optional<AudioFormat> format = ParseAudioFormat(payload);
  if (!format) return;
  // Only the rate and the latency matter: every copy sends 16-bit mono ADPCM.
  call.peerLatency = format->latency;
  call.prefill = PrefillBytes(format->rate, format->latency);
  const bool rateChanged = format->rate != call.peerRate;
  call.peerRate = format->rate;
  // Shown first: a rate the call cannot play still is the rate the peer sends.
  RefreshCallFormat(call);
  if (rateChanged) ChangeCallRate(app, call);
}

void ReceiveSoundPacket(Application& app, Call& call, std::span<const uint8_t> packet) {
  const uint8_t* payload = packet.data();
  const size_t length = packet.size();
  if (!call.output || length == 0) return;
  call.received += length;
  RefreshCallStatistics(call, TickCount());
  ErrorCode result = QueuePacket(call, payload, length);
  if (result == ErrSoundOutput) {
    // The device has gone (unplugged, sound server ended) and every further block
    // would fail the same way. One new output on the selected device takes over; if
    // none opens, its error is shown once and the call stays silent until the
    // device choice or the peer's rate changes.
    OpenCallOutput(app, call);
    result = QueuePacket(call, payload, length);
    if (result == ErrSoundOutput) {
      call.output.reset();
      return;
    }
  }
  // A full output (every slot busy) drops the packet without a word.
  if (result != 0 && result != ErrLimitExceeded) RaiseError(result);
}

void AutoRecordCheck(Application& app) {
  if (!app.settings.arec) return;
  if (app.engine.calls.empty()) {
    if (app.engine.capture) StopCapture(app);
  } else if (!app.engine.capture) {
    StartCapture(app);
  }
}

void SetRate(Application& app, uint32_t rate) {
  if (rate == 0 || rate == app.settings.rate) return;
  app.settings.rate = rate;
  RestartAndAnnounce(app);
}

void SetLatency(Application& app, uint32_t latency) {
  if (latency == 0 || latency == app.settings.latency) return;
  app.settings.latency = latency;
  RestartAndAnnounce(app);
}

void SetRecordingSource(Application& app, uint16_t index) {
  app.settings.recordingSource = index;
  if (app.engine.capture) StartCapture(app);
}

void SetOutputDevice(Application& app, uint32_t device) {
  app.settings.outputDevice = device;
  // One call whose output cannot open must not keep the others on the old device:
  // every call is moved, then the first failure is raised as it was raised.
  std::optional<SError> failure;
  for (const std::unique_ptr<Call>& call : app.engine.calls) {
    if (call->peerRate == 0) continue;
    try {
      OpenCallOutput(app, *call);
    } catch (const SError& error) {
      if (!failure) failure = error;
    }
  }
  if (failure) throw *failure;
}

void SetCallVolume(Call& call, uint16_t volume) {
  if (!call.output) return;
  SoundSetVolume(call.output.get(), &volume, 1);
}

}  // namespace tandrel
